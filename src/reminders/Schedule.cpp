#include "reminders/Schedule.h"

#include "common/CivilDate.h"
#include "lunar/LunarCalendar.h"
#include "workdays/WorkCalendar.h"

#include <algorithm>

namespace quellora {

CivilDay::CivilDay(qint64 dayNumber, const LunarCalendar &lunarCalendar)
    : number(dayNumber), calendar(lunarCalendar) {
  const civil::Date date = civil::CivilFromDays(dayNumber + civil::kDateTimeDayZero);
  year = date.year;
  month = date.month;
  day = date.day;
  weekday = static_cast<int>(civil::FloorMod(dayNumber + 6, 7)) + 1;  // day 0 was a Saturday
  monthDays = civil::DaysInMonth(year, month);
}

const std::optional<LunarDate> &CivilDay::Lunar() const {
  if (!lunarDone) {
    lunarDone = true;
    lunar = calendar.ToLunar(SolarDate{year, month, day});
    if (lunar) lunarMonthDays = calendar.MonthDays(lunar->year, lunar->month, lunar->leap);
    if (lunarMonthDays <= 0) lunar.reset();
  }
  return lunar;
}

const WorkCalendar &DayFactsCache::Workdays() const { return calendars_.workdays; }

const CivilDay &DayFactsCache::Around(int offset) const {
  if (offset == 0) return today_;
  if (around_.empty()) around_.resize(2 * WorkCalendar::kLongestSearch + 1);
  const int index = offset + WorkCalendar::kLongestSearch;
  auto &slot = around_[static_cast<std::size_t>(index)];
  if (!slot) slot = std::make_unique<CivilDay>(today_.number + offset, calendars_.lunar);
  return *slot;
}

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// The whole seconds of the supported dates: FromTotalSeconds keeps these as they are.
constexpr qint64 kFirstSecond = static_cast<qint64>(DateTime::kMinValue) * kSecondsPerDay;
constexpr qint64 kLastSecond = (static_cast<qint64>(DateTime::kMaxValue) + 1) * kSecondsPerDay - 1;

using civil::FloorDiv;

// The lunar day of a monthly (checkMonth false) or yearly reminder. The check fires only in
// months whose leap flag matches, and a day beyond the month's length stands for its last day.
bool LunarDayMatches(const RecordTraits &traits, const CivilDay &day, bool checkMonth) {
  if (!traits.lunar.valid) return false;
  const std::optional<LunarDate> &lunar = day.Lunar();
  if (!lunar) return false;
  if (checkMonth && traits.lunar.month != lunar->month) return false;
  if (traits.lunar.leap != (lunar->leap ? 1 : 0)) return false;
  return std::min<int>(traits.lunar.day, day.lunarMonthDays) == lunar->day;
}

// Whether the own rule of a weekly, monthly or yearly reminder picks the day, before any
// working-day rule moves it.
bool ModeDayMatches(const ReminderTiming &r, const CivilDay &day) {
  const auto gregorianDay = [&] { return day.day == std::min(r.ksdate.Day(), day.monthDays); };
  switch (r.txfs) {
    case ReminderMode::Weekly:
      return day.weekday == r.ksdate.Weekday();
    case ReminderMode::Monthly:
      return r.IsLunar() ? LunarDayMatches(r.traits, day, false) : gregorianDay();
    case ReminderMode::Yearly:
      return r.IsLunar() ? LunarDayMatches(r.traits, day, true)
                         : day.month == r.ksdate.Month() && gregorianDay();
    default:
      return false;
  }
}

// Whether a weekly, monthly or yearly reminder falls on the day once its working-day rule has
// moved the occurrences that land on days off: a working day takes its own occurrence and those
// of the days off just before it (next working day) or just after it (previous working day). An
// occurrence with no working day within reach stays on its own day.
bool MovedDayMatches(const ReminderTiming &r, WorkdayRule rule, const DayFactsCache &days) {
  const WorkCalendar &work = days.Workdays();
  const CivilDay &today = days.Today();
  if (!work.IsWorking(today.number)) {
    if (!ModeDayMatches(r, today)) return false;
    const qint64 moved = rule == WorkdayRule::NextWorkday ? work.NextWorkingDay(today.number)
                                                          : work.PreviousWorkingDay(today.number);
    return moved == today.number;
  }
  if (ModeDayMatches(r, today)) return true;
  const int step = rule == WorkdayRule::NextWorkday ? -1 : 1;
  for (int k = 1; k <= WorkCalendar::kLongestSearch; ++k) {
    if (work.IsWorking(today.number + step * k)) break;
    if (ModeDayMatches(r, days.Around(step * k))) return true;
  }
  return false;
}

// The moment an advance is counted from: the first occurrence, where the working-day rule moves
// it, so that the advance comes before the moment the reminder really fires.
DateTime AdvanceTarget(const ReminderTiming &r, DateTime base, DayCalendars calendars) {
  const WorkdayRule rule = EffectiveWorkdayRule(r.jjgz, r.txfs);
  if (r.cftx == kRepeatPending ||
      (rule != WorkdayRule::PreviousWorkday && rule != WorkdayRule::NextWorkday)) {
    return base;
  }
  const qint64 day = base.DayNumber();
  if (calendars.workdays.IsWorking(day) || !ModeDayMatches(r, CivilDay(day, calendars.lunar))) {
    return base;
  }
  const qint64 moved = rule == WorkdayRule::NextWorkday
                           ? calendars.workdays.NextWorkingDay(day)
                           : calendars.workdays.PreviousWorkingDay(day);
  return base.AddDays(moved - day);
}

// The working-day rules that keep a reminder off some days without moving it: only working days,
// or no listed day off. Every other rule lets every day through.
bool DayAllowed(const ReminderTiming &r, const DayFactsCache &days) {
  const WorkdayRule rule = EffectiveWorkdayRule(r.jjgz, r.txfs);
  const qint64 day = days.Today().number;
  switch (rule) {
    case WorkdayRule::WorkdaysOnly:
      return days.Workdays().IsWorking(day);
    case WorkdayRule::SkipDaysOff:
      return !days.Workdays().IsListedDayOff(day);
    default:
      return true;
  }
}

// Whether a daily, weekly, monthly or yearly reminder falls on the day, time of day aside.
bool RepeatingDayMatches(const ReminderTiming &r, const DayFactsCache &days) {
  const CivilDay &today = days.Today();
  const WorkdayRule rule = EffectiveWorkdayRule(r.jjgz, r.txfs);
  if (r.txfs == ReminderMode::Daily) {
    return !WeekdayFiltered(r.traits.skipWeekdays, today.weekday) && DayAllowed(r, days);
  }
  if (rule == WorkdayRule::PreviousWorkday || rule == WorkdayRule::NextWorkday) {
    return MovedDayMatches(r, rule, days);
  }
  return ModeDayMatches(r, today) && DayAllowed(r, days);
}

// The rules compare moments by their whole seconds (TotalSeconds), taken once per check: the
// periodic check runs them millions of times over a long replay.
bool SameTimeOfDay(const DueMoment &moment, qint64 w) {
  return moment.secondOfDay() == civil::FloorMod(w, kSecondsPerDay);
}

// A minute or hour loop keeps its rhythm across midnight: the whole steps between the two
// moments count, not the difference of their times of day (which turns negative after
// midnight). `elapsed` is never negative here.
bool InRhythm(qint64 elapsed, int interval, qint64 unitSeconds) {
  return interval > 0 && elapsed % (interval * unitSeconds) == 0;
}

bool CheckLoop(ReminderTiming &r, const DueMoment &moment, DateTime w) {
  const DateTime now = moment.now();
  const bool range = r.HasDateRange();
  const bool beforeStart = range && IsEarlier(now, r.ksdate);
  const bool expired = (IsLater(now, w) && range && IsLater(now, r.jsdate)) || beforeStart;
  if (beforeStart) return false;
  const CivilDay &today = moment.days().Today();
  if (WeekdayFiltered(r.traits.skipWeekdays, today.weekday)) return false;
  if (!DayAllowed(r, moment.days())) return false;
  if (r.cftx != kRepeatPending || expired) return false;
  const qint64 ws = w.TotalSeconds();
  const qint64 elapsed = moment.second() - ws;
  // Not before the base, to the fraction of a second the base may carry.
  if (elapsed < 0 || (elapsed == 0 && IsEarlier(now, w))) return false;

  const int n = r.cfsj;
  bool due = false;
  switch (r.cfdw) {
    case LoopUnit::Minutes:
      due = InRhythm(elapsed, n, 60);
      break;
    case LoopUnit::Hours:
      due = InRhythm(elapsed, n, 3600);
      break;
    case LoopUnit::Days:
      due = n > 0 && ElapsedUnits(now, w, IntervalUnit::Days) % n == 0 && SameTimeOfDay(moment, ws);
      break;
    case LoopUnit::Weeks:
      due = n > 0 && ElapsedUnits(now, w, IntervalUnit::Weeks) % n == 0 &&
            w.Weekday() == today.weekday && SameTimeOfDay(moment, ws);
      break;
    case LoopUnit::Months:
      due = n > 0 && ElapsedUnits(now, w, IntervalUnit::Months) % n == 0 &&
            std::min(w.Day(), today.monthDays) == today.day && SameTimeOfDay(moment, ws);
      break;
    case LoopUnit::Years:
      due = n > 0 && ElapsedUnits(now, w, IntervalUnit::Years) % n == 0 &&
            w.Month() == today.month && std::min(w.Day(), today.monthDays) == today.day &&
            SameTimeOfDay(moment, ws);
      break;
    case LoopUnit::DayCycle:
      due = (today.day - static_cast<qint64>(n)) % 10 == 0 && SameTimeOfDay(moment, ws);
      break;
    case LoopUnit::FreshMinutes:
      // The flag only keeps the loop from firing in the very second it was saved. A loop first
      // checked later (its weekday was filtered out when it was saved) must keep its rhythm.
      if (r.freshLoop) {
        r.freshLoop = false;
        if (elapsed == 0) return false;
      }
      due = InRhythm(elapsed, n, 60);
      break;
    default:
      break;
  }
  if (!due) return false;
  if (r.xhcs < 1) return true;
  ++r.firings;
  // Written so that the largest count a field can hold does not overflow.
  return r.firings - 1 <= r.xhcs;
}

// The wake times below are exact: every rule fires only on seconds computed from the rounded
// seconds of its moments (the same second, the same time of day, whole steps from the base).
// What the stored values decide to the fraction, through the ordering of the raw values, are
// only the gates around them (before the start, after the end, not before the base), and a gate
// can keep a candidate second from firing but never make another second fire.

// `target` when it is not before `from`.
qint64 Around(qint64 target, qint64 from) { return target < from ? kNeverWake : target; }

// The first second from `from` on with the time of day of `base`.
qint64 NextTimeOfDay(qint64 base, qint64 from) {
  const qint64 tod = base - FloorDiv(base, kSecondsPerDay) * kSecondsPerDay;
  const qint64 candidate = FloorDiv(from, kSecondsPerDay) * kSecondsPerDay + tod;
  return candidate < from ? candidate + kSecondsPerDay : candidate;
}

// The first second from `from` on that lies a whole number of steps after `base`.
qint64 NextStep(qint64 base, qint64 step, qint64 from) {
  if (base >= from) return base;
  return base + (from - base + step - 1) / step * step;
}

qint64 LoopWake(const ReminderTiming &r, qint64 w, qint64 from) {
  if (r.cftx != kRepeatPending) return kNeverWake;
  if (r.cfdw == LoopUnit::FreshMinutes && r.freshLoop) return from;
  if (r.HasDateRange()) {
    if (from > std::max(r.jsdate.TotalSeconds(), w) + 1) return kNeverWake;
    from = std::max(from, r.ksdate.TotalSeconds() - 1);
  }
  from = std::max(from, w - 1);
  const qint64 n = r.cfsj;
  switch (r.cfdw) {
    case LoopUnit::Minutes:
    case LoopUnit::FreshMinutes:
      return n > 0 ? NextStep(w, n * 60, from) : kNeverWake;
    case LoopUnit::Hours:
      return n > 0 ? NextStep(w, n * 3600, from) : kNeverWake;
    case LoopUnit::Days:
    case LoopUnit::Weeks:
    case LoopUnit::Months:
    case LoopUnit::Years:
      return n > 0 ? NextTimeOfDay(w, from) : kNeverWake;
    case LoopUnit::DayCycle:
      return NextTimeOfDay(w, from);
    default:
      return kNeverWake;
  }
}

qint64 ModeWake(const ReminderTiming &r, qint64 w, qint64 from) {
  switch (r.txfs) {
    case ReminderMode::Once:
      return Around(w, from);
    case ReminderMode::Daily:
    case ReminderMode::Weekly:
    case ReminderMode::Monthly:
    case ReminderMode::Yearly:
      return NextTimeOfDay(w, from);
    case ReminderMode::Loop:
      return LoopWake(r, w, from);
    default:
      return kNeverWake;
  }
}

}  // namespace

