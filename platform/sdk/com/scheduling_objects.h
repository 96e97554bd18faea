// COM views of an object's scheduling information (the SI_SCHEDULEINFO
// bag), its calendar run days, and its processing information (the
// SI_PROCESSINFO bag). Reads of a setting that was never written give 0,
// false or day 0.
#ifndef SDK_COM_SCHEDULING_OBJECTS_H
#define SDK_COM_SCHEDULING_OBJECTS_H

#include <string>
#include <vector>

#include "com/com.h"
#include "sdk/com/bound_object.h"
#include "sdk/com/schedule_interfaces.h"

namespace sdk {

// A view of the scheduling settings of the working object it is bound to. It holds only the
// session and that owner, which it privately inherits from BoundObject, so every getter and setter
// goes through the shared owner. Views made on the same owner therefore see each other's changes.
class SchedulingInfoObject : public com::ComObject<ISSchedulingInfo>, private BoundObject {
 public:
  SchedulingInfoObject(SessionPtr session, WorkingObjectPtr owner)
      : BoundObject(std::move(session), std::move(owner)) {}
  HRESULT get_Type(NxScheduleType* kind) override;
  HRESULT put_Type(NxScheduleType kind) override;
  HRESULT get_IntervalHours(SHORT* value) override;
  HRESULT put_IntervalHours(SHORT value) override;
  HRESULT get_IntervalMinutes(SHORT* value) override;
  HRESULT put_IntervalMinutes(SHORT value) override;
  HRESULT get_IntervalNDays(SHORT* value) override;
  HRESULT put_IntervalNDays(SHORT value) override;
  HRESULT get_IntervalMonths(SHORT* value) override;
  HRESULT put_IntervalMonths(SHORT value) override;
  HRESULT get_IntervalNthDay(SHORT* value) override;
  HRESULT put_IntervalNthDay(SHORT value) override;
  HRESULT get_IntervalValue(LONG* value) override;
  HRESULT put_IntervalValue(LONG value) override;
  HRESULT get_CalendarRunDays(ISCalendarRunDays** days) override;
  HRESULT get_IDList1(ISObjectRelativeIDs** ids) override;
  HRESULT get_IDList2(ISObjectRelativeIDs** ids) override;
  HRESULT get_RightNow(VARIANT_BOOL* now) override;
  HRESULT put_RightNow(VARIANT_BOOL now) override;
  HRESULT get_BeginDate(DATE* date) override;
  HRESULT put_BeginDate(DATE date) override;
  HRESULT get_EndDate(DATE* date) override;
  HRESULT put_EndDate(DATE date) override;
  HRESULT get_ServerGroupChoice(LONG* choice) override;
  HRESULT put_ServerGroupChoice(LONG choice) override;
  HRESULT get_ServerGroup(LONG* group) override;
  HRESULT put_ServerGroup(LONG group) override;
  HRESULT get_OnBehalfOf(LONG* userId) override;
  HRESULT put_OnBehalfOf(LONG userId) override;
  HRESULT get_Properties(ISProperties** bag) override;

 private:
  // Shared body of the numeric getters: it reads `property` from the scheduling bag into `out`. T
  // covers the SHORT and LONG widths the getters use, and `operation` is the interface call's name
  // as passed to the call wrapper.
  template <class T>
  HRESULT getNumber(const char* operation, const char* property, T* out);
  // Shared body of the setters: it stores `value` under `property`. It takes a Value, so one
  // helper serves short, long, date and boolean settings alike.
  HRESULT putValue(const char* operation, const char* property, Value value);
};

// The run-day list of the same owner. Each item it hands out is a CalendarRunDayObject that shares
// this object's session and owner.
class CalendarRunDaysObject : public com::ComObject<ISCalendarRunDays>, private BoundObject {
 public:
  CalendarRunDaysObject(SessionPtr session, WorkingObjectPtr owner)
      : BoundObject(std::move(session), std::move(owner)) {}
  HRESULT get_Count(LONG* count) override;
  HRESULT get_Item(VARIANT index, ISCalendarRunDay** day) override;
  // The arguments come in the same order as the getters of CalendarRunDayObject, from StartMonth
  // to WeekNumber.
  HRESULT Add(LONG startMonth, LONG endMonth, LONG day, LONG endDay, LONG startYear, LONG endYear,
              LONG dayOfWeek, LONG weekNumber) override;
};

// A single run day. It keeps an item name and none of the day's values, so every getter reads
// through the owner at call time.
class CalendarRunDayObject : public com::ComObject<ISCalendarRunDay>, private BoundObject {
 public:
  CalendarRunDayObject(SessionPtr session, WorkingObjectPtr owner, std::string itemName)
      : BoundObject(std::move(session), std::move(owner)), itemName_(std::move(itemName)) {}
  HRESULT get_StartMonth(LONG* value) override;
  HRESULT get_EndMonth(LONG* value) override;
  HRESULT get_Day(LONG* value) override;
  HRESULT get_EndDay(LONG* value) override;
  HRESULT get_StartYear(LONG* value) override;
  HRESULT get_EndYear(LONG* value) override;
  HRESULT get_DayOfWeek(LONG* value) override;
  HRESULT get_WeekNumber(LONG* value) override;

 private:
  // Shared body of the eight getters: `field` names which value of the item named by itemName_
  // goes into `value`.
  HRESULT read(const char* operation, const char* field, LONG* value);
  // The run day's key inside the owner's run-day data. It is fixed at construction.
  std::string itemName_;
};

// Reads and writes single settings of the owner's processing bag by name, or hands out the whole
// bag.
class ProcessingInfoObject : public com::ComObject<ISProcessingInfo>, private BoundObject {
 public:
  ProcessingInfoObject(SessionPtr session, WorkingObjectPtr owner)
      : BoundObject(std::move(session), std::move(owner)) {}
  HRESULT GetPropertyValue(BSTR name, VARIANT* value) override;
  HRESULT SetPropertyValue(BSTR name, VARIANT value) override;
  HRESULT get_Properties(ISProperties** bag) override;
};

}  // namespace sdk

#endif  // SDK_COM_SCHEDULING_OBJECTS_H
