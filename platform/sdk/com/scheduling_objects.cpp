/*
 * Implements the scheduling, calendar run-day and processing-information views by reading and
 * writing properties inside bags of the owning working object, each bag addressed by a path of bag
 * names from the object down. Every method runs inside Call, which hands it the working object.
 * Numeric getters go through getNumber and Narrow, and setters through putValue. Calendar run days
 * are list items in a bag nested in the scheduling bag, each item itself a bag of eight numbers. A
 * CalendarRunDayObject keeps only its item's name and looks the item up again on every read.
 */
#include "sdk/com/scheduling_objects.h"

#include <limits>
#include <type_traits>

#include "sdk/com/id_lists.h"
#include "sdk/com/properties_object.h"
#include "sdk/com/value_variant.h"

namespace sdk {

namespace {

// Bag paths, outermost first: the scheduling bag, the calendar bag nested inside it, and the
// processing bag.
const std::vector<std::string> kSchedule{props::kSchedulingInfo};
const std::vector<std::string> kCalendar{props::kSchedulingInfo, props::kCalendarRunDays};
const std::vector<std::string> kProcessing{props::kProcessingInfo};

// Names of the eight values of a calendar run day, in the order of Add.
constexpr const char* kRunDayFields[] = {"SI_START_MONTH", "SI_END_MONTH",  "SI_DAY",
                                         "SI_END_DAY",     "SI_START_YEAR", "SI_END_YEAR",
                                         "SI_DAY_OF_WEEK", "SI_WEEK_NUMBER"};

// A stored number in the range of the reader's type (a value written
// through the bag may lie outside it).
template <class T>
T Narrow(double value) {
  // DATE and other floating types pass through unchanged. Integer types are clamped to their range
  // and then truncated toward zero: a SHORT reader gets 32767 for a stored 70000, -32768 for
  // -40000 and 2 for 2.9.
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(value);
  } else {
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(value < low ? low : (value > high ? high : value));
  }
}

}  // namespace

// Shared body of the numeric getters. It reads the property from the scheduling bag as a number
// and narrows it to the caller's type, so a value written through the generic bag outside that
// range comes back clamped instead of wrapping.
template <class T>
HRESULT SchedulingInfoObject::getNumber(const char* operation, const char* property, T* out) {
  return Call(operation, property, [&](WorkingObject& o) {
    RequireOut(out);
    *out = Narrow<T>(NumberIn(o, kSchedule, property));
    return S_OK;
  });
}

// Shared body of the setters. EnsureBag yields a bag reference where FindBag may yield null, so a
// put succeeds even on an object that has no scheduling bag yet.
HRESULT SchedulingInfoObject::putValue(const char* operation, const char* property, Value value) {
  return Call(operation, property, [&](WorkingObject& o) {
    EnsureBag(o, kSchedule).set(property, std::move(value));
    return S_OK;
  });
}