// A second beyond the supported dates stands for the end it was moved to.
qint64 DueMoment::ClampedSecond(DateTime now, qint64 second) {
  return second < kFirstSecond || second > kLastSecond ? now.TotalSeconds() : second;
}

DueMoment::DueMoment(qint64 second, DayCalendars calendars)
    : DueMoment(DateTime::FromTotalSeconds(second), second, calendars) {}

DueMoment::DueMoment(DateTime now, DayCalendars calendars)
    : DueMoment(now, now.TotalSeconds(), calendars) {}

DueMoment::DueMoment(DateTime now, qint64 second, DayCalendars calendars)
    : now_(now),
      second_(ClampedSecond(now, second)),
      secondOfDay_(static_cast<int>(civil::FloorMod(second_, kSecondsPerDay))),
      days_(FloorDiv(second_, kSecondsPerDay), calendars) {}

bool CheckDue(ReminderTiming &r, const DueMoment &moment) {
  const DateTime now = moment.now();
  if (r.bytx == kSetAside) return false;
  if (r.txzt == kPaused && (r.txfs == ReminderMode::Loop || r.cftx != kRepeatPending)) return false;
  DateTime w = r.cftx == kRepeatPending ? r.txdate : r.ksdate;
  const bool range = r.HasDateRange();
  if (range && r.cftx == kNoRepeatPending && IsLater(now, r.jsdate)) return false;
  if (r.tqsj > 0) {
    const DateTime advance = AdvanceTarget(r, w, moment.days().Calendars()).AddMinutes(-r.tqsj);
    if (IsLater(now, advance)) {
      r.tqsj = 0;
    } else {
      w = advance;
    }
  }
  if (r.txfs == ReminderMode::Loop) return CheckLoop(r, moment, w);

  const qint64 ws = w.TotalSeconds();
  const bool beforeStart = range && IsEarlier(now, r.ksdate);
  bool holds = false;
  switch (r.txfs) {
    case ReminderMode::Once:
      holds = moment.second() == ws;
      break;
    case ReminderMode::Daily:
    case ReminderMode::Weekly:
    case ReminderMode::Monthly:
    case ReminderMode::Yearly:
      holds = !beforeStart && SameTimeOfDay(moment, ws) && RepeatingDayMatches(r, moment.days());
      break;
    default:
      break;
  }
  if (!holds) return false;

  if (r.cfsj < 1) {
    r.cftx = kNoRepeatPending;
  } else if (r.xhcs < 1) {
    r.cftx = kRepeatPending;
    r.txdate = DateTime::FromTotalSeconds(moment.second() + r.cfsj * qint64{60});
  } else {
    // The count belongs to one firing and its repeats: a firing with no repeat pending starts
    // the count afresh. This holds for a once reminder too, whose advance fires (and repeats)
    // before its own moment: the repeats the user set are for that moment as well.
    if (r.cftx != kRepeatPending) r.firings = 0;
    ++r.firings;
    if (r.xhcs < r.firings) {
      r.cftx = kNoRepeatPending;
    } else {
      r.cftx = kRepeatPending;
      r.txdate = DateTime::FromTotalSeconds(moment.second() + r.cfsj * qint64{60});
    }
  }
  return true;
}

