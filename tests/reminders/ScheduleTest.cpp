/*
 * Tests reminder scheduling by stepping a ManualClock one second at a time through a DueScanner
 * and comparing the seconds at which records fire with expected "yyyy-mm-dd hh:mm:ss" strings.
 * Parameterized suites cover Gregorian, lunar and loop records, and DayRules checks FallsOnDate
 * for single days. Records go through TimingOf before a check and back through ApplyTiming
 * afterwards, so tests can inspect the state firing left behind. Randomized tests compare
 * DueScanner::DueNow with DueScanner::DueNowPlain, and WakeQueue with a std::multimap, while the
 * clock skips, stands still or goes back. A final test checks that RemindersOnDate lists a lunar
 * record on exactly the days it fires at 08:00.
 */
#include "RandomReminders.h"
#include "TestCalendars.h"
#include "TestDates.h"
#include "common/Clock.h"
#include "lunar/LunarCalendar.h"
#include "reminders/Schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quellora {
namespace {

using test::At;

// Converts the QString from FormatDateTime to std::string so gtest can compare the results with
// the expected strings and print them.
std::string Text(DateTime value) { return FormatDateTime(value).toStdString(); }

// A single LunarCalendar is built on the first call and reused by every test and case builder.
const LunarCalendar &Calendar() {
  static const LunarCalendar calendar;
  return calendar;
}

// Builds a record with id 1 whose ksdate, jsdate and txdate all hold the same moment. Cases
// without a date range keep jsdate equal to ksdate, and the range cases move jsdate afterwards
// with With.
ReminderRecord Make(ReminderMode mode, const char *moment) {
  ReminderRecord r;
  r.id = 1;
  r.txfs = mode;
  r.ksdate = At(moment);
  r.jsdate = r.ksdate;
  r.txdate = r.ksdate;
  if (mode == ReminderMode::Loop) r.cftx = 1;  // a loaded loop runs from its own moment
  return r;
}

// Drives the periodic check with a clock stepped one second at a time and answers the seconds at
// which a record fired, as "yyyy-mm-dd hh:mm:ss".
// The records end in the state the check moved them to.
std::vector<std::string> Firings(std::vector<ReminderRecord> &records, const char *from,
                                 const char *to) {
  // One scanner serves the whole run, so any state it keeps between calls carries from one second
  // to the next, as it would in a live tick.
  ManualClock clock(At(from));
  DueScanner scanner(CalendarsOf(Calendar()));
  std::vector<ReminderTiming> timings;
  for (const ReminderRecord &r : records) timings.push_back(TimingOf(r));
  std::vector<std::string> fired;
  const DateTime end = At(to);
  // The end second is checked too, because the loop stops only once the clock is later than it.
  // For example, 07:59:00 to 08:01:00 checks 121 seconds.
  while (!IsLater(clock.Now(), end)) {
    // DueNow answers indices into timings and may update those timings, so the id is read from
    // timings rather than from records. The " #id" suffix appears only when several records run at
    // once.
    for (const std::uint32_t due : scanner.DueNow(timings, clock.Now())) {
      fired.push_back(Text(clock.Now()) +
                      (records.size() > 1 ? " #" + std::to_string(timings[due].id) : ""));
    }
    clock.AdvanceSeconds(1);
  }
  // Writes the checked state back so callers can read fields such as cftx and firings after the
  // run.
  for (std::size_t i = 0; i < records.size(); ++i) ApplyTiming(timings[i], records[i]);
  return fired;
}

// Takes the record by value, so the caller's copy never sees the state written back.
std::vector<std::string> Firings(ReminderRecord record, const char *from, const char *to) {
  std::vector<ReminderRecord> records{record};
  return Firings(records, from, to);
}

using Strings = std::vector<std::string>;

// make is a factory, so each run starts from a fresh record. from and to are raw pointers and must
// outlive the test run, which is why the lunar cases keep their strings in static storage.
struct Case {
  const char *name;
  std::function<ReminderRecord()> make;
  const char *from;
  const char *to;
  Strings expected;
};

// Works on a copy and returns it, so a case can adjust a few fields inline without naming a
// variable.
ReminderRecord With(ReminderRecord r, const std::function<void(ReminderRecord &)> &change) {
  change(r);
  return r;
}

// The Gregorian date of a lunar day, for lunar cases that must not hard-code the tables.
std::string SolarOf(int year, int month, int day, bool leap, const char *time) {
  // When ToSolar finds no such lunar day, the returned text matches no fired second, so any case
  // built on it fails visibly instead of passing by accident.
  const auto solar = Calendar().ToSolar(LunarDate{year, month, day, leap});
  if (!solar) return "no such day";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %s", solar->year, solar->month, solar->day,
                time);
  return buffer;
}

// A lunar month of 2026 with 29 days.
int ShortLunarMonth2026() {
  // Tries only non-leap months 1 to 12 and returns the first with 29 days, or 0 if none has.
  for (int m = 1; m <= 12; ++m) {
    if (Calendar().MonthDays(2026, m, false) == 29) return m;
  }
  return 0;
}

class ScheduleRules : public ::testing::TestWithParam<Case> {};

// The whole vector is compared, so a missing firing, an extra one or a wrong order all fail, and
// the case name is printed with the failure.
TEST_P(ScheduleRules, FiresExactlyAtTheExpectedSeconds) {
  const Case &c = GetParam();
  EXPECT_EQ(Firings(c.make(), c.from, c.to), c.expected) << c.name;
}

