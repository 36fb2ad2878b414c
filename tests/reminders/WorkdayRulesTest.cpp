#include "TestCalendars.h"
#include "TickFixture.h"
#include "reminders/Schedule.h"
#include "reminders/TickReplay.h"
#include "workdays/WorkCalendar.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace quellora {
namespace {

using test::At;

std::string DayText(DateTime moment) { return FormatDateTime(moment).left(10).toStdString(); }

const LunarCalendar &Lunar() {
  static const LunarCalendar calendar;
  return calendar;
}

ReminderRecord Rule(ReminderMode mode, const char *moment, WorkdayRule rule) {
  ReminderRecord r = test::Reminder(mode, moment);
  r.id = 1;
  r.jjgz = rule;
  r.txdate = r.ksdate;
  if (mode == ReminderMode::Loop) r.cftx = kRepeatPending;
  return r;
}

// The moments at which the periodic check fires the record from `from` to `to`, checking only
// the seconds at which it can wake, as the running tick does.
std::vector<DateTime> Firings(const ReminderRecord &record, const char *from, const char *to,
                              const WorkCalendar &workdays = BuiltInWorkdays()) {
  DueScanner scanner({Lunar(), workdays});
  std::vector<ReminderTiming> timings{TimingOf(record)};
  std::vector<std::uint32_t> due;
  std::vector<DateTime> fired;
  const qint64 end = At(to).TotalSeconds();
  for (qint64 second = At(from).TotalSeconds(); second <= end;) {
    scanner.DueNow(timings, second, due);
    if (!due.empty()) fired.push_back(DateTime::FromTotalSeconds(second));
    second = scanner.FirstWakeFrom(timings, second + 1);
  }
  return fired;
}

std::set<std::string> FiringDays(const ReminderRecord &record, const char *from, const char *to) {
  std::set<std::string> days;
  for (const DateTime moment : Firings(record, from, to)) days.insert(DayText(moment));
  return days;
}

std::set<std::string> ListedDays(const ReminderRecord &record, const char *from, const char *to) {
  std::set<std::string> days;
  for (DateTime day = At(from); !IsLater(day, At(to)); day = day.AddDays(1)) {
    if (FallsOnDate(TimingOf(record), day, CalendarsOf(Lunar()))) days.insert(DayText(day));
  }
  return days;
}

TEST(WorkdayRules, WorkingDaysOnlyFiresOnEveryWorkingDayOf2026AndNoOther) {
  const ReminderRecord daily =
      Rule(ReminderMode::Daily, "2025-12-01 08:30:00", WorkdayRule::WorkdaysOnly);
  const std::vector<DateTime> fired = Firings(daily, "2026-01-01 00:00:00", "2026-12-31 23:59:59");
  ASSERT_EQ(fired.size(), 248u);
  std::set<std::string> days;
  for (const DateTime moment : fired) {
    EXPECT_EQ(moment.SecondOfDay(), 8 * 3600 + 30 * 60);
    EXPECT_TRUE(BuiltInWorkdays().IsWorking(moment.DayNumber())) << DayText(moment);
    days.insert(DayText(moment));
  }
  EXPECT_TRUE(days.contains("2026-05-09"));   // a Saturday made a working day
  EXPECT_FALSE(days.contains("2026-10-01"));  // a Thursday of the National Day holiday
  EXPECT_EQ(ListedDays(daily, "2026-01-01 00:00:00", "2026-12-31 00:00:00"), days);
}

// Each case: the record, then the days it must fire on and the days it must not, within the span.
struct MovedCase {
  const char *name;
  ReminderRecord record;
  std::vector<std::string> fires;
  std::vector<std::string> silent;
};

TEST(WorkdayRules, RulesMoveOrDropTheDaysOfEachMode) {
  ReminderRecord lunarNewYear =
      Rule(ReminderMode::Yearly, "2025-01-29 09:00:00", WorkdayRule::PreviousWorkday);
  lunarNewYear.nltx = 1;
  lunarNewYear.nlsj = QStringLiteral("2026-1-1-0");
  ReminderRecord weekdayFilter =
      Rule(ReminderMode::Daily, "2026-01-01 07:00:00", WorkdayRule::WorkdaysOnly);
  weekdayFilter.txgl = QStringLiteral("2");  // never on Mondays
  ReminderRecord hourly =
      Rule(ReminderMode::Loop, "2026-09-30 09:00:00", WorkdayRule::WorkdaysOnly);
  hourly.cfdw = LoopUnit::Hours;
  hourly.cfsj = 1;
  const std::vector<MovedCase> cases{
      {"monthly on the 1st, next working day",
       Rule(ReminderMode::Monthly, "2026-01-01 09:00:00", WorkdayRule::NextWorkday),
       {"2026-01-04", "2026-02-02", "2026-03-02", "2026-10-08", "2026-11-02"},
       {"2026-01-01", "2026-01-05", "2026-10-01", "2026-03-01"}},
      {"monthly on the 1st, previous working day",
       Rule(ReminderMode::Monthly, "2026-01-01 09:00:00", WorkdayRule::PreviousWorkday),
       {"2026-01-30", "2026-02-28", "2026-09-30", "2026-04-01"},
       {"2026-02-01", "2026-02-27", "2026-03-01", "2026-10-01"}},
      {"daily, skip days off",
       Rule(ReminderMode::Daily, "2026-01-01 08:00:00", WorkdayRule::SkipDaysOff),
       {"2026-03-07", "2026-03-08", "2026-02-14", "2026-02-24"},
       {"2026-02-17", "2026-10-01", "2026-01-01"}},
      {"lunar new year, previous working day",
       lunarNewYear,
       {"2026-02-14"},
       {"2026-02-17", "2026-02-13", "2026-02-16"}},
      // Two Sundays of the Spring Festival holiday move to the same Tuesday: it fires once.
      {"weekly on Sunday, next working day",
       Rule(ReminderMode::Weekly, "2026-02-01 10:00:00", WorkdayRule::NextWorkday),
       {"2026-02-02", "2026-02-24", "2026-03-02"},
       {"2026-02-15", "2026-02-22", "2026-02-16", "2026-02-23"}},
      {"yearly on 1 October, skip days off",
       Rule(ReminderMode::Yearly, "2025-10-01 09:00:00", WorkdayRule::SkipDaysOff),
       {},
       {"2026-10-01", "2026-10-08"}},
      {"working days only over a weekday filter",
       weekdayFilter,
       {"2026-05-09", "2026-05-06"},
       {"2026-05-11", "2026-05-10", "2026-05-04"}},
      {"every hour on working days",
       hourly,
       {"2026-09-30", "2026-10-09", "2026-10-10"},
       {"2026-10-01", "2026-10-07", "2026-10-11"}},
  };
  for (const MovedCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<std::string> fired =
        FiringDays(c.record, "2026-01-01 00:00:00", "2026-12-31 23:59:59");
    for (const std::string &day : c.fires) EXPECT_TRUE(fired.contains(day)) << day;
    for (const std::string &day : c.silent) EXPECT_FALSE(fired.contains(day)) << day;
    // A loop is listed from its first day on; it fires only from its own moment.
    const std::string first = c.record.txfs == ReminderMode::Loop
                                  ? std::max(DayText(c.record.ksdate), std::string("2026-01-01"))
                                  : std::string("2026-01-01");
    EXPECT_EQ(ListedDays(c.record, (first + " 00:00:00").c_str(), "2026-12-31 00:00:00"), fired);
  }
}

TEST(WorkdayRules, AMovedOccurrenceFiresOnceAtItsTimeWithItsRepeatsAndAdvance) {
  ReminderRecord weekly =
      Rule(ReminderMode::Weekly, "2026-02-01 10:00:00", WorkdayRule::NextWorkday);
  weekly.cfsj = 5;
  weekly.xhcs = 2;
  const std::vector<DateTime> fired = Firings(weekly, "2026-02-14 00:00:00", "2026-02-25 00:00:00");
  std::vector<std::string> texts;
  for (const DateTime moment : fired) texts.push_back(FormatDateTime(moment).toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"2026-02-24 10:00:00", "2026-02-24 10:05:00",
                                             "2026-02-24 10:10:00"}));

  // The advance of the first occurrence is taken from the moved moment; the occurrence itself
  // follows at its time, as it does without a rule.
  ReminderRecord first =
      Rule(ReminderMode::Monthly, "2026-10-01 09:00:00", WorkdayRule::NextWorkday);
  first.tqsj = 30;
  const std::vector<DateTime> early = Firings(first, "2026-09-30 00:00:00", "2026-10-09 00:00:00");
  ASSERT_EQ(early.size(), 2u);
  EXPECT_EQ(FormatDateTime(early[0]).toStdString(), "2026-10-08 08:30:00");
  EXPECT_EQ(FormatDateTime(early[1]).toStdString(), "2026-10-08 09:00:00");
}