qint64 NextWake(const ReminderTiming &r, qint64 from, DayCalendars calendars) {
  if (r.bytx == kSetAside) return kNeverWake;
  if (r.txzt == kPaused && (r.txfs == ReminderMode::Loop || r.cftx != kRepeatPending))
    return kNeverWake;
  const qint64 base = (r.cftx == kRepeatPending ? r.txdate : r.ksdate).TotalSeconds();
  if (r.HasDateRange() && r.cftx == kNoRepeatPending && from > r.jsdate.TotalSeconds() + 1)
    return kNeverWake;
  if (r.tqsj > 0) {
    // Until the advance moment has passed the rules measure from it; the second after it, the
    // check drops the advance (a whole second, so exactly then), which is a change the queue
    // must not miss.
    const DateTime baseMoment = r.cftx == kRepeatPending ? r.txdate : r.ksdate;
    const qint64 advance =
        AdvanceTarget(r, baseMoment, calendars).TotalSeconds() - static_cast<qint64>(r.tqsj) * 60;
    return std::min(ModeWake(r, advance, from), std::max(from, advance + 1));
  }
  return ModeWake(r, base, from);
}

std::optional<qint64> NextFiring(const ReminderTiming &record, qint64 from, qint64 horizon,
                                 DayCalendars calendars) {
  ReminderTiming copy = record;
  const qint64 last = from + horizon;
  for (qint64 second = NextWake(copy, from, calendars); second <= last;
       second = NextWake(copy, second + 1, calendars)) {
    if (CheckDue(copy, DueMoment(second, calendars))) return second;
  }
  return std::nullopt;
}