std::vector<Case> GregorianCases() {
  return {
      {"once fires only in its own second",
       [] { return Make(ReminderMode::Once, "2026-03-02 08:00:00"); },
       "2026-03-02 07:59:00",
       "2026-03-02 08:01:00",
       {"2026-03-02 08:00:00"}},
      {"once within a date range fires at its moment",
       [] {
         // jsdate differs from ksdate here, yet a once record still fires only at its own moment.
         return With(Make(ReminderMode::Once, "2026-03-02 08:00:00"),
                     [](ReminderRecord &r) { r.jsdate = At("2026-03-05 08:00:00"); });
       },
       "2026-03-02 07:59:00",
       "2026-03-02 08:01:00",
       {"2026-03-02 08:00:00"}},
      {"once repeating every 5 minutes twice fires three times",
       [] {
         // xhcs counts repeats after the first firing: 08:00, then two more every cfsj=5 minutes
         // at 08:05 and 08:10, for three firings in all.
         return With(Make(ReminderMode::Once, "2026-03-02 08:00:00"), [](ReminderRecord &r) {
           r.cfsj = 5;
           r.xhcs = 2;
         });
       },
       "2026-03-02 07:59:00",
       "2026-03-02 08:30:00",
       {"2026-03-02 08:00:00", "2026-03-02 08:05:00", "2026-03-02 08:10:00"}},
      {"daily repeating every 5 minutes twice does so on every day",
       [] {
         // The repeat count restarts each day, giving three firings per day across three days,
         // nine in total.
         return With(Make(ReminderMode::Daily, "2026-03-02 08:00:00"), [](ReminderRecord &r) {
           r.cfsj = 5;
           r.xhcs = 2;
         });
       },
       "2026-03-02 07:59:00",
       "2026-03-04 08:30:00",
       {"2026-03-02 08:00:00", "2026-03-02 08:05:00", "2026-03-02 08:10:00", "2026-03-03 08:00:00",
        "2026-03-03 08:05:00", "2026-03-03 08:10:00", "2026-03-04 08:00:00", "2026-03-04 08:05:00",
        "2026-03-04 08:10:00"}},
      {"once with an advance counts its repeats afresh at its own moment",
       [] {
         // The advance firing at 09:30 (tqsj=30 before 10:00) gets its own three repeats at 09:35,
         // 09:40 and 09:45. The count then starts afresh at 10:00 with 10:05, 10:10 and 10:15,
         // making eight firings.
         return With(Make(ReminderMode::Once, "2026-03-02 10:00:00"), [](ReminderRecord &r) {
           r.tqsj = 30;
           r.cfsj = 5;
           r.xhcs = 3;
         });
       },
       "2026-03-02 09:00:00",
       "2026-03-02 11:00:00",
       {"2026-03-02 09:30:00", "2026-03-02 09:35:00", "2026-03-02 09:40:00", "2026-03-02 09:45:00",
        "2026-03-02 10:00:00", "2026-03-02 10:05:00", "2026-03-02 10:10:00",
        "2026-03-02 10:15:00"}},
      {"daily with an advance counts its repeats afresh at its own moment",
       [] {
         // On the first day the advance at 09:30 and the moment at 10:00 each get one repeat. On
         // the next day only 10:00 and 10:05 fire, because the advance is not repeated.
         return With(Make(ReminderMode::Daily, "2026-03-02 10:00:00"), [](ReminderRecord &r) {
           r.tqsj = 30;
           r.cfsj = 5;
           r.xhcs = 1;
         });
       },
       "2026-03-02 09:00:00",
       "2026-03-03 11:00:00",
       {"2026-03-02 09:30:00", "2026-03-02 09:35:00", "2026-03-02 10:00:00", "2026-03-02 10:05:00",
        "2026-03-03 10:00:00", "2026-03-03 10:05:00"}},
      {"once repeating without a count goes on",
       [] {
         // cfsj without xhcs keeps repeating every 5 minutes until the window ends at 08:16.
         return With(Make(ReminderMode::Once, "2026-03-02 08:00:00"),
                     [](ReminderRecord &r) { r.cfsj = 5; });
       },
       "2026-03-02 07:59:00",
       "2026-03-02 08:16:00",
       {"2026-03-02 08:00:00", "2026-03-02 08:05:00", "2026-03-02 08:10:00",
        "2026-03-02 08:15:00"}},
      {"daily with an advance fires early once, then only at its time",
       [] {
         // tqsj=10 gives one early firing at 07:50 on the first day only. On later days the record
         // fires only at 08:00.
         return With(Make(ReminderMode::Daily, "2026-03-02 08:00:00"),
                     [](ReminderRecord &r) { r.tqsj = 10; });
       },
       "2026-03-02 07:00:00",
       "2026-03-03 09:00:00",
       {"2026-03-02 07:50:00", "2026-03-02 08:00:00", "2026-03-03 08:00:00"}},
      {"once with an advance fires at both moments",
       [] {
         // A one-minute advance fires at 07:59, and the moment itself still fires at 08:00.
         return With(Make(ReminderMode::Once, "2026-03-02 08:00:00"),
                     [](ReminderRecord &r) { r.tqsj = 1; });
       },
       "2026-03-02 07:58:00",
       "2026-03-02 08:01:00",
       {"2026-03-02 07:59:00", "2026-03-02 08:00:00"}},
      {"daily skips the weekdays of its filter",  // 2026-03-01 is a Sunday
       [] {
         // The window holds 08:00 on Saturday 02-28, Sunday 03-01 and Monday 03-02. Only the
         // Monday firing is expected, so this filter text skips the other two days.
         return With(Make(ReminderMode::Daily, "2026-02-01 08:00:00"),
                     [](ReminderRecord &r) { r.txgl = QStringLiteral("1-7"); });
       },
       "2026-02-28 00:00:00",
       "2026-03-03 00:00:00",
       {"2026-03-02 08:00:00"}},
      {"daily within a date range fires only inside it",
       [] {
         // The range ends at 03-03 08:00, which is still fired. 03-01 lies before ksdate and 03-04
         // after jsdate, so neither fires.
         return With(Make(ReminderMode::Daily, "2026-03-02 08:00:00"),
                     [](ReminderRecord &r) { r.jsdate = At("2026-03-03 08:00:00"); });
       },
       "2026-03-01 00:00:00",
       "2026-03-04 23:00:00",
       {"2026-03-02 08:00:00", "2026-03-03 08:00:00"}},
      {"weekly fires on the weekday of its moment",  // 2026-03-04 is a Wednesday
       [] { return Make(ReminderMode::Weekly, "2026-03-04 06:30:15"); },
       "2026-03-04 00:00:00",
       "2026-03-12 00:00:00",
       {"2026-03-04 06:30:15", "2026-03-11 06:30:15"}},
      {"weekly within a date range stops after it",
       [] {
         // The range ends 03-08, so the next Wednesday, 03-11, is suppressed.
         return With(Make(ReminderMode::Weekly, "2026-03-04 06:30:15"),
                     [](ReminderRecord &r) { r.jsdate = At("2026-03-08 00:00:00"); });
       },
       "2026-03-04 00:00:00",
       "2026-03-12 00:00:00",
       {"2026-03-04 06:30:15"}},
      {"monthly on the 31st fires on the last day of a shorter month",
       [] { return Make(ReminderMode::Monthly, "2026-01-31 09:00:00"); },
       "2026-04-29 00:00:00",
       "2026-05-01 12:00:00",
       {"2026-04-30 09:00:00"}},
      {"monthly within a date range does not fire before it",
       [] {
         // ksdate is in May, so an April window gets nothing even though the 1st at 09:00 is
         // inside it.
         return With(Make(ReminderMode::Monthly, "2026-05-01 09:00:00"),
                     [](ReminderRecord &r) { r.jsdate = At("2026-09-01 09:00:00"); });
       },
       "2026-04-01 00:00:00",
       "2026-04-01 12:00:00",
       {}},
      {"yearly on 02-29 fires on 02-28 of a common year",
       [] { return Make(ReminderMode::Yearly, "2024-02-29 07:00:00"); },
       "2026-02-27 00:00:00",
       "2026-03-01 12:00:00",
       {"2026-02-28 07:00:00"}},
      {"yearly within a date range that has ended stays quiet",
       [] {
         return With(Make(ReminderMode::Yearly, "2024-02-29 07:00:00"),
                     [](ReminderRecord &r) { r.jsdate = At("2025-03-01 00:00:00"); });
       },
       "2026-02-27 00:00:00",
       "2026-03-01 12:00:00",
       {}},
      {"a paused reminder still delivers its pending repeat",
       [] {
         // The state set here has firings=1 and txdate at the pending 08:05. Despite txzt=1, only
         // 08:05 fires: 08:00 is not fired again, and with xhcs=1 no repeat follows 08:05.
         return With(Make(ReminderMode::Once, "2026-03-02 08:00:00"), [](ReminderRecord &r) {
           r.txzt = 1;
           r.cftx = 1;
           r.cfsj = 5;
           r.xhcs = 1;
           r.firings = 1;
           r.txdate = At("2026-03-02 08:05:00");
         });
       },
       "2026-03-02 07:59:00",
       "2026-03-02 08:20:00",
       {"2026-03-02 08:05:00"}},
      {"a paused reminder without a pending repeat is silent",
       [] {
         // With no pending repeat, txzt=1 silences even the daily moment itself.
         return With(Make(ReminderMode::Daily, "2026-03-02 08:00:00"),
                     [](ReminderRecord &r) { r.txzt = 1; });
       },
       "2026-03-02 07:59:00",
       "2026-03-02 08:01:00",
       {}},
      {"a row set aside is silent",
       [] {
         // bytx=1 alone silences a once record at its own moment.
         return With(Make(ReminderMode::Once, "2026-03-02 08:00:00"),
                     [](ReminderRecord &r) { r.bytx = 1; });
       },
       "2026-03-02 07:59:00",
       "2026-03-02 08:01:00",
       {}},
  };
}
// Registers every Gregorian case under the shared FiresExactlyAtTheExpectedSeconds test.
INSTANTIATE_TEST_SUITE_P(Gregorian, ScheduleRules, ::testing::ValuesIn(GregorianCases()));

