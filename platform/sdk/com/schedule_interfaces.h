// The SDK's scheduling interfaces: scheduling and processing information,
// calendar run days, security principals, and the program, dashboard-page and
// event interfaces an info object may offer. Conventions: see
// session_interfaces.h.
#ifndef SDK_COM_SCHEDULE_INTERFACES_H
#define SDK_COM_SCHEDULE_INTERFACES_H

#include "com/com.h"
#include "sdk/com/relation_interfaces.h"
#include "sdk/com/store_interfaces.h"

// Schedule kinds (NxScheduleType): 0 once, 1 hourly, 2 daily, 3 weekly,
// 4 monthly, 5 nth day of the month, 6 first Monday of the month, 7 last day
// of the month, 8 calendar, 9 every x.
using NxScheduleType = LONG;

class ISCalendarRunDay : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{1D57675F-C90F-4F74-8D24-49EC9A320B89}");
  virtual HRESULT get_StartMonth(LONG* value) = 0;
  virtual HRESULT get_EndMonth(LONG* value) = 0;
  // The day of the month (0 when the run day is given by week and weekday).
  virtual HRESULT get_Day(LONG* value) = 0;
  virtual HRESULT get_EndDay(LONG* value) = 0;
  virtual HRESULT get_StartYear(LONG* value) = 0;
  virtual HRESULT get_EndYear(LONG* value) = 0;
  virtual HRESULT get_DayOfWeek(LONG* value) = 0;
  virtual HRESULT get_WeekNumber(LONG* value) = 0;

 protected:
  ~ISCalendarRunDay() = default;
};

class ISCalendarRunDays : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{DC7BD8F4-E403-453C-8851-980AAE2E6D60}");
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(VARIANT index, ISCalendarRunDay** day) = 0;
  // The seventh value is the day of the week, the eighth the week number.
  virtual HRESULT Add(LONG startMonth, LONG endMonth, LONG day, LONG endDay, LONG startYear, LONG endYear,
                      LONG dayOfWeek, LONG weekNumber) = 0;

 protected:
  ~ISCalendarRunDays() = default;
};

// Kept in the object's SI_SCHEDULEINFO bag; changes are stored with the
// object's commit.
class ISSchedulingInfo : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{2BBCED80-E24C-48F4-8F15-8F6525401549}");
  virtual HRESULT get_Type(NxScheduleType* kind) = 0;
  virtual HRESULT put_Type(NxScheduleType kind) = 0;
  virtual HRESULT get_IntervalHours(SHORT* value) = 0;
  virtual HRESULT put_IntervalHours(SHORT value) = 0;
  virtual HRESULT get_IntervalMinutes(SHORT* value) = 0;
  virtual HRESULT put_IntervalMinutes(SHORT value) = 0;
  virtual HRESULT get_IntervalNDays(SHORT* value) = 0;
  virtual HRESULT put_IntervalNDays(SHORT value) = 0;
  virtual HRESULT get_IntervalMonths(SHORT* value) = 0;
  virtual HRESULT put_IntervalMonths(SHORT value) = 0;
  virtual HRESULT get_IntervalNthDay(SHORT* value) = 0;
  virtual HRESULT put_IntervalNthDay(SHORT value) = 0;
  // The value of kind 9.
  virtual HRESULT get_IntervalValue(LONG* value) = 0;
  virtual HRESULT put_IntervalValue(LONG value) = 0;
  virtual HRESULT get_CalendarRunDays(ISCalendarRunDays** days) = 0;
  virtual HRESULT get_IDList1(ISObjectRelativeIDs** ids) = 0;
  virtual HRESULT get_IDList2(ISObjectRelativeIDs** ids) = 0;
  virtual HRESULT get_RightNow(VARIANT_BOOL* now) = 0;
  virtual HRESULT put_RightNow(VARIANT_BOOL now) = 0;
  virtual HRESULT get_BeginDate(DATE* date) = 0;
  virtual HRESULT put_BeginDate(DATE date) = 0;
  virtual HRESULT get_EndDate(DATE* date) = 0;
  virtual HRESULT put_EndDate(DATE date) = 0;
  virtual HRESULT get_ServerGroupChoice(LONG* choice) = 0;
  virtual HRESULT put_ServerGroupChoice(LONG choice) = 0;
  virtual HRESULT get_ServerGroup(LONG* group) = 0;
  virtual HRESULT put_ServerGroup(LONG group) = 0;
  virtual HRESULT get_OnBehalfOf(LONG* userId) = 0;
  virtual HRESULT put_OnBehalfOf(LONG userId) = 0;
  // The SI_SCHEDULEINFO bag itself (SI_PROGRESS, SI_STARTTIME, ...).
  virtual HRESULT get_Properties(ISProperties** bag) = 0;

 protected:
  ~ISSchedulingInfo() = default;
};

