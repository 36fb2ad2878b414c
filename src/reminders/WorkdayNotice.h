#pragma once

#include "common/DateTime.h"

#include <QString>

#include <optional>

namespace quellora {

class WorkCalendar;

// The holiday arrangements of a year come out in November or December of the year before, and
// the program never fetches them by itself. From 1 December, while reminders keep to working
// days and the next year has no table, the user is told once a day at most how to add it.
struct WorkdayNoticeState {
  int remindersWithRules = 0;  // reminders whose working-day rule is not none
  QString lastShownDay;        // yyyy-MM-dd of the last notice, as stored; "" when never
};

// The notice due on the day of `now`, or nothing.
std::optional<QString> MissingTableNotice(DateTime now, const WorkCalendar &workdays,
                                          const WorkdayNoticeState &state);

// The day as the notice state stores it.
QString NoticeDayText(DateTime now);

}  // namespace quellora