std::vector<Case> LunarCases() {
  const int shortMonth = ShortLunarMonth2026();
  // The solar dates come from the calendar itself, so the cases follow its tables.
  const std::string day29 = SolarOf(2026, shortMonth, 29, false, "10:00:00");
  const std::string midAutumn = SolarOf(2026, 8, 15, false, "20:00:00");
  // Case holds const char* pointers, so the strings live in a static vector. Index 0 is the
  // expected second and indices 1 and 2 bound that day; indices 3 to 5 do the same for the
  // mid-autumn date.
  static std::vector<std::string> keep;
  keep = {day29,     day29.substr(0, 10) + " 00:00:00",     day29.substr(0, 10) + " 23:59:59",
          midAutumn, midAutumn.substr(0, 10) + " 00:00:00", midAutumn.substr(0, 10) + " 23:59:59"};
  // Marks a record as lunar (nltx=1) and stores its four-part dash-separated lunar text in nlsj.
  const auto lunar = [](ReminderMode mode, const char *moment, const QString &nlsj) {
    return With(Make(mode, moment), [nlsj](ReminderRecord &r) {
      r.nltx = 1;
      r.nlsj = nlsj;
    });
  };
  return {
      {"lunar monthly on day 30 fires on day 29 of a short month",
       [=] {
         // Lunar day 30 falls on day 29 of the short month, at the 10:00:00 time of ksdate. The
         // window spans that whole solar day.
         return lunar(ReminderMode::Monthly, "2025-01-01 10:00:00", QStringLiteral("2025-1-30-0"));
       },
       keep[1].c_str(),
       keep[2].c_str(),
       {keep[0]}},
      {"lunar monthly within a date range that has ended stays quiet",
       [=] {
         // The same record with jsdate ended in 2025 no longer fires in 2026.
         return With(
             lunar(ReminderMode::Monthly, "2025-01-01 10:00:00", QStringLiteral("2025-1-30-0")),
             [](ReminderRecord &r) { r.jsdate = At("2025-06-01 00:00:00"); });
       },
       keep[1].c_str(),
       keep[2].c_str(),
       {}},
      {"lunar yearly fires on its lunar month and day",
       [=] {
         // Fires on the solar date of lunar 8-15 in 2026, at 20:00:00, the time of day of ksdate.
         return lunar(ReminderMode::Yearly, "2025-10-06 20:00:00", QStringLiteral("2025-8-15-0"));
       },
       keep[4].c_str(),
       keep[5].c_str(),
       {keep[3]}},
      {"lunar yearly for another lunar month stays quiet",
       [=] {
         // Month 7 does not match the lunar month-8 day searched, so the whole day stays quiet.
         return lunar(ReminderMode::Yearly, "2025-10-06 20:00:00", QStringLiteral("2025-7-15-0"));
       },
       keep[4].c_str(),
       keep[5].c_str(),
       {}},
      {"lunar date that does not split into four parts never fires",
       [=] {
         // A text of only three parts is rejected rather than read with a default fourth part.
         return lunar(ReminderMode::Yearly, "2025-10-06 20:00:00", QStringLiteral("2025-8-15"));
       },
       keep[4].c_str(),
       keep[5].c_str(),
       {}},
  };
}
INSTANTIATE_TEST_SUITE_P(Lunar, ScheduleRules, ::testing::ValuesIn(LunarCases()));