HRESULT SchedulingInfoObject::get_Type(NxScheduleType* kind) {
  return getNumber("ISSchedulingInfo::get_Type", props::kScheduleType, kind);
}
// Every integer setter stores a 32-bit value. SHORT arguments are widened on the way in and
// narrowed back to SHORT by the matching getter.
HRESULT SchedulingInfoObject::put_Type(NxScheduleType kind) {
  return putValue("ISSchedulingInfo::put_Type", props::kScheduleType, Value(static_cast<std::int32_t>(kind)));
}
HRESULT SchedulingInfoObject::get_IntervalHours(SHORT* value) {
  return getNumber("ISSchedulingInfo::get_IntervalHours", props::kIntervalHours, value);
}
HRESULT SchedulingInfoObject::put_IntervalHours(SHORT value) {
  return putValue("ISSchedulingInfo::put_IntervalHours", props::kIntervalHours, Value(std::int32_t{value}));
}
HRESULT SchedulingInfoObject::get_IntervalMinutes(SHORT* value) {
  return getNumber("ISSchedulingInfo::get_IntervalMinutes", props::kIntervalMinutes, value);
}
HRESULT SchedulingInfoObject::put_IntervalMinutes(SHORT value) {
  return putValue("ISSchedulingInfo::put_IntervalMinutes", props::kIntervalMinutes,
                  Value(std::int32_t{value}));
}
HRESULT SchedulingInfoObject::get_IntervalNDays(SHORT* value) {
  return getNumber("ISSchedulingInfo::get_IntervalNDays", props::kIntervalNDays, value);
}
HRESULT SchedulingInfoObject::put_IntervalNDays(SHORT value) {
  return putValue("ISSchedulingInfo::put_IntervalNDays", props::kIntervalNDays, Value(std::int32_t{value}));
}
HRESULT SchedulingInfoObject::get_IntervalMonths(SHORT* value) {
  return getNumber("ISSchedulingInfo::get_IntervalMonths", props::kIntervalMonths, value);
}
HRESULT SchedulingInfoObject::put_IntervalMonths(SHORT value) {
  return putValue("ISSchedulingInfo::put_IntervalMonths", props::kIntervalMonths, Value(std::int32_t{value}));
}
HRESULT SchedulingInfoObject::get_IntervalNthDay(SHORT* value) {
  return getNumber("ISSchedulingInfo::get_IntervalNthDay", props::kIntervalNthDay, value);
}
HRESULT SchedulingInfoObject::put_IntervalNthDay(SHORT value) {
  return putValue("ISSchedulingInfo::put_IntervalNthDay", props::kIntervalNthDay, Value(std::int32_t{value}));
}
HRESULT SchedulingInfoObject::get_IntervalValue(LONG* value) {
  return getNumber("ISSchedulingInfo::get_IntervalValue", props::kScheduleValue, value);
}
HRESULT SchedulingInfoObject::put_IntervalValue(LONG value) {
  return putValue("ISSchedulingInfo::put_IntervalValue", props::kScheduleValue,
                  Value(static_cast<std::int32_t>(value)));
}

HRESULT SchedulingInfoObject::get_CalendarRunDays(ISCalendarRunDays** days) {
  return NewView<CalendarRunDaysObject>("ISSchedulingInfo::get_CalendarRunDays", days);
}

// Both id lists live directly in the scheduling bag, each under its own property name.
HRESULT SchedulingInfoObject::get_IDList1(ISObjectRelativeIDs** ids) {
  return NewView<IdListObject>("ISSchedulingInfo::get_IDList1", ids,
                               std::vector<std::string>{props::kSchedulingInfo, props::kIdList1});
}

HRESULT SchedulingInfoObject::get_IDList2(ISObjectRelativeIDs** ids) {
  return NewView<IdListObject>("ISSchedulingInfo::get_IDList2", ids,
                               std::vector<std::string>{props::kSchedulingInfo, props::kIdList2});
}