std::vector<qint64> NextFirings(const ReminderRecord &record, qint64 from, int count,
                                DayCalendars calendars) {
  // A yearly lunar reminder may skip a year.
  constexpr qint64 kLookAhead = qint64{3} * 366 * 86400;
  ReminderTiming timing = TimingOf(record);
  std::vector<qint64> fired;
  qint64 second = from;
  while (static_cast<int>(fired.size()) < count) {
    const auto next = NextFiring(timing, second, kLookAhead, calendars);
    if (!next) break;
    CheckDue(timing, DueMoment(*next, calendars));
    fired.push_back(*next);
    second = *next + 1;
  }
  return fired;
}

namespace {

bool FallsOn(const ReminderTiming &r, const DayFactsCache &days) {
  const CivilDay &f = days.Today();
  const DateTime t = DateTime::FromTotalSeconds(f.number * kSecondsPerDay);
  const DateTime ks = r.ksdate;
  const bool range = !IsSameSecond(ks, r.jsdate);
  if (range && (f.number < ks.DayNumber() || f.number > r.jsdate.DayNumber())) return false;
  switch (r.txfs) {
    case ReminderMode::Once:
      return !range && f.number == ks.DayNumber() && IsSameDate(t, ks);
    case ReminderMode::Daily:
    case ReminderMode::Weekly:
    case ReminderMode::Monthly:
    case ReminderMode::Yearly:
      return RepeatingDayMatches(r, days);
    case ReminderMode::Loop:
      break;
    default:
      return false;
  }
  if (WeekdayFiltered(r.traits.skipWeekdays, f.weekday) || !DayAllowed(r, days)) return false;
  const auto gregorianDay = [&] { return f.day == std::min(ks.Day(), f.monthDays); };
  const qint64 n = r.cfsj;
  const DateTime ksDate = ks.DatePart();
  switch (r.cfdw) {
    case LoopUnit::Minutes:
    case LoopUnit::Hours: {
      if (n <= 0) return false;
      const bool minutes = r.cfdw == LoopUnit::Minutes;
      qint64 a = ElapsedUnits(t, ks, minutes ? IntervalUnit::Minutes : IntervalUnit::Hours);
      if (a < 0) a = -a;
      return n - (a % n) < (minutes ? 1440 : 24) || a % n == 0 || IsSameDate(t, ks);
    }
    case LoopUnit::Days:
      return n > 0 && ElapsedUnits(t, ksDate, IntervalUnit::Days) % n == 0;
    case LoopUnit::Weeks:
      return n > 0 && ElapsedUnits(t, ksDate, IntervalUnit::Weeks) % n == 0 &&
             f.weekday == ks.Weekday();
    case LoopUnit::Months:
      return n > 0 && ElapsedUnits(t, ksDate, IntervalUnit::Months) % n == 0 && gregorianDay();
    case LoopUnit::Years:
      return n > 0 && ElapsedUnits(t, ksDate, IntervalUnit::Years) % n == 0 &&
             f.month == ks.Month() && gregorianDay();
    case LoopUnit::FreshMinutes:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool FallsOnDate(const ReminderTiming &r, DateTime date, DayCalendars calendars) {
  return FallsOn(r, DayFactsCache(date.DayNumber(), calendars));
}

DayMatcher::DayMatcher(DateTime date, DayCalendars calendars)
    : days_(date.DayNumber(), calendars) {}

bool DayMatcher::Matches(const ReminderTiming &record) const { return FallsOn(record, days_); }

std::vector<std::uint32_t> RemindersOnDate(const std::vector<ReminderTiming> &records,
                                           DateTime date, DayCalendars calendars) {
  const DayMatcher matcher(date, calendars);
  std::vector<std::uint32_t> result;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (matcher.Matches(records[i])) result.push_back(static_cast<std::uint32_t>(i));
  }
  return result;
}

std::vector<std::uint32_t> DueScanner::DueNowPlain(std::vector<ReminderTiming> &records,
                                                   DateTime now, DayCalendars calendars) {
  const DueMoment moment(DateTime::FromTotalSeconds(now.TotalSeconds()), calendars);
  std::vector<std::uint32_t> due;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (CheckDue(records[i], moment)) due.push_back(static_cast<std::uint32_t>(i));
  }
  return due;
}

void DueScanner::Invalidate(std::size_t index) {
  if (!valid_ || index >= generations_.size()) return;
  ++generations_[index];
  pending_.push_back(index);
}

void DueScanner::Appended(std::size_t index) {
  if (!valid_ || index != generations_.size()) {
    valid_ = false;
    return;
  }
  generations_.push_back(0);
  pending_.push_back(index);
}

qint64 DueScanner::FirstWakeFrom(const std::vector<ReminderTiming> &records, qint64 from) const {
  // Whatever DueNow would rebuild or re-queue first must be looked at in that very second.
  if (!valid_ || from <= lastChecked_ || generations_.size() != records.size() ||
      !pending_.empty()) {
    return from;
  }
  const qint64 first = queue_.FirstWake();
  return first == kNeverWake ? kNeverWake : std::max(from, first);
}

void DueScanner::Push(std::size_t index, qint64 wake) {
  if (wake == kNeverWake) return;
  queue_.Push(WakeQueue::Entry{wake, static_cast<std::uint32_t>(index), generations_[index]});
}

void DueScanner::Rebuild(const std::vector<ReminderTiming> &records, qint64 from) {
  generations_.assign(records.size(), 0);
  generations_.shrink_to_fit();
  queue_.Reset(from);
  for (std::size_t i = 0; i < records.size(); ++i) Push(i, NextWake(records[i], from, calendars_));
  pending_.clear();
  valid_ = true;
}

std::vector<std::uint32_t> DueScanner::DueNow(std::vector<ReminderTiming> &records, DateTime now) {
  std::vector<std::uint32_t> due;
  DueNow(records, now.TotalSeconds(), due);
  return due;
}

void DueScanner::DueNow(std::vector<ReminderTiming> &records, qint64 second,
                        std::vector<std::uint32_t> &dueIndexes) {
  dueIndexes.clear();
  // A clock that stands still or goes back would see seconds the queue has already passed: start
  // over from the records themselves.
  if (!valid_ || second <= lastChecked_ || generations_.size() != records.size()) {
    Rebuild(records, second);
  } else {
    std::sort(pending_.begin(), pending_.end());
    pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
    for (std::size_t index : pending_) Push(index, second);
    pending_.clear();
  }
  lastChecked_ = second;
  waking_.clear();
  queue_.TakeUntil(second, waking_);
  if (waking_.empty()) return;

  const DueMoment moment(second, calendars_);
  for (const WakeQueue::Entry &entry : waking_) {
    if (entry.generation != generations_[entry.index]) continue;
    ReminderTiming &record = records[entry.index];
    if (CheckDue(record, moment)) dueIndexes.push_back(entry.index);
    Push(entry.index, NextWake(record, second + 1, calendars_));
  }
  std::sort(dueIndexes.begin(), dueIndexes.end());
}

}  // namespace quellora
