#pragma once

#include "reminders/ReminderRecord.h"

#include <QString>

#include <optional>

namespace quellora {

class LunarCalendar;

// The years the calendar covers; a date outside them is refused wherever it is entered.
inline constexpr int kFirstCalendarYear = 1901;
inline constexpr int kLastCalendarYear = 2049;
inline bool InCalendarYears(int year) {
  return year >= kFirstCalendarYear && year <= kLastCalendarYear;
}

// The largest value of the editor's four-digit number boxes (close after, shutdown delay).
inline constexpr int kMostBoxSeconds = 9999;

// Why a record may not be saved. A value problem names the column and what it takes; a rule
// between fields carries the editor's own message and the column the rule points at.
struct ReminderProblem {
  QString column;
  QString expected;  // for a value problem: what the column takes
  QString rule;      // for a rule: the message the editor shows
  bool IsRule() const { return !rule.isEmpty(); }
};

// The checks a record passes before it is saved, shared by the editor, quellora-cli and the
// conversion of old data: each code from its table, numbers in range, both moments in the
// calendar's years and in order, a lunar date that exists, a weekday filter of weekday numbers,
// texts within the GBK bytes their columns hold, then the editor's rules between mode, task,
// unit, lunar date and forced execution. Answers the first problem, or nothing.
std::optional<ReminderProblem> CheckReminder(const ReminderRecord &record,
                                             const LunarCalendar &calendar);

// What CheckReminder found, as one line: the editor's message for a rule, else the column and
// what it takes.
QString ReminderProblemText(const ReminderProblem &problem);

// The lunar-date part of CheckReminder: nlsj "Y-M-D-L" naming a day the calendar has.
std::optional<ReminderProblem> CheckLunarDate(const QString &nlsj, const LunarCalendar &calendar);

// The GBK bytes a text column of the reminder table holds (0 for an unbounded one).
int ReminderTextLimit(const QString &column);

}  // namespace quellora
