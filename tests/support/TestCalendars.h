#pragma once

#include "lunar/LunarCalendar.h"
#include "reminders/Schedule.h"
#include "workdays/WorkCalendar.h"

namespace quellora {

// The working calendar of the built-in table alone, shared by the tests that do not import one.
inline const WorkCalendar &BuiltInWorkdays() {
  static const WorkCalendar calendar;
  return calendar;
}

// The calendars of the day rules over a test's lunar calendar and the built-in working days.
inline DayCalendars CalendarsOf(const LunarCalendar &lunar) { return {lunar, BuiltInWorkdays()}; }

}  // namespace quellora
