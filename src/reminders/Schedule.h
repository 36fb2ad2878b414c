#pragma once

#include "common/DateTime.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderRecord.h"
#include "reminders/WakeQueue.h"

#include <QtGlobal>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace quellora {

class WorkCalendar;

// The calendars the day rules read: the lunar calendar and China's working days. Both outlive
// every holder of this pair.
struct DayCalendars {
  const LunarCalendar &lunar;
  const WorkCalendar &workdays;
};

// The facts of one civil day that the day rules read; its lunar date on first use only, as most
// lists hold no lunar reminder.
struct CivilDay {
  CivilDay(qint64 dayNumber, const LunarCalendar &lunarCalendar);
  const std::optional<LunarDate> &Lunar() const;

  qint64 number;
  int year = 0, month = 0, day = 0, weekday = 0, monthDays = 0;
  const LunarCalendar &calendar;
  mutable bool lunarDone = false;
  mutable std::optional<LunarDate> lunar;
  mutable int lunarMonthDays = 0;
};

// One day and the days around it, as far as a working-day rule can move a reminder: the days
// around are made when a rule first asks for them, so a check that needs none allocates nothing.
class DayFactsCache {
 public:
  DayFactsCache(qint64 dayNumber, DayCalendars calendars)
      : calendars_(calendars), today_(dayNumber, calendars.lunar) {}
  const CivilDay &Today() const { return today_; }
  const WorkCalendar &Workdays() const;
  DayCalendars Calendars() const { return calendars_; }
  // A day at most WorkCalendar::kLongestSearch days away.
  const CivilDay &Around(int offset) const;

 private:
  DayCalendars calendars_;
  CivilDay today_;
  mutable std::vector<std::unique_ptr<CivilDay>> around_;
};

// The facts of one checked second, computed once for all records.
class DueMoment {
 public:
  DueMoment(DateTime now, DayCalendars calendars);
  // The moment of a whole second (TotalSeconds), as the queue asks.
  DueMoment(qint64 second, DayCalendars calendars);
  DateTime now() const { return now_; }
  qint64 second() const { return second_; }  // TotalSeconds of now
  int secondOfDay() const { return secondOfDay_; }
  const DayFactsCache &days() const { return days_; }

 private:
  DueMoment(DateTime now, qint64 second, DayCalendars calendars);
  static qint64 ClampedSecond(DateTime now, qint64 second);

  DateTime now_;
  qint64 second_ = 0;
  int secondOfDay_ = 0;
  DayFactsCache days_;
};

// Checks one record against one second. Moves the record's repeat state on (advance, repeat
// bookkeeping, loop counter, fresh-loop flag) exactly as the periodic check must, and answers
// whether it is due.
bool CheckDue(ReminderTiming &record, const DueMoment &moment);

// Whether the record falls on the day of `date` (time of day ignored); changes nothing.
bool FallsOnDate(const ReminderTiming &record, DateTime date, DayCalendars calendars);

inline constexpr qint64 kNeverWake = std::numeric_limits<qint64>::max();

// The earliest whole second (TotalSeconds) not before `from` at which checking the record could
// fire it or change it; seconds before it are certainly quiet. Errs early, never late.
qint64 NextWake(const ReminderTiming &record, qint64 from, DayCalendars calendars);

// The first second from `from` on, and at most `horizon` seconds after it, at which the periodic
// check would fire the record if nothing changed it meanwhile; nothing when there is none. The
// record is not changed.
std::optional<qint64> NextFiring(const ReminderTiming &record, qint64 from, qint64 horizon,
                                 DayCalendars calendars);

// The first `count` seconds from `from` on, each within three years of the one before, at which
// the periodic check would fire the record, each firing moving the record on as the check does.
std::vector<qint64> NextFirings(const ReminderRecord &record, qint64 from, int count,
                                DayCalendars calendars);

// The periodic check over a list of records. Checking every record every second is what the rules
// say; this keeps every record in a queue by the next second at which it can matter, so a second
// costs only the records that wake in it. The answer is identical to checking everything.
class DueScanner {
 public:
  explicit DueScanner(DayCalendars calendars) : calendars_(calendars) {}

  // The indexes of the records due at `now`, in list order.
  std::vector<std::uint32_t> DueNow(std::vector<ReminderTiming> &records, DateTime now);
  // The same for the second `second` (TotalSeconds) into `due`, whose memory a caller checking
  // second after second keeps.
  void DueNow(std::vector<ReminderTiming> &records, qint64 second, std::vector<std::uint32_t> &due);

  // The first second from `from` on at which DueNow can find anything due or change a record;
  // every second before it is quiet. Errs early, never late.
  qint64 FirstWakeFrom(const std::vector<ReminderTiming> &records, qint64 from) const;

  // The list itself changed (load, add, delete): everything is reconsidered at the next check.
  void InvalidateAll() { valid_ = false; }
  // One record changed in place.
  void Invalidate(std::size_t index);
  // A record was appended to the list.
  void Appended(std::size_t index);

  // The plain rule: every record, every second. Kept as the reference the queue must match.
  static std::vector<std::uint32_t> DueNowPlain(std::vector<ReminderTiming> &records, DateTime now,
                                                DayCalendars calendars);

 private:
  void Rebuild(const std::vector<ReminderTiming> &records, qint64 from);
  void Push(std::size_t index, qint64 wake);

  DayCalendars calendars_;
  bool valid_ = false;
  qint64 lastChecked_ = 0;
  std::vector<std::uint32_t> generations_;
  WakeQueue queue_;
  std::vector<WakeQueue::Entry> waking_;  // the entries of the second being checked
  std::vector<std::size_t> pending_;      // single records changed since the last check
};

// The day rules for one day, its facts computed once for all records.
class DayMatcher {
 public:
  DayMatcher(DateTime date, DayCalendars calendars);
  bool Matches(const ReminderTiming &record) const;

 private:
  DayFactsCache days_;
};

// The indexes of the records that fall on the day of `date`, in list order.
std::vector<std::uint32_t> RemindersOnDate(const std::vector<ReminderTiming> &records,
                                           DateTime date, DayCalendars calendars);

}  // namespace quellora
