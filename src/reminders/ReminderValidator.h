#pragma once

#include "common/CalendarYears.h"
#include "reminders/ReminderRecord.h"

#include <QString>

#include <optional>

namespace quellora {

class LunarCalendar;

// The largest value of the editor's four-digit number boxes (close after, shutdown delay).
inline constexpr int kMostBoxSeconds = 9999;
// The longest span a reminder may hold, in seconds: every span (an advance, a repeat interval in
// any unit) fits a 32-bit count of seconds, about 68 years, so no sum or product of a moment and a
// span can overflow wherever the reminder goes (the tick, the list, an iCalendar file).
inline constexpr qint64 kMostSpanSeconds = 2147483647;
// The longest advance: the minutes of kMostSpanSeconds.
inline constexpr int kMostAdvanceMinutes = static_cast<int>(kMostSpanSeconds / 60);
// The most repeats after the first firing: the editor's nine-digit box.
inline constexpr int kMostRepeatCount = 999999999;
// The longest repeat interval of a record of this mode and loop unit, in the record's own count
// (minutes outside a loop; the loop unit's count in a loop): kMostSpanSeconds, with a month of
// 31 days and a year of 366.
int MostRepeatInterval(ReminderMode mode, LoopUnit unit);

// Why a record may not be saved. A value problem names the column, the value in words a user
// knows, and what it takes; a rule between fields carries the editor's own message and the
// column the rule points at.
struct ReminderProblem {
  QString column;
  QString field;     // what the column holds, in words ("end date" for jsdate)
  QString expected;  // for a value problem: what the column takes
  QString rule;      // for a rule: the message the editor shows
  bool IsRule() const { return !rule.isEmpty(); }
};

// The checks a record passes before it is saved, shared by the editor, quellora-cli, the bus,
// the imports and the conversion of old data: each code from its table, each flag it sets or
// acts on 0 or 1, numbers in range (spans within kMostSpanSeconds), both moments in the calendar's
// years and in order, a lunar date that exists, a weekday filter of weekday numbers that leaves a
// day to fire on, texts within the GBK bytes their columns hold, then the editor's rules between
// mode, task, unit, lunar date and forced execution. Answers the first problem, or nothing.
std::optional<ReminderProblem> CheckReminder(const ReminderRecord &record,
                                             const LunarCalendar &calendar);

// What CheckReminder found, as one line: the editor's message for a rule, else the value in
// words, its column and what it takes ("invalid end date (jsdate): expected ...").
QString ReminderProblemText(const ReminderProblem &problem);

// The lunar-date part of CheckReminder: nlsj "Y-M-D-L" naming a day the calendar has.
std::optional<ReminderProblem> CheckLunarDate(const QString &nlsj, const LunarCalendar &calendar);

// The GBK bytes a text column of the reminder table holds (0 for an unbounded one).
int ReminderTextLimit(const QString &column);

}  // namespace quellora