TEST(WorkdayRules, ImportedYearsOverrideTheBuiltInTable) {
  // A made-up arrangement for 2026: 1 October a working day, 2 October a day off.
  const auto parsed = ParseHolidayTsv("date\tkind\tname\n2026-10-01\t班\t试\n2026-10-02\t休\t试\n");
  ASSERT_TRUE(std::holds_alternative<HolidayTable>(parsed));
  const WorkCalendar imported(std::get<HolidayTable>(parsed));
  const ReminderRecord daily =
      Rule(ReminderMode::Daily, "2026-01-01 08:30:00", WorkdayRule::WorkdaysOnly);
  std::set<std::string> days;
  for (const DateTime moment :
       Firings(daily, "2026-09-28 00:00:00", "2026-10-06 00:00:00", imported)) {
    days.insert(DayText(moment));
  }
  // The built-in 2026 rows are gone: 5 October is a plain Monday again.
  EXPECT_EQ(days, (std::set<std::string>{"2026-09-28", "2026-09-29", "2026-09-30", "2026-10-01",
                                         "2026-10-05"}));
}

class WorkdayTickTest : public test::TickFixture {};

TEST_F(WorkdayTickTest, TheCatchUpOfASleepingComputerHonoursTheRules) {
  ReminderRecord withRule =
      Rule(ReminderMode::Daily, "2026-09-01 08:30:00", WorkdayRule::WorkdaysOnly);
  ReminderRecord plainDaily = Rule(ReminderMode::Daily, "2026-09-01 08:45:00", WorkdayRule::None);
  withRule.id = plainDaily.id = 0;
  const int id = Add(withRule);
  const int plain = Add(plainDaily);
  test::RecordingPopupControl popup;
  clock_.Set(At("2026-09-30 09:00:00"));
  ReminderTick tick(Wiring(popup));
  tick.Run();
  entries_.Clear();
  // Asleep through the holiday's first week: only the reminder without a rule was due.
  clock_.Set(At("2026-10-07 23:00:00"));
  tick.Run();
  ASSERT_EQ(entries_.Count(), 1);
  EXPECT_EQ(entries_.At(0).record.id, plain);
  // Asleep again until after the first working day's moment: the rule's reminder is due.
  entries_.Clear();
  clock_.Set(At("2026-10-08 09:00:00"));
  tick.Run();
  ASSERT_EQ(entries_.Count(), 2);
  EXPECT_EQ(entries_.At(0).record.id, id);
  EXPECT_EQ(entries_.At(0).firedAt.TotalSeconds(), At("2026-10-08 08:30:00").TotalSeconds());
}