// Any nonzero stored number reads as true. put_RightNow likewise maps any nonzero VARIANT_BOOL,
// not only VARIANT_TRUE, to true.
HRESULT SchedulingInfoObject::get_RightNow(VARIANT_BOOL* now) {
  return Call("ISSchedulingInfo::get_RightNow", "", [&](WorkingObject& o) {
    RequireOut(now);
    *now = NumberIn(o, kSchedule, props::kRunNow) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}
HRESULT SchedulingInfoObject::put_RightNow(VARIANT_BOOL now) {
  return putValue("ISSchedulingInfo::put_RightNow", props::kRunNow, Value(now != VARIANT_FALSE));
}
// Dates are written as Date values and read back through getNumber with DATE, a floating type, so
// Narrow applies no clamping.
HRESULT SchedulingInfoObject::get_BeginDate(DATE* date) {
  return getNumber("ISSchedulingInfo::get_BeginDate", props::kStartTime, date);
}
HRESULT SchedulingInfoObject::put_BeginDate(DATE date) {
  return putValue("ISSchedulingInfo::put_BeginDate", props::kStartTime, Value(Date{date}));
}
HRESULT SchedulingInfoObject::get_EndDate(DATE* date) {
  return getNumber("ISSchedulingInfo::get_EndDate", props::kEndTime, date);
}
HRESULT SchedulingInfoObject::put_EndDate(DATE date) {
  return putValue("ISSchedulingInfo::put_EndDate", props::kEndTime, Value(Date{date}));
}
HRESULT SchedulingInfoObject::get_ServerGroupChoice(LONG* choice) {
  return getNumber("ISSchedulingInfo::get_ServerGroupChoice", props::kServerGroupChoice, choice);
}
HRESULT SchedulingInfoObject::put_ServerGroupChoice(LONG choice) {
  return putValue("ISSchedulingInfo::put_ServerGroupChoice", props::kServerGroupChoice,
                  Value(static_cast<std::int32_t>(choice)));
}
HRESULT SchedulingInfoObject::get_ServerGroup(LONG* group) {
  return getNumber("ISSchedulingInfo::get_ServerGroup", props::kServerGroup, group);
}
HRESULT SchedulingInfoObject::put_ServerGroup(LONG group) {
  return putValue("ISSchedulingInfo::put_ServerGroup", props::kServerGroup,
                  Value(static_cast<std::int32_t>(group)));
}
HRESULT SchedulingInfoObject::get_OnBehalfOf(LONG* userId) {
  return getNumber("ISSchedulingInfo::get_OnBehalfOf", props::kOnBehalfOf, userId);
}
HRESULT SchedulingInfoObject::put_OnBehalfOf(LONG userId) {
  return putValue("ISSchedulingInfo::put_OnBehalfOf", props::kOnBehalfOf,
                  Value(static_cast<std::int32_t>(userId)));
}

// The bag is created before the view is handed out, so the returned ISProperties addresses a bag
// that exists at the time of the call.
HRESULT SchedulingInfoObject::get_Properties(ISProperties** bag) {
  return Call("ISSchedulingInfo::get_Properties", "", [&](WorkingObject& o) {
    RequireOut(bag);
    EnsureBag(o, kSchedule);
    return HandOutNew<PropertiesObject>(bag, session_, owner_, kSchedule);
  });
}

// An object without a calendar bag has zero run days rather than an error.
HRESULT CalendarRunDaysObject::get_Count(LONG* count) {
  return Call("ISCalendarRunDays::get_Count", "", [&](WorkingObject& o) {
    RequireOut(count);
    const PropertyBag* bag = FindBag(o, kCalendar);
    *count = bag ? static_cast<LONG>(ListItems(*bag).size()) : 0;
    return S_OK;
  });
}

// The code reads items[i - 1], so indexes count from 1: with three items, index 1 yields items[0]
// and index 3 yields items[2]. The run-day object is bound to the item's name, not to its
// position.
HRESULT CalendarRunDaysObject::get_Item(VARIANT index, ISCalendarRunDay** day) {
  return Call("ISCalendarRunDays::get_Item", "", [&](WorkingObject& o) {
    RequireOut(day);
    *day = nullptr;
    const PropertyBag* bag = FindBag(o, kCalendar);
    // A missing calendar bag is treated like an empty list before the index is checked.
    const auto items = bag ? ListItems(*bag) : std::vector<const Property*>();
    const std::int32_t i = ItemIndex(index);
    CheckIndex(i, items.size());
    return HandOutNew<CalendarRunDayObject>(day, session_, owner_,
                                            items[static_cast<std::size_t>(i - 1)]->name);
  });
}

// Each run day becomes a new nested bag whose eight fields are named from kRunDayFields in
// argument order. It is appended as a list item flagged kFlagBag to the calendar bag, which
// EnsureBag creates if it is absent.
HRESULT CalendarRunDaysObject::Add(LONG startMonth, LONG endMonth, LONG day, LONG endDay, LONG startYear,
                                   LONG endYear, LONG dayOfWeek, LONG weekNumber) {
  return Call("ISCalendarRunDays::Add", "", [&](WorkingObject& o) {
    Value entry = Value::NewBag();
    const LONG values[] = {startMonth, endMonth, day, endDay, startYear, endYear, dayOfWeek, weekNumber};
    // Eight is the length of both this array and kRunDayFields, which pair up by position.
    for (int i = 0; i < 8; ++i)
      entry.bag()->set(kRunDayFields[i], Value(static_cast<std::int32_t>(values[i])));
    AppendListItem(EnsureBag(o, kCalendar), std::move(entry), kFlagBag);
    return S_OK;
  });
}

// Reads one field three levels down (scheduling bag, calendar bag, then the item named itemName_)
// and narrows the number to LONG.
HRESULT CalendarRunDayObject::read(const char* operation, const char* field, LONG* value) {
  return Call(operation, field, [&](WorkingObject& o) {
    RequireOut(value);
    *value = Narrow<LONG>(NumberIn(o, {props::kSchedulingInfo, props::kCalendarRunDays, itemName_}, field));
    return S_OK;
  });
}

HRESULT CalendarRunDayObject::get_StartMonth(LONG* v) {
  return read("ISCalendarRunDay::get_StartMonth", kRunDayFields[0], v);
}
HRESULT CalendarRunDayObject::get_EndMonth(LONG* v) {
  return read("ISCalendarRunDay::get_EndMonth", kRunDayFields[1], v);
}
HRESULT CalendarRunDayObject::get_Day(LONG* v) {
  return read("ISCalendarRunDay::get_Day", kRunDayFields[2], v);
}
HRESULT CalendarRunDayObject::get_EndDay(LONG* v) {
  return read("ISCalendarRunDay::get_EndDay", kRunDayFields[3], v);
}
HRESULT CalendarRunDayObject::get_StartYear(LONG* v) {
  return read("ISCalendarRunDay::get_StartYear", kRunDayFields[4], v);
}
HRESULT CalendarRunDayObject::get_EndYear(LONG* v) {
  return read("ISCalendarRunDay::get_EndYear", kRunDayFields[5], v);
}
HRESULT CalendarRunDayObject::get_DayOfWeek(LONG* v) {
  return read("ISCalendarRunDay::get_DayOfWeek", kRunDayFields[6], v);
}
HRESULT CalendarRunDayObject::get_WeekNumber(LONG* v) {
  return read("ISCalendarRunDay::get_WeekNumber", kRunDayFields[7], v);
}

// The out VARIANT is initialised before the lookup, so it is empty when the property is missing
// and NotFound is thrown.
HRESULT ProcessingInfoObject::GetPropertyValue(BSTR name, VARIANT* value) {
  return Call("ISProcessingInfo::GetPropertyValue", CallText(name), [&](WorkingObject& o) {
    RequireOut(value);
    VariantInit(value);
    const std::string propertyName = ToUtf8(name);
    const Property* p = FindIn(o, kProcessing, propertyName);
    if (p == nullptr) {
      throw RepositoryError(ErrorKind::NotFound,
                            "The processing information has no property '" + propertyName + "'.");
    }
    ToVariant(p->value, session_, owner_, {props::kProcessingInfo, p->name}, value);
    return S_OK;
  });
}

// An empty name is refused. An existing property keeps its flags minus the kFlagBag bit, and a new
// one starts at 0. For example, old flags of kFlagBag plus one other bit leave only that other
// bit.
HRESULT ProcessingInfoObject::SetPropertyValue(BSTR name, VARIANT value) {
  return Call("ISProcessingInfo::SetPropertyValue", CallText(name), [&](WorkingObject& o) {
    const std::string propertyName = ToUtf8(name);
    if (propertyName.empty()) throw RepositoryError(ErrorKind::InvalidArgument, "A property needs a name.");
    PropertyBag& bag = EnsureBag(o, kProcessing);
    const Property* old = bag.find(propertyName);
    StoreProperty(bag, propertyName, FromVariant(value), old ? old->flags & ~kFlagBag : 0);
    return S_OK;
  });
}

// Like ISSchedulingInfo::get_Properties, this creates the processing bag first, so the view
// addresses an existing bag.
HRESULT ProcessingInfoObject::get_Properties(ISProperties** bag) {
  return Call("ISProcessingInfo::get_Properties", "", [&](WorkingObject& o) {
    RequireOut(bag);
    EnsureBag(o, kProcessing);
    return HandOutNew<PropertiesObject>(bag, session_, owner_, kProcessing);
  });
}

}  // namespace sdk