// Make has already set cftx=1 for Loop, so these records run unless a case changes that. cfdw
// picks the unit and cfsj the interval.
ReminderRecord Loop(const char *base, LoopUnit unit, int interval) {
  return With(Make(ReminderMode::Loop, base), [=](ReminderRecord &r) {
    r.cfdw = unit;
    r.cfsj = interval;
  });
}

std::vector<Case> LoopCases() {
  // Worked rhythms: minutes from 23:50 every 7 cross midnight to 00:04 and 00:11. FreshMinutes
  // keeps the seconds of its base, for example 23:50:30 to 23:57:30. Hours every 5 from 09:10:20
  // reach 00:10:20 the next day. Months and years clamp the 31st to 04-30 and 02-29 to 02-28.
  return {
      {"minutes every 15 from 09:00",
       [] { return Loop("2026-03-02 09:00:00", LoopUnit::Minutes, 15); },
       "2026-03-02 08:59:00",
       "2026-03-02 09:46:00",
       {"2026-03-02 09:00:00", "2026-03-02 09:15:00", "2026-03-02 09:30:00",
        "2026-03-02 09:45:00"}},
      {"a limit of 3 fires 4 times",
       [] {
         // A limit of 3 gives the first firing plus three repeats, so 10:00 and later stay quiet.
         return With(Loop("2026-03-02 09:00:00", LoopUnit::Minutes, 15),
                     [](ReminderRecord &r) { r.xhcs = 3; });
       },
       "2026-03-02 08:59:00",
       "2026-03-02 11:00:00",
       {"2026-03-02 09:00:00", "2026-03-02 09:15:00", "2026-03-02 09:30:00",
        "2026-03-02 09:45:00"}},
      {"the largest limit a count can hold still fires",
       [] {
         // xhcs at INT_MAX must not overflow when the count is compared, so the loop keeps firing
         // at 09:00 and 09:15.
         return With(Loop("2026-03-02 09:00:00", LoopUnit::Minutes, 15),
                     [](ReminderRecord &r) { r.xhcs = std::numeric_limits<int>::max(); });
       },
       "2026-03-02 08:59:00",
       "2026-03-02 09:20:00",
       {"2026-03-02 09:00:00", "2026-03-02 09:15:00"}},
      {"day cycle counts the lowest interval a field can hold without overflow",  // ≡ 2 mod 10
       [] {
         // INT_MIN is -2147483648, which reduces to a non-negative residue of 2 modulo 10. That
         // matches the single firing on March 2.
         return Loop("2026-03-02 07:00:00", LoopUnit::DayCycle, std::numeric_limits<int>::min());
       },
       "2026-03-02 06:59:00",
       "2026-03-02 07:01:00",
       {"2026-03-02 07:00:00"}},
      {"minutes keep their rhythm across midnight",
       [] { return Loop("2026-03-02 23:50:00", LoopUnit::Minutes, 7); },
       "2026-03-02 23:49:00",
       "2026-03-03 00:12:00",
       {"2026-03-02 23:50:00", "2026-03-02 23:57:00", "2026-03-03 00:04:00",
        "2026-03-03 00:11:00"}},
      {"fresh minutes keep their rhythm across midnight",
       [] { return Loop("2026-03-02 23:50:30", LoopUnit::FreshMinutes, 7); },
       "2026-03-02 23:49:00",
       "2026-03-03 00:12:00",
       {"2026-03-02 23:50:30", "2026-03-02 23:57:30", "2026-03-03 00:04:30",
        "2026-03-03 00:11:30"}},
      {"hours every 5",
       [] { return Loop("2026-03-02 09:10:20", LoopUnit::Hours, 5); },
       "2026-03-02 09:00:00",
       "2026-03-03 01:00:00",
       {"2026-03-02 09:10:20", "2026-03-02 14:10:20", "2026-03-02 19:10:20",
        "2026-03-03 00:10:20"}},
      {"days every 2",
       [] { return Loop("2026-03-02 06:00:00", LoopUnit::Days, 2); },
       "2026-03-02 00:00:00",
       "2026-03-07 00:00:00",
       {"2026-03-02 06:00:00", "2026-03-04 06:00:00", "2026-03-06 06:00:00"}},
      {"weeks every 1",
       [] { return Loop("2026-03-02 06:00:00", LoopUnit::Weeks, 1); },
       "2026-03-02 00:00:00",
       "2026-03-17 00:00:00",
       {"2026-03-02 06:00:00", "2026-03-09 06:00:00", "2026-03-16 06:00:00"}},
      {"months from the 31st land on the last day of a shorter month",
       [] { return Loop("2026-03-31 06:00:00", LoopUnit::Months, 1); },
       "2026-04-29 00:00:00",
       "2026-05-01 00:00:00",
       {"2026-04-30 06:00:00"}},
      {"years from 02-29 land on 02-28",
       [] { return Loop("2024-02-29 06:00:00", LoopUnit::Years, 1); },
       "2025-02-27 00:00:00",
       "2025-03-01 00:00:00",
       {"2025-02-28 06:00:00"}},
      {"day cycle 5 fires on the 5th, 15th and 25th",
       [] { return Loop("2026-03-01 07:00:00", LoopUnit::DayCycle, 5); },
       "2026-03-04 00:00:00",
       "2026-03-26 00:00:00",
       {"2026-03-05 07:00:00", "2026-03-15 07:00:00", "2026-03-25 07:00:00"}},
      {"a loop skips the weekdays of its filter",  // 2026-03-03 is a Tuesday
       [] {
         // Daily loop: the Tuesday 03-03 firing is dropped by the filter "3", while Monday and
         // Wednesday fire.
         return With(Loop("2026-03-02 06:00:00", LoopUnit::Days, 1),
                     [](ReminderRecord &r) { r.txgl = QStringLiteral("3"); });
       },
       "2026-03-02 00:00:00",
       "2026-03-05 00:00:00",
       {"2026-03-02 06:00:00", "2026-03-04 06:00:00"}},
      {"a loop within a date range stops after it",
       [] {
         // jsdate 09:25 cuts the loop after 09:20, so 09:30 and later never fire.
         return With(Loop("2026-03-02 09:00:00", LoopUnit::Minutes, 10),
                     [](ReminderRecord &r) { r.jsdate = At("2026-03-02 09:25:00"); });
       },
       "2026-03-02 08:59:00",
       "2026-03-02 10:00:00",
       {"2026-03-02 09:00:00", "2026-03-02 09:10:00", "2026-03-02 09:20:00"}},
      {"a paused loop never fires",
       [] {
         // Unlike the once record with a pending repeat, a loop with txzt=1 fires nothing at all.
         return With(Loop("2026-03-02 09:00:00", LoopUnit::Minutes, 1),
                     [](ReminderRecord &r) { r.txzt = 1; });
       },
       "2026-03-02 08:59:00",
       "2026-03-02 09:10:00",
       {}},
      {"a loop that does not run never fires",
       [] {
         // Overrides the cftx=1 that Make gives every loop.
         return With(Loop("2026-03-02 09:00:00", LoopUnit::Minutes, 1),
                     [](ReminderRecord &r) { r.cftx = 0; });
       },
       "2026-03-02 08:59:00",
       "2026-03-02 09:10:00",
       {}},
      {"a loop without an interval never fires",
       [] { return Loop("2026-03-02 09:00:00", LoopUnit::Minutes, 0); },
       "2026-03-02 08:59:00",
       "2026-03-02 09:10:00",
       {}},
  };
}
INSTANTIATE_TEST_SUITE_P(Loops, ScheduleRules, ::testing::ValuesIn(LoopCases()));