// Kept in the object's SI_PROCESSINFO bag.
class ISProcessingInfo : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{A0DBF969-FDD0-4A34-BE08-463CED9B4688}");
  virtual HRESULT GetPropertyValue(BSTR name, VARIANT* value) = 0;
  virtual HRESULT SetPropertyValue(BSTR name, VARIANT value) = 0;
  virtual HRESULT get_Properties(ISProperties** bag) = 0;

 protected:
  ~ISProcessingInfo() = default;
};

class ISObjectPrincipal : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{5FB4F69A-6E35-441A-8E9A-7E7DBD351825}");
  virtual HRESULT get_ID(LONG* id) = 0;
  // The principal's one numeric setting.
  virtual HRESULT get_Role(LONG* role) = 0;
  virtual HRESULT put_Role(LONG role) = 0;
  virtual HRESULT get_AdvancedInheritFolders(VARIANT_BOOL* inherit) = 0;
  virtual HRESULT put_AdvancedInheritFolders(VARIANT_BOOL inherit) = 0;
  virtual HRESULT get_AdvancedInheritGroups(VARIANT_BOOL* inherit) = 0;
  virtual HRESULT put_AdvancedInheritGroups(VARIANT_BOOL inherit) = 0;

 protected:
  ~ISObjectPrincipal() = default;
};

class ISObjectPrincipals : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{9653A5F6-AB46-4047-A423-6B1C608F8317}");
  virtual HRESULT get_Count(LONG* count) = 0;
  // By key ("#" and the principal's id, VT_BSTR) or by index from 1.
  virtual HRESULT get_Item(VARIANT keyOrIndex, ISObjectPrincipal** principal) = 0;
  virtual HRESULT Add(LONG principalId, ISObjectPrincipal** principal) = 0;

 protected:
  ~ISObjectPrincipals() = default;
};

class ISSecurityInfo : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{F04BACF8-4A63-4BE6-A32A-3295C8897646}");
  virtual HRESULT get_ObjectPrincipals(ISObjectPrincipals** principals) = 0;

 protected:
  ~ISSecurityInfo() = default;
};

// The binary part of a program object, kept in its SI_PROCESSINFO bag:
// SI_WORKINGDIR, SI_USER, SI_CRED_KEY (the password, stored encrypted),
// SI_ARGS, SI_ENVIRONMENT_VARS and SI_PROGRAM_FILES.
class ISBinaryProgram : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{2A048BEB-EB8E-400E-9F74-48B13E4BB358}");
  virtual HRESULT get_WorkingDirectory(BSTR* dir) = 0;
  virtual HRESULT put_WorkingDirectory(BSTR dir) = 0;
  virtual HRESULT get_UserName(BSTR* name) = 0;
  virtual HRESULT put_UserName(BSTR name) = 0;
  virtual HRESULT put_Password(BSTR password) = 0;
  // An array (VT_ARRAY | VT_BSTR or VT_VARIANT) of "NAME=value" texts.
  virtual HRESULT get_EnvironmentVars(VARIANT* vars) = 0;
  virtual HRESULT put_EnvironmentVars(VARIANT vars) = 0;
  virtual HRESULT get_Files(ISObjectRelativeStringIDs** files) = 0;
  virtual HRESULT get_Arguments(BSTR* args) = 0;
  virtual HRESULT put_Arguments(BSTR args) = 0;

 protected:
  ~ISBinaryProgram() = default;
};

class ISProgram : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{07769390-3F03-44C7-85B2-B43B3C051B76}");
  // 1 is the binary kind.
  virtual HRESULT get_ProgramType(LONG* type) = 0;
  virtual HRESULT put_ProgramType(LONG type) = 0;
  virtual HRESULT get_BinaryProgram(ISBinaryProgram** binary) = 0;

 protected:
  ~ISProgram() = default;
};

// Content and title of a dashboard page. The content is the SI_DATA
// property, the page flag the SI_TYPE property, the title the object's title.
class ISDashboardPage : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{F237B6CE-0A0D-425D-95C5-984F4085FB61}");
  virtual HRESULT get_Content(BSTR* content) = 0;
  virtual HRESULT put_Content(BSTR content) = 0;
  virtual HRESULT get_Title(BSTR* title) = 0;
  virtual HRESULT get_PageFlag(LONG* flag) = 0;
  virtual HRESULT put_PageFlag(LONG flag) = 0;

 protected:
  ~ISDashboardPage() = default;
};

class ISEventTrigger : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{B57C23DA-724D-4EEA-BD4A-E2A175B77242}");
  // Fires the event at once: its SI_DATE becomes now, in the repository and
  // in the caller's copy.
  virtual HRESULT Trigger() = 0;

 protected:
  ~ISEventTrigger() = default;
};

class ISEvent : public IDispatch {
 public:
  static constexpr IID iid = com::MakeGuid("{E3F861C0-9E16-4BCD-A9F8-FE93FE84CE2D}");
  virtual HRESULT get_Trigger(ISEventTrigger** trigger) = 0;

 protected:
  ~ISEvent() = default;
};

#endif  // SDK_COM_SCHEDULE_INTERFACES_H