// Reminders whose listed days are exactly their firing days: repeating modes with random rules,
// weekday filters and lunar dates, loops by whole days or more, no advance, pause or repeats.
std::vector<ReminderRecord> RandomRuleReminders(std::mt19937 &random, int count) {
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const LoopUnit units[] = {LoopUnit::Days, LoopUnit::Weeks, LoopUnit::Months, LoopUnit::Years};
  std::vector<ReminderRecord> records;
  while (static_cast<int>(records.size()) < count) {
    const auto mode = static_cast<ReminderMode>(pick(1, 5));
    ReminderRecord r =
        test::Reminder(mode, "2025-01-01 00:00:00", QStringLiteral("r%1").arg(records.size() + 1));
    r.ksdate = At("2025-06-01 00:00:00").AddDays(pick(0, 210)).AddMinutes(pick(0, 24 * 60 - 1));
    r.jsdate = r.ksdate;
    r.txdate = r.ksdate;
    r.jjgz = WorkdayRuleOf(pick(0, kLastWorkdayRule));
    if (!WorkdayRuleFits(r.jjgz, mode)) continue;
    if ((mode == ReminderMode::Daily || mode == ReminderMode::Loop) && pick(0, 2) == 0) {
      r.txgl = QString::number(pick(1, 7));
    }
    if ((mode == ReminderMode::Monthly || mode == ReminderMode::Yearly) && pick(0, 2) == 0) {
      r.nltx = 1;
      r.nlsj = QStringLiteral("2025-%1-%2-0").arg(pick(1, 12)).arg(pick(1, 30));
    }
    if (mode == ReminderMode::Loop) {
      r.cfdw = units[pick(0, 3)];
      r.cfsj = pick(1, 3);
      r.cftx = kRepeatPending;
    }
    records.push_back(r);
  }
  return records;
}

// `on` (a look straight at the table), the calendar's count, the today window's list and `fire`
// (the replay of the periodic check) agree day by day over a year of random reminders with rules.
TEST_F(WorkdayTickTest, OnFireTheCalendarCountAndTheTodayListAgree) {
  std::mt19937 random(2026);
  for (ReminderRecord &r : RandomRuleReminders(random, 150)) {
    r.id = 0;
    ASSERT_TRUE(store_.Save(r)) << r.txnr.toStdString();
  }
  ASSERT_TRUE(store_.Load());
  std::map<std::string, std::set<int>> fired;
  ReplayTick(store_, clock_, At("2026-01-01 00:00:00"), At("2026-12-31 23:59:59"),
             [&](const Firing &f) { fired[DayText(f.moment)].insert(f.id); });
  int compared = 0;
  for (DateTime day = At("2026-01-01 00:00:00"); !IsLater(day, At("2026-12-31 00:00:00"));
       day = day.AddDays(1)) {
    std::set<int> on;
    ASSERT_TRUE(store_.ScanDate(day, [&](const ReminderRecord &r) { on.insert(r.id); }));
    std::set<int> today;
    for (const ReminderRecord &r : store_.RemindersOnDate(day)) today.insert(r.id);
    const std::string text = DayText(day);
    EXPECT_EQ(on, fired[text]) << text;
    EXPECT_EQ(today, on) << text;
    EXPECT_EQ(store_.CountOnDate(day), static_cast<int>(on.size())) << text;
    compared += static_cast<int>(on.size());
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace quellora