// Once at 08:00 with cfsj 5 and xhcs 2 fires at 08:00, 08:05 and 08:10. After the last repeat,
// cftx drops to 0 and firings holds 3.
TEST(Schedule, RepeatBookkeepingEndsThePendingRepeatAfterTheCount) {
  std::vector<ReminderRecord> records{
      With(Make(ReminderMode::Once, "2026-03-02 08:00:00"), [](ReminderRecord &r) {
        r.cfsj = 5;
        r.xhcs = 2;
      })};
  Firings(records, "2026-03-02 07:59:59", "2026-03-02 08:11:00");
  EXPECT_EQ(records[0].cftx, 0);
  EXPECT_EQ(records[0].firings, 3);
}

TEST(Schedule, ASavedFreshLoopDoesNotSilenceAnotherLoopInThatSecond) {
  // The saved record has a one-minute rhythm from 09:00, and the other record has a 60-minute
  // rhythm from 08:00, so both fall on 09:00.
  ReminderRecord saved = Loop("2026-03-02 09:00:00", LoopUnit::FreshMinutes, 1);
  saved.freshLoop = true;  // as after a save in this very second
  ReminderRecord other = Loop("2026-03-02 08:00:00", LoopUnit::FreshMinutes, 60);
  other.id = 2;
  std::vector<ReminderRecord> records{saved, other};
  // Only #2 fires at 09:00 because #1 carries freshLoop. #1 then fires at 09:01, so freshLoop
  // affects only its own record.
  EXPECT_EQ(Firings(records, "2026-03-02 09:00:00", "2026-03-02 09:01:00"),
            (Strings{"2026-03-02 09:00:00 #2", "2026-03-02 09:01:00 #1"}));
}

// Saved on a Saturday that its filter skips: the first second it is checked is Sunday midnight,
// which is on its rhythm and must fire.
TEST(Schedule, AFreshLoopFirstCheckedAfterItsSavingSecondKeepsItsRhythm) {
  ReminderRecord saved = Loop("2026-03-07 23:59:00", LoopUnit::FreshMinutes, 1);
  saved.txgl = QStringLiteral("7");
  saved.freshLoop = true;
  // 23:59 itself fires nothing, because freshLoop is set and the filter "7" skips that day. The
  // one-minute rhythm then resumes at 00:00 and 00:01.
  EXPECT_EQ(Firings(saved, "2026-03-07 23:59:00", "2026-03-08 00:01:00"),
            (Strings{"2026-03-08 00:00:00", "2026-03-08 00:01:00"}));
}

// Calls DueNow directly, with no ApplyTiming, to show that the vector passed in already holds the
// advanced state: cftx is 1 and txdate has moved one cfsj step to 08:05.
TEST(Schedule, DueRecordsCarryTheStateAfterTheCheck) {
  std::vector<ReminderTiming> records{TimingOf(With(Make(ReminderMode::Once, "2026-03-02 08:00:00"),
                                                    [](ReminderRecord &r) { r.cfsj = 5; }))};
  DueScanner scanner(CalendarsOf(Calendar()));
  const auto due = scanner.DueNow(records, At("2026-03-02 08:00:00"));
  ASSERT_EQ(due, std::vector<std::uint32_t>{0});
  EXPECT_EQ(records[0].cftx, 1);
  EXPECT_EQ(Text(records[0].txdate), "2026-03-02 08:05:00");
}

// The texts a rule reads are kept narrowed; every stored form must still judge as it reads.
TEST(Schedule, NarrowedLunarTextsJudgeAsTheyRead) {
  // The lunar date of 2026-03-18 anchors every text below, so no table values are written here.
  const auto lunar = Calendar().ToLunar(SolarDate{2026, 3, 18});
  ASSERT_TRUE(lunar.has_value());
  const int monthDays = Calendar().MonthDays(lunar->year, lunar->month, lunar->leap);
  // Inside this test the local struct Text hides the Text formatting function.
  struct Text {
    QString nlsj;
    bool falls;
  } cases[] = {
      {QStringLiteral("2026-%1-%2-0").arg(lunar->month).arg(lunar->day), true},
      {QStringLiteral("2026-%1-%2-0").arg(lunar->month + 12).arg(lunar->day), false},
      {QStringLiteral("2026-%1-%2-2").arg(lunar->month).arg(lunar->day), false},
      {QStringLiteral("2026-%1-%2-257").arg(lunar->month).arg(lunar->day), false},
      {QStringLiteral("2026-%1-0-0").arg(lunar->month), false},
  };
  for (const Text &c : cases) {
    ReminderRecord r = Make(ReminderMode::Yearly, "2020-01-01 08:00:00");
    r.nltx = 1;
    r.nlsj = c.nlsj;
    EXPECT_EQ(FallsOnDate(TimingOf(r), At("2026-03-18 00:00:00"), CalendarsOf(Calendar())), c.falls)
        << c.nlsj.toStdString();
  }
  // A day past any month's length stands for the month's last day, however large.
  const auto solar =
      Calendar().ToSolar(LunarDate{lunar->year, lunar->month, monthDays, lunar->leap});
  ASSERT_TRUE(solar.has_value());
  const std::string lastDay = QStringLiteral("%1-%2-%3 00:00:00")
                                  .arg(solar->year)
                                  .arg(solar->month, 2, 10, QLatin1Char('0'))
                                  .arg(solar->day, 2, 10, QLatin1Char('0'))
                                  .toStdString();
  // Every day from the month's length up to 100000 must land on that last day, so large days are
  // clamped rather than overflowing or wrapping.
  for (const int day : {monthDays, 31, 99, 100000}) {
    ReminderRecord r = Make(ReminderMode::Monthly, "2020-01-01 08:00:00");
    r.nltx = 1;
    // The fourth part is built from the leap flag of the lunar date.
    r.nlsj = QStringLiteral("2026-1-%1-%2").arg(day).arg(lunar->leap ? 1 : 0);
    EXPECT_TRUE(FallsOnDate(TimingOf(r), At(lastDay.c_str()), CalendarsOf(Calendar()))) << day;
  }
}

// Compares only the seven fields listed here. txdate is compared through its raw Value().
bool SameState(const ReminderTiming &a, const ReminderTiming &b) {
  return a.id == b.id && a.cftx == b.cftx && a.txdate.Value() == b.txdate.Value() &&
         a.firings == b.firings && a.tqsj == b.tqsj && a.freshLoop == b.freshLoop &&
         a.txzt == b.txzt;
}

// The queue must answer exactly what checking every record every second answers, also when the
// clock skips, stands still or goes back and when records change between checks.
TEST(Schedule, QueueAgreesWithCheckingEveryRecord) {
  // A fixed seed makes any failure reproducible.
  std::mt19937 random(20260302);
  const DateTime start = At("2026-03-02 00:00:00");
  std::vector<ReminderTiming> plain;
  for (const ReminderRecord &r : test::RandomRecords(random, 150, start, Calendar()))
    plain.push_back(TimingOf(r));
  // A file written elsewhere may hold moments between whole seconds, a little before or after
  // the second they round to: the queue must still wake on every second that fires.
  for (std::size_t i = 0; i < plain.size(); i += 3) {
    const double offsets[] = {0.3, -0.3, 0.49, -0.49};
    const auto nudge = [&](DateTime &d) {
      d = DateTime(d.Value() + offsets[random() % 4] / 86400);
    };
    ReminderTiming &r = plain[i];
    // The range is read before any nudge. A record without a range gets jsdate copied from its
    // nudged ksdate rather than nudged on its own, so the two stay equal.
    const bool range = r.HasDateRange();
    nudge(r.ksdate);
    if (range)
      nudge(r.jsdate);
    else
      r.jsdate = r.ksdate;
    nudge(r.txdate);
  }
  // plain is judged by DueNowPlain and fast by the scanner. Both start as identical copies and
  // receive every later change together.
  std::vector<ReminderTiming> fast = plain;
  DueScanner scanner(CalendarsOf(Calendar()));
  // Starting 600 s early lets the run pass through moments just before the records' start.
  DateTime now = start.AddSeconds(-600);
  int fired = 0;
  for (int step = 0; step < 40000; ++step) {
    const int jump = std::uniform_int_distribution<int>(0, 999)(random);
    // Draws 0 to 979 step +1 s, 980 to 989 step +37 s, 990 to 994 stand still, and 995 to 999 step
    // back 5 s. The two draws below therefore also step back.
    now = now.AddSeconds(jump < 980 ? 1 : jump < 990 ? 37 : jump < 995 ? 0 : -5);
    // Toggles txzt on one record in both lists and sets a pending repeat two minutes ahead.
    // Invalidate then tells the scanner, which keeps its own state between calls, that this index
    // changed.
    if (jump == 999) {
      const std::size_t index = static_cast<std::size_t>(random() % plain.size());
      for (auto *list : {&plain, &fast}) {
        ReminderTiming &r = (*list)[index];
        r.txzt = r.txzt == 1 ? 0 : 1;
        r.cftx = 1;
        r.txdate = now.AddMinutes(2);
      }
      scanner.Invalidate(index);
    } else if (jump == 998) {
      ReminderTiming added = TimingOf(test::RandomRecords(random, 1, now, Calendar())[0]);
      added.id = static_cast<int>(plain.size()) + 1;
      plain.push_back(added);
      fast.push_back(added);
      scanner.Appended(fast.size() - 1);
    }
    // Both the due indices and the state of each due record must agree at every step; after the
    // loop, every record's state is compared.
    const auto expected = DueScanner::DueNowPlain(plain, now, CalendarsOf(Calendar()));
    const auto actual = scanner.DueNow(fast, now);
    ASSERT_EQ(expected, actual) << Text(now);
    for (const std::uint32_t i : expected) {
      ASSERT_TRUE(SameState(plain[i], fast[i])) << Text(now) << " id " << plain[i].id;
    }
    fired += static_cast<int>(actual.size());
  }
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_TRUE(SameState(plain[i], fast[i])) << "id " << plain[i].id;
  }
  // More than 100 firings shows the random records actually reached the rules.
  EXPECT_GT(fired, 100);  // the span really exercised the rules
}

// The wake queue against a plain ordered list: wakes near and far (beyond its window of the
// coming hours), taken second by second and in jumps longer than the window, and emptied.
TEST(WakeQueue, TakesEveryWakeOnceAndNoneEarly) {
  std::mt19937 random(20261213);
  // Draws uniformly from lo to hi inclusive.
  const auto pick = [&](qint64 lo, qint64 hi) {
    return std::uniform_int_distribution<qint64>(lo, hi)(random);
  };
  const qint64 start = At("2026-03-02 00:00:00").TotalSeconds();
  WakeQueue queue;
  queue.Reset(start);
  std::multimap<qint64, std::uint32_t> plain;
  qint64 reached = start;
  std::uint32_t next = 0;
  std::size_t taken = 0;
  std::vector<WakeQueue::Entry> out;
  for (int step = 0; step < 20000; ++step) {
    // Pushes 0 to 3 wakes per step. About 70% fall within the coming hour and the rest up to four
    // days ahead, beyond the queue's window.
    for (int k = pick(0, 3); k > 0; --k) {
      const qint64 ahead = pick(0, 9) < 7 ? pick(0, 3600) : pick(0, 4 * 86400);
      queue.Push(WakeQueue::Entry{reached + ahead, next, 0});
      plain.emplace(reached + ahead, next++);
    }
    // FirstWake must equal the smallest pending second, or kNeverWake once nothing is left.
    const qint64 first = plain.empty() ? kNeverWake : plain.begin()->first;
    ASSERT_EQ(queue.FirstWake(), first);
    // Every 5000th step empties both structures at reached and skips the take, testing Reset on a
    // queue that holds entries.
    if (step % 5000 == 4999) {
      queue.Reset(reached);
      plain.clear();
      continue;
    }
    // Mostly second by second, often straight to the first wake as the replay goes, now and
    // then further than the window reaches.
    const int jump = static_cast<int>(pick(0, 99));
    qint64 second = reached;
    // Draws 60 to 89 jump straight to the first wake, 90 to 97 jump up to 600 s, and 98 to 99 jump
    // 70000 to 200000 s. All other draws take only the current second.
    if (jump >= 60 && jump < 90 && first != kNeverWake) second = first;
    if (jump >= 90) second = reached + (jump < 98 ? pick(0, 600) : pick(70000, 200000));
    out.clear();
    // TakeUntil must hand over every entry due at or before second. Both lists are sorted because
    // the order of the taken entries is not checked.
    queue.TakeUntil(second, out);
    std::vector<std::uint32_t> expected;
    while (!plain.empty() && plain.begin()->first <= second) {
      expected.push_back(plain.begin()->second);
      plain.erase(plain.begin());
    }
    std::vector<std::uint32_t> actual;
    for (const WakeQueue::Entry &entry : out) actual.push_back(entry.index);
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(actual, expected) << "at " << second - start;
    taken += actual.size();
    // The next push and take start one second later, so no wake is pushed at or before a second
    // already taken.
    reached = second + 1;
  }
  // Over 10000 entries taken shows the run reached most of what was pushed.
  EXPECT_GT(taken, 10000u);
}

}  // namespace
}  // namespace quellora

namespace quellora {
namespace {

// day is the midnight of the solar day asked about, and falls is the expected answer.
struct DayCase {
  const char *name;
  std::function<ReminderRecord()> make;
  const char *day;
  bool falls;
};

class DayRules : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayRules, FallsOnTheDayOrNot) {
  const DayCase &c = GetParam();
  const ReminderRecord record = c.make();
  EXPECT_EQ(FallsOnDate(TimingOf(record), At(c.day), CalendarsOf(Calendar())), c.falls) << c.name;
}

std::vector<DayCase> DayCases() {
  // Gives a record a date range by moving only jsdate.
  const auto ranged = [](ReminderRecord r, const char *end) {
    r.jsdate = At(end);
    return r;
  };
  // The lunar month here is zero-padded ("08"), unlike the texts elsewhere, and must still match.
  const auto lunarYearly = [] {
    return With(Make(ReminderMode::Yearly, "2025-10-06 20:00:00"), [](ReminderRecord &r) {
      r.nltx = 1;
      r.nlsj = QStringLiteral("2025-08-15-0");
    });
  };
  // Static so the c_str() pointer stored in the case stays valid.
  static const std::string midAutumn = SolarOf(2026, 8, 15, false, "12:00:00");
  // Notes: the 2-day loop falls on 03-02, eight days before its start, but not on 03-03, an odd
  // day away. A 90-minute loop falls on every day. A 2-week loop skips the week between. DayCycle
  // never matches a day here, and FreshMinutes matches even in 2020.
  return {
      {"once on its day", [] { return Make(ReminderMode::Once, "2026-03-02 23:00:00"); },
       "2026-03-02 00:00:00", true},
      {"once on another day", [] { return Make(ReminderMode::Once, "2026-03-02 23:00:00"); },
       "2026-03-03 00:00:00", false},
      {"once with a date range never",
       [=] {
         // A once record with a date range never falls on a day, not even on its own.
         return ranged(Make(ReminderMode::Once, "2026-03-02 08:00:00"), "2026-03-04 08:00:00");
       },
       "2026-03-02 00:00:00", false},
      {"daily on a filtered weekday",
       [] {
         // Monday 2026-03-02 is filtered out by "2", so the day does not count.
         return With(Make(ReminderMode::Daily, "2026-01-01 08:00:00"),
                     [](ReminderRecord &r) { r.txgl = QStringLiteral("2"); });
       },
       "2026-03-02 00:00:00", false},
      {"daily after its range",
       [=] {
         // jsdate is 03-03 08:00, so 03-04 lies after the range.
         return ranged(Make(ReminderMode::Daily, "2026-03-01 08:00:00"), "2026-03-03 08:00:00");
       },
       "2026-03-04 00:00:00", false},
      {"daily on the last day of its range",
       [=] {
         // The day holding jsdate still counts as inside the range.
         return ranged(Make(ReminderMode::Daily, "2026-03-01 08:00:00"), "2026-03-03 08:00:00");
       },
       "2026-03-03 00:00:00", true},
      {"weekly on its weekday", [] { return Make(ReminderMode::Weekly, "2026-01-05 08:00:00"); },
       "2026-03-02 00:00:00", true},
      {"monthly 31st on April 30",
       [] { return Make(ReminderMode::Monthly, "2026-01-31 08:00:00"); }, "2026-04-30 00:00:00",
       true},
      {"yearly 02-29 on 02-28", [] { return Make(ReminderMode::Yearly, "2024-02-29 08:00:00"); },
       "2026-02-28 00:00:00", true},
      {"lunar yearly on its day", lunarYearly, midAutumn.c_str(), true},
      {"lunar yearly the day after", lunarYearly, "2026-03-02 00:00:00", false},
      {"loop of 2 days, before its start",
       [] { return Loop("2026-03-10 08:00:00", LoopUnit::Days, 2); }, "2026-03-02 00:00:00", true},
      {"loop of 2 days, an odd day away",
       [] { return Loop("2026-03-10 08:00:00", LoopUnit::Days, 2); }, "2026-03-03 00:00:00", false},
      {"loop of 90 minutes, every day",
       [] { return Loop("2026-03-02 08:00:00", LoopUnit::Minutes, 90); }, "2026-03-05 00:00:00",
       true},
      {"loop of 2 weeks, the week between",
       [] { return Loop("2026-03-02 08:00:00", LoopUnit::Weeks, 2); }, "2026-03-09 00:00:00",
       false},
      {"day cycle never", [] { return Loop("2026-03-05 08:00:00", LoopUnit::DayCycle, 5); },
       "2026-03-05 00:00:00", false},
      {"fresh minutes always",
       [] { return Loop("2026-03-05 08:00:00", LoopUnit::FreshMinutes, 5); }, "2020-01-01 00:00:00",
       true},
  };
}
// Registers the day cases under the shared FallsOnTheDayOrNot test.
INSTANTIATE_TEST_SUITE_P(Days, DayRules, ::testing::ValuesIn(DayCases()));

}  // namespace
}  // namespace quellora

namespace quellora {
namespace {

// The calendar, the today window and the command line list a lunar reminder on exactly the days
// the tick fires it, also around a leap month (2025 repeats its sixth month).
TEST(Schedule, LunarRemindersListedOnlyOnTheDaysTheyFire) {
  // Asserts that 2025 has a leap sixth month, so the texts below really test days around it.
  ASSERT_EQ(Calendar().LeapMonth(2025), 6);
  for (const ReminderMode mode : {ReminderMode::Monthly, ReminderMode::Yearly}) {
    // Covers day 10 of month 6 and of its leap repeat, day 30 of month 5, and day 30 of the leap
    // month 6, whichever of them exist.
    for (const char *nlsj : {"2025-6-10-0", "2025-6-10-1", "2025-5-30-0", "2025-6-30-1"}) {
      ReminderRecord record = Make(mode, "2025-01-01 08:00:00");
      record.nltx = 1;
      record.nlsj = QString::fromLatin1(nlsj);
      int listed = 0;
      // Checks each day from 2025-01-01 up to, but not including, 2026-03-01.
      for (DateTime day = At("2025-01-01 00:00:00"); IsEarlier(day, At("2026-03-01 00:00:00"));
           day = day.AddDays(1)) {
        // records is rebuilt each day, so no state from the previous day's check carries over.
        std::vector<ReminderTiming> records{TimingOf(record)};
        const bool onDay = !RemindersOnDate(records, day, CalendarsOf(Calendar())).empty();
        // Checks 08:00 that day, the time of Make's moment, which is when the record would fire.
        const bool fires =
            !DueScanner::DueNowPlain(records, day.AddSeconds(8 * 3600), CalendarsOf(Calendar()))
                 .empty();
        EXPECT_EQ(onDay, fires) << nlsj << (mode == ReminderMode::Yearly ? " yearly " : " monthly ")
                                << Text(day);
        listed += onDay ? 1 : 0;
      }
      // At least one listed day per text shows the agreement is not just both sides answering
      // never.
      EXPECT_GT(listed, 0) << nlsj;
    }
  }
}

}  // namespace
}  // namespace quellora
