/*
 * Checks that reminders exported as an iCalendar file and as CSV read back unchanged, and that
 * exported recurrence rules fire on the days the program's own schedule does. Make and Lunar build
 * reminders the way the editor does. ExportTest::Table covers every mode, task, loop unit and
 * working-day rule, while RandomReminders draws records at the validator's edges, keeping those
 * CheckReminder accepts. A round trip goes through ExportCalendar or ExportReminderCsv, then
 * ImportCalendar or ImportReminderCsv, then test::SavedDifferences field by field. The rule tests
 * walk each RRULE with libical, apply EXDATE and RDATE, and compare every day with FallsOnDate.
 */
#include "InterchangeTestSupport.h"
#include "TestCalendars.h"
#include "interchange/CalendarExport.h"
#include "interchange/CalendarImport.h"
#include "interchange/ReminderCsv.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"
#include "reminders/Schedule.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>

namespace quellora {
namespace {

using test::At;

// A reminder as the editor makes one, then changed by `change`.
ReminderRecord Make(ReminderMode mode, const char *moment,
                    const std::function<void(ReminderRecord &)> &change = {}) {
  // Fields not set here keep ReminderRecord's defaults; every made reminder starts with gjys 30
  // and minutes as cfdw.
  ReminderRecord r;
  r.txfs = mode;
  r.ksdate = At(moment);
  // jsdate starts equal to ksdate; callers move it later only where a reminder is meant to have a
  // range.
  r.jsdate = r.ksdate;
  r.txlx = QStringLiteral("普通提醒");
  r.gjys = 30;
  r.cfdw = LoopUnit::Minutes;
  // The text embeds the moment, so reminders made at different moments get different texts and
  // titles.
  r.txnr = QStringLiteral("content of %1").arg(moment);
  // change runs before the title is derived, so a changed txnr shows in the derived txbt, while a
  // txbt that change sets is kept as it is.
  if (change) change(r);
  r.txbt = r.txbt.isEmpty() ? ReminderTitleOf(r.txnr) : r.txbt;
  return r;
}

// A lunar reminder on the Gregorian day its lunar date has in that lunar year.
ReminderRecord Lunar(ReminderMode mode, int year, int month, int day, bool leap,
                     const LunarCalendar &calendar) {
  // ToSolar gives no value for a lunar date the calendar does not have; the expectation then names
  // the year, month, day and leap flag asked for.
  const auto solar = calendar.ToSolar(LunarDate{year, month, day, leap});
  EXPECT_TRUE(solar.has_value()) << year << "-" << month << "-" << day << " leap " << leap;
  ReminderRecord r = Make(mode, "2000-01-01 07:15:00");
  // Only the date comes from the lunar date; the time of day is always 07:15:00.
  r.ksdate = DateTime::FromParts(solar->year, solar->month, solar->day, 7, 15, 0);
  r.jsdate = r.ksdate;
  r.nltx = 1;
  // nlsj is year-month-day-leap, with month and day padded to two digits: lunar 2023, month 2, day
  // 29, leap gives 2023-02-29-1.
  r.nlsj = QStringLiteral("%1-%2-%3-%4")
               .arg(year)
               .arg(month, 2, 10, QLatin1Char('0'))
               .arg(day, 2, 10, QLatin1Char('0'))
               .arg(leap ? 1 : 0);
  return r;
}

// A lunar year whose leap month has 30 days, and one whose leap month has 29.
LunarDate LeapMonthOf(const LunarCalendar &calendar, int days) {
  // Tries lunar years 2001 to 2039 in order and returns the first whose leap month has exactly
  // `days` days, as the date of that month's last day.
  for (int year = 2001; year < 2040; ++year) {
    const int month = calendar.LeapMonth(year);
    if (month != 0 && calendar.MonthDays(year, month, true) == days)
      return {year, month, days, true};
  }
  // When no year matches, the failure is recorded and a default LunarDate is returned.
  ADD_FAILURE() << "no leap month of " << days << " days";
  return {};
}

// Holds one LunarCalendar shared by the table builder and every check, so export, import,
// validation and FallsOnDate all use the same calendar.
class ExportTest : public ::testing::Test {
 protected:
  // Every mode, task, unit and flag, lunar ones with a leap month and a 30th among them.
  std::vector<ReminderRecord> Table() {
    // Found once per call and used for both the yearly and the monthly reminder on a leap month's
    // 30th.
    const LunarDate leap30 = LeapMonthOf(calendar_, 30);
    std::vector<ReminderRecord> t = {
        Make(ReminderMode::Once, "2025-05-04 08:00:00"),
        Make(ReminderMode::Once, "2025-05-04 08:00:01",
             [](ReminderRecord &r) {
               // Commas, semicolons, quotes, a backslash and a newline, which both file formats
               // must escape and restore.
               r.txnr = QStringLiteral("两行, with; commas\nand \"quotes\" \\ back");
               r.tqsj = 15;
               r.cfsj = 5;
               r.xhcs = 3;
               r.txyy = QStringLiteral("/home/u/Music/a,b;c.mp3");
               r.txcx = QStringLiteral("/usr/bin/true");
               r.txwy = QStringLiteral("https://example.com/?a=1;b=2");
               r.txjm = 1;
               r.txdz = 1;
               r.gbsj = 20;
               r.txzt = 1;
               r.gqtx = 1;
               r.txjh = 4;
               r.jmtx = 1;
               r.gzjd = 7;
               r.cqqx = 30;
               r.hxdn = 1;
               r.tzfs = kShowAsNotification;
               r.txlx = QStringLiteral("其它");
               r.txbt = QStringLiteral("a title of its own");
             }),
        Make(ReminderMode::Once, "2025-05-04 09:00:00", [](ReminderRecord &r) { r.txnr.clear(); }),
        Make(ReminderMode::Daily, "2025-05-05 22:00:00",
             [](ReminderRecord &r) {
               r.txrw = ReminderTask::Shutdown;
               r.qzzx = 1;
               r.gjys = 60;
               r.txgl = QStringLiteral("1-7");
               r.jsdate = At("2025-12-31 23:00:00");
             }),
        Make(ReminderMode::Daily, "2025-05-05 06:00:00",
             [](ReminderRecord &r) { r.txgl = QStringLiteral("1-2-3-4-5-6"); }),
        Make(ReminderMode::Daily, "2025-05-05 06:30:00", [](ReminderRecord &r) { r.cfsj = 10; }),
        Make(ReminderMode::Weekly, "2025-05-07 12:00:00",
             [](ReminderRecord &r) { r.txrw = ReminderTask::Logoff; }),
        Make(ReminderMode::Weekly, "2025-05-08 12:00:00",
             [](ReminderRecord &r) { r.txrw = ReminderTask::Restart; }),
        Make(ReminderMode::Monthly, "2025-01-31 08:00:00",
             [](ReminderRecord &r) { r.txrw = ReminderTask::MonitorOff; }),
        Make(ReminderMode::Monthly, "2025-01-30 08:00:00",
             [](ReminderRecord &r) { r.txrw = ReminderTask::Lock; }),
        Make(ReminderMode::Monthly, "2025-01-29 08:00:00"),
        Make(ReminderMode::Monthly, "2025-01-15 08:00:00"),
        Make(ReminderMode::Yearly, "2024-02-29 08:00:00"),
        Make(ReminderMode::Yearly, "2025-07-31 08:00:00", [](ReminderRecord &r) { r.tqsj = 1440; }),
        Lunar(ReminderMode::Monthly, 2025, 3, 30, false, calendar_),
        Lunar(ReminderMode::Monthly, 2025, 1, 5, false, calendar_),
        // A monthly lunar reminder's stored month is not the month of its first day.
        [this] {
          // The round trip has to bring back nlsj exactly as written, not one recomputed from
          // ksdate.
          ReminderRecord r = Lunar(ReminderMode::Monthly, 2025, 1, 5, false, calendar_);
          r.nlsj = QStringLiteral("2025-7-5-0");
          return r;
        }(),
        Lunar(ReminderMode::Yearly, 2023, 2, 29, true, calendar_),
        Lunar(ReminderMode::Yearly, leap30.year, leap30.month, 30, true, calendar_),
        Lunar(ReminderMode::Monthly, leap30.year, leap30.month, 30, true, calendar_),
        Lunar(ReminderMode::Yearly, 2025, 8, 15, false, calendar_),
        Lunar(ReminderMode::Once, 2025, 8, 15, false, calendar_),
    };
    // Loops: every unit, with a count, a weekday filter and a date range.
    const LoopUnit units[] = {LoopUnit::Minutes,  LoopUnit::Hours,       LoopUnit::Days,
                              LoopUnit::Weeks,    LoopUnit::Months,      LoopUnit::Years,
                              LoopUnit::DayCycle, LoopUnit::FreshMinutes};
    // n runs from 1 to 8, one value per unit. The interval is n; the count is n except at 3 and 6,
    // which have none. Even n get the weekday filter 1-7, and n = 4 and 8 get a jsdate range.
    int n = 0;
    for (const LoopUnit unit : units) {
      ++n;
      t.push_back(Make(ReminderMode::Loop, "2025-01-31 09:00:00", [unit, n](ReminderRecord &r) {
        r.cfdw = unit;
        r.cfsj = n;
        r.xhcs = n % 3 == 0 ? 0 : n;
        r.txgl = n % 2 == 0 ? QStringLiteral("1-7") : QString();
        if (n % 4 == 0) r.jsdate = At("2025-06-30 18:00:00");
      }));
    }
    // Every working-day rule, on the modes and loop units it fits.
    const auto ruled = [](ReminderRecord r, WorkdayRule rule) {
      r.jjgz = rule;
      return r;
    };
    // 2025-01-04 is a Saturday, so a workdays-only daily reminder starts on a day it does not
    // fire.
    t.push_back(ruled(Make(ReminderMode::Daily, "2025-01-04 08:30:00"), WorkdayRule::WorkdaysOnly));
    t.push_back(ruled(Make(ReminderMode::Daily, "2025-01-06 08:30:00",
                           [](ReminderRecord &r) { r.txgl = QStringLiteral("2-4"); }),
                      WorkdayRule::WorkdaysOnly));
    t.push_back(ruled(Make(ReminderMode::Daily, "2025-01-06 08:30:00"), WorkdayRule::SkipDaysOff));
    t.push_back(
        ruled(Make(ReminderMode::Weekly, "2025-01-04 10:00:00"), WorkdayRule::PreviousWorkday));
    t.push_back(ruled(Make(ReminderMode::Monthly, "2025-01-31 10:00:00",
                           [](ReminderRecord &r) { r.jsdate = At("2026-06-30 10:00:00"); }),
                      WorkdayRule::NextWorkday));
    t.push_back(ruled(Make(ReminderMode::Yearly, "2025-10-01 10:00:00"), WorkdayRule::NextWorkday));
    t.push_back(ruled(Lunar(ReminderMode::Yearly, 2025, 8, 15, false, calendar_),
                      WorkdayRule::PreviousWorkday));
    t.push_back(ruled(Make(ReminderMode::Loop, "2025-01-31 09:00:00",
                           [](ReminderRecord &r) {
                             r.cfdw = LoopUnit::Days;
                             r.cfsj = 3;
                           }),
                      WorkdayRule::WorkdaysOnly));
    t.push_back(ruled(
        Make(ReminderMode::Loop, "2025-01-31 09:00:00", [](ReminderRecord &r) { r.cfsj = 45; }),
        WorkdayRule::WorkdaysOnly));
    t.push_back(ruled(Make(ReminderMode::Loop, "2025-01-31 09:00:00",
                           [](ReminderRecord &r) {
                             r.cfdw = LoopUnit::Weeks;
                             r.cfsj = 2;
                           }),
                      WorkdayRule::SkipDaysOff));
    // Ids are the 1-based positions in the table, assigned after every push_back so that the loop
    // and ruled records are numbered too.
    for (std::size_t i = 0; i < t.size(); ++i) t[i].id = static_cast<int>(i + 1);
    return t;
  }

  // Built once per test; Table and every import and check receive this same instance.
  LunarCalendar calendar_;
};

TEST_F(ExportTest, CalendarAndCsvFilesReadBackAsTheSameReminders) {
  const std::vector<ReminderRecord> table = Table();
  // Every table reminder must pass the validator, so a round-trip difference cannot come from a
  // record the program would refuse to store.
  for (const ReminderRecord &r : table) {
    ASSERT_FALSE(CheckReminder(r, calendar_).has_value()) << r.id << " is not a valid reminder";
  }
  // The export moment and source path are fixed, because the UIDs depend on the path, as the UID
  // test shows.
  const QByteArray calendarFile =
      ExportCalendar(table, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                     QStringLiteral("/home/a/tx.dat"), CalendarsOf(calendar_));
  const QByteArray csvFile = ExportReminderCsv(table);
  // Both files go through identical checks: nothing refused, skipped or noted, and records in
  // table order that match field by field.
  for (const auto &[name, result] :
       {std::pair{"ics", ImportCalendar(calendarFile, calendar_, At("2025-01-01 00:00:00"))},
        std::pair{"csv", ImportReminderCsv(csvFile, calendar_)}}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(result.Refused()) << result.refusal.toStdString();
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_TRUE(result.notes.empty());
    ASSERT_EQ(result.records.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      // An empty joined list means that no saved field differs; the message adds the id and rule
      // to locate the reminder.
      EXPECT_EQ(test::SavedDifferences(table[i], result.records[i]).join(u'\n').toStdString(), "")
          << "reminder " << table[i].id << " (" << RecurrenceRule(table[i]).toStdString() << ")";
    }
  }
}

// Reminders of every mode, task and unit with values drawn from the edges of what the
// validator takes: intervals, counts and advances up to the largest int, loops whose interval
// no rule can state, dates at both ends of the calendar's years, texts with spaces around them,
// carriage returns, percent signs and the characters that start a spreadsheet formula.
std::vector<ReminderRecord> RandomReminders(int count, const LunarCalendar &calendar,
                                            unsigned seed) {
  // The fixed seed passed in yields the same records on every run, so a failure can be reproduced.
  std::mt19937 random(seed);
  // uniform_int_distribution includes both ends, so pick(0, 1) gives 0 or 1 and pick(0, 9) gives
  // one of ten values.
  const auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const auto oneOf = [&pick](const auto &values) {
    // Indexes from 0 to size - 1 of any sized array.
    return values[static_cast<std::size_t>(pick(0, static_cast<int>(std::size(values)) - 1))];
  };
  constexpr int kMost = std::numeric_limits<int>::max();
  const int numbers[] = {1,     2,     59,      60,       1439,     1440,      10080, 32767,
                         32768, 43200, 1966020, 47185920, 47187360, kMost - 1, kMost};
  const char *const texts[] = {"",           "plain",       "  lead",       "trail  ",
                               "a\r\nb",     "\r\nend\r\n", "=SUM(A1:A9)",  "+1",
                               "-2 degrees", "@user",       "'=quoted",     "''",
                               "100% %41",   "\tTab\t",     "两行\n第二行", "a;b,c \"q\" \\ d"};
  // ksdate lands exactly on the first or the last moment one draw in ten each; otherwise it is
  // uniform over the span in seconds.
  const DateTime first = At("1901-01-01 00:00:00"), last = At("2049-12-31 23:59:59");
  const qint64 span = last.TotalSeconds() - first.TotalSeconds();
  std::vector<ReminderRecord> records;
  for (int i = 0; i < count; ++i) {
    ReminderRecord r;
    r.id = i + 1;
    r.txfs = static_cast<ReminderMode>(pick(0, 5));
    const int edge = pick(0, 9);
    r.ksdate = edge == 0 ? first
               : edge == 1
                   ? last
                   : first.AddSeconds(std::uniform_int_distribution<qint64>(0, span)(random));
    // Once reminders keep jsdate at ksdate. The other modes, one time in four, get a jsdate
    // uniform between ksdate and the last moment.
    r.jsdate = pick(0, 3) == 0 && r.txfs != ReminderMode::Once
                   ? r.ksdate.AddSeconds(std::uniform_int_distribution<qint64>(
                         0, last.TotalSeconds() - r.ksdate.TotalSeconds())(random))
                   : r.ksdate;
    // Two texts are joined so that edge cases combine, for example "trail  " followed by "  lead"
    // leaves spaces in the middle, and "" + "" gives an empty text.
    r.txnr = QString::fromUtf8(oneOf(texts)) + QString::fromUtf8(oneOf(texts));
    r.txbt = pick(0, 4) == 0 ? QString::fromUtf8(oneOf(texts)) : ReminderTitleOf(r.txnr);
    r.txlx = pick(0, 3) == 0 ? QString::fromUtf8(oneOf(texts)) : QStringLiteral("普通提醒");
    r.txyy =
        pick(0, 2) == 0 ? QStringLiteral("/home/u/") + QString::fromUtf8(oneOf(texts)) : QString();
    r.txcx = pick(0, 3) == 0 ? QString::fromUtf8(oneOf(texts)) : QString();
    r.txwy = pick(0, 3) == 0 ? QString::fromUtf8(oneOf(texts)) : QString();
    if (pick(0, 2) == 0) {
      QStringList days;
      for (int day = 1; day <= 7; ++day) {
        if (pick(0, 1) == 0) days << QString::number(day);
      }
      r.txgl = days.join(u'-');
    }
    // One time in three an edge number; otherwise zero half the time and 1 to 600 the rest.
    r.tqsj = pick(0, 2) == 0 ? oneOf(numbers) : pick(0, 1) * pick(1, 600);
    r.gjys = pick(0, 9999);
    r.gbsj = pick(0, 1) * pick(0, 9999);
    r.txzt = pick(0, 1);
    r.txjm = pick(0, 1);
    r.txdz = pick(0, 1);
    r.gqtx = pick(0, 1);
    r.txjh = pick(0, 9);
    r.jmtx = pick(0, 1);
    r.gzjd = pick(0, 9);
    // Zero half the time, else anything up to kMostLateLimitMinutes.
    r.cqqx = pick(0, 1) * pick(0, kMostLateLimitMinutes);
    r.hxdn = pick(0, 1);
    r.tzfs = pick(0, 1);
    if (r.txfs == ReminderMode::Loop) {
      // Loop records draw cfdw from units 1 to 8 and never set txrw, qzzx or a lunar date.
      r.cfdw = static_cast<LoopUnit>(pick(1, 8));
      r.cfsj = pick(0, 1) == 0 ? oneOf(numbers) : pick(1, 120);
      r.xhcs = pick(0, 2) == 0 ? oneOf(numbers) : pick(0, 1) * pick(1, 50);
    } else {
      r.txrw = static_cast<ReminderTask>(pick(0, 5));
      // qzzx may be 1 only for tasks from Shutdown through Restart in the enum's order; every
      // other task keeps 0.
      r.qzzx = r.txrw >= ReminderTask::Shutdown && r.txrw <= ReminderTask::Restart ? pick(0, 1) : 0;
      // Outside loops, cfdw is either the zero unit or minutes, and cfsj and xhcs are each zero
      // half the time.
      r.cfdw = pick(0, 1) == 0 ? LoopUnit{0} : LoopUnit::Minutes;
      r.cfsj = pick(0, 1) * (pick(0, 2) == 0 ? oneOf(numbers) : pick(1, 60));
      r.xhcs = pick(0, 1) * (pick(0, 2) == 0 ? oneOf(numbers) : pick(1, 9));
      const bool canBeLunar = r.txfs == ReminderMode::Monthly || r.txfs == ReminderMode::Yearly ||
                              r.txfs == ReminderMode::Once;
      // Monthly, yearly and once reminders turn lunar one time in three. When ToLunar gives no
      // value for the day, the record stays Gregorian.
      if (canBeLunar && pick(0, 2) == 0) {
        const auto lunar =
            calendar.ToLunar(SolarDate{r.ksdate.Year(), r.ksdate.Month(), r.ksdate.Day()});
        if (lunar) {
          r.nltx = 1;
          r.nlsj = QStringLiteral("%1-%2-%3-%4")
                       .arg(lunar->year)
                       .arg(lunar->month, 2, 10, QLatin1Char('0'))
                       .arg(lunar->day, 2, 10, QLatin1Char('0'))
                       .arg(lunar->leap ? 1 : 0);
        }
      }
    }
    // Many records break the validator's rules; the caller keeps only those CheckReminder accepts.
    records.push_back(r);
  }
  return records;
}

// Whatever the validator lets a user store comes back from both files field by field, with no
// item skipped and nothing to note. The calendar file's rules are ones a reader accepts.
TEST_F(ExportTest, RandomRemindersAtTheEdgesOfEveryFieldReadBackAsTheyWere) {
  std::vector<ReminderRecord> table;
  for (ReminderRecord &r : RandomReminders(3000, calendar_, 2026)) {
    // CheckReminder returns an empty optional for a valid reminder, so only valid ones are kept.
    if (!CheckReminder(r, calendar_)) table.push_back(std::move(r));
  }
  // The comparison must not pass by leaving most of the reminders out.
  ASSERT_GT(table.size(), 1500u);
  const QByteArray calendarFile =
      ExportCalendar(table, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                     QStringLiteral("/home/a/tx.dat"), CalendarsOf(calendar_));
  EXPECT_FALSE(calendarFile.contains("ERROR")) << "a property the writer could not write";
  // Both files are built from the same filtered table, so a mismatch points at one format.
  const QByteArray csvFile = ExportReminderCsv(table);
  for (const auto &[name, result] :
       {std::pair{"ics", ImportCalendar(calendarFile, calendar_, At("2025-01-01 00:00:00"))},
        std::pair{"csv", ImportReminderCsv(csvFile, calendar_)}}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(result.Refused()) << result.refusal.toStdString();
    // Reports only the first skipped item, since the loop breaks after one failure.
    for (const ImportNotice &skipped : result.skipped) {
      ADD_FAILURE() << "skipped " << skipped.uid.toStdString() << ": "
                    << skipped.reason.toStdString();
      break;
    }
    EXPECT_TRUE(result.notes.empty()) << result.notes.front().reason.toStdString();
    ASSERT_EQ(result.records.size(), table.size());
    int differing = 0;
    // Stops after five differing reminders so the output stays short; the record count was already
    // asserted.
    for (std::size_t i = 0; i < table.size() && differing < 5; ++i) {
      const QString differences = test::SavedDifferences(table[i], result.records[i]).join(u'\n');
      if (!differences.isEmpty()) {
        ++differing;
        ADD_FAILURE() << "reminder " << table[i].id << " ("
                      << RecurrenceRule(table[i]).toStdString() << "):\n"
                      << differences.toStdString();
      }
    }
  }
}

// A loop every 30 days was written as an interval of 43 200 minutes, which no reader holds;
// a loop of one day, week, month or year must not come back as a daily … yearly reminder.
TEST_F(ExportTest, LoopRulesUseAFrequencyWhoseIntervalAReaderHolds) {
  // The cases show the rule: an interval above 32767 in its unit moves to a larger unit that
  // divides it exactly, and if none does, no rule is written. For example, 43200 minutes become 30
  // days, 32820 minutes become 547 hours, and 32769 minutes or 596523 hours get no rule.
  const struct {
    LoopUnit unit;
    int interval;
    const char *rule;  // the start of the rule; "" for none
  } cases[] = {
      {LoopUnit::Minutes, 43200, "FREQ=DAILY;INTERVAL=30"},
      {LoopUnit::Minutes, 32767, "FREQ=MINUTELY;INTERVAL=32767"},
      {LoopUnit::Minutes, 32820, "FREQ=HOURLY;INTERVAL=547"},
      {LoopUnit::Minutes, 32769, ""},
      {LoopUnit::Hours, 48, "FREQ=DAILY;INTERVAL=2"},
      {LoopUnit::Hours, 32767, "FREQ=HOURLY;INTERVAL=32767"},
      {LoopUnit::Hours, 596523, ""},
      {LoopUnit::Days, 1, "FREQ=DAILY;INTERVAL=1"},
      {LoopUnit::Days, 24855, "FREQ=DAILY;INTERVAL=24855"},
      {LoopUnit::Weeks, 1, "FREQ=WEEKLY;INTERVAL=1"},
      {LoopUnit::Months, 1, "FREQ=MONTHLY;INTERVAL=1"},
      {LoopUnit::Years, 1, "FREQ=YEARLY;INTERVAL=1"},
  };
  for (const auto &c : cases) {
    const ReminderRecord r =
        Make(ReminderMode::Loop, "2025-03-10 08:00:00", [&c](ReminderRecord &loop) {
          loop.cfdw = c.unit;
          loop.cfsj = c.interval;
          // The largest count and advance of a reminder (an advance's seconds fit an int).
          loop.xhcs = 999999999;
          loop.tqsj = 35791394;
        });
    // RecurrenceRule alone gives the text whose start is compared; the full export follows below.
    const QString rule = RecurrenceRule(r);
    SCOPED_TRACE(QStringLiteral("%1 × unit %2: %3")
                     .arg(c.interval)
                     .arg(static_cast<int>(c.unit))
                     .arg(rule)
                     .toStdString());
    // An empty expected text means no rule; even then the reminder must come back unchanged from
    // the calendar file.
    if (*c.rule == 0) {
      EXPECT_TRUE(rule.isEmpty());
    } else {
      EXPECT_TRUE(rule.startsWith(QLatin1String(c.rule)));
    }
    // Round trip of one record. On failure the message shows the refusal, or else the first skip
    // reason.
    const ImportResult back =
        ImportCalendar(ExportCalendar({r}, QDateTime::currentDateTimeUtc(), QStringLiteral("/a"),
                                      CalendarsOf(calendar_)),
                       calendar_, At("2025-01-01 00:00:00"));
    ASSERT_EQ(back.records.size(), 1u)
        << (back.Refused() ? back.refusal.toStdString()
                           : back.skipped.front().reason.toStdString());
    EXPECT_EQ(test::SavedDifferences(r, back.records[0]).join(u'\n').toStdString(), "");
  }
}

// A spreadsheet opening the CSV file must not run a reminder's text as a formula.
TEST_F(ExportTest, CsvTextsThatLookLikeFormulasAreQuoted) {
  const ReminderRecord r =
      Make(ReminderMode::Once, "2025-03-10 08:00:00", [](ReminderRecord &text) {
        text.txnr = QStringLiteral("=HYPERLINK(\"http://x\")");
        text.txyy = QStringLiteral("@cmd");
        text.txwy = QStringLiteral("-1+2");
        text.txcx = QStringLiteral("'+quoted");
      });
  const QString file = QString::fromUtf8(ExportReminderCsv({r}));
  // A text beginning with =, @, - or an apostrophe gets one apostrophe added in front. The first
  // text also contains quotes, so its field is quoted, with each inner quote doubled.
  EXPECT_TRUE(file.contains(QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\"")))
      << file.toStdString();
  EXPECT_TRUE(file.contains(QStringLiteral(",'@cmd,")));
  EXPECT_TRUE(file.contains(QStringLiteral(",'-1+2,")));
  EXPECT_TRUE(file.contains(QStringLiteral(",''+quoted,")));
  // Moments and numbers are not texts: a date stays a date.
  EXPECT_TRUE(file.contains(QStringLiteral(",2025-03-10 08:00:00,")));
  // Reading the file back strips the added apostrophe, so the record matches the original.
  const ImportResult back = ImportReminderCsv(file.toUtf8(), calendar_);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(test::SavedDifferences(r, back.records[0]).join(u'\n').toStdString(), "");
}

// Our own property brings a working-day rule back and accounts for the dates listed for it; a
// name we do not know, or a rule the mode cannot have, skips the event with the reason, and
// without the property the listed dates are read as another program's. In CSV, a file from
// before the rule reads as no rule and a code outside the table is the validator's refusal.
TEST_F(ExportTest, WorkdayRulesComeBackAndBadOnesAreNamed) {
  // NextWorkday on a Saturday start: the export lists that day as an EXDATE and the following
  // Monday, 2025-01-06, as an RDATE.
  ReminderRecord weekly = Make(ReminderMode::Weekly, "2025-01-04 10:00:00");  // a Saturday
  weekly.jjgz = WorkdayRule::NextWorkday;
  const QByteArray file = ExportCalendar({weekly}, QDateTime::currentDateTimeUtc(),
                                         QStringLiteral("/a"), CalendarsOf(calendar_));
  EXPECT_TRUE(file.contains("\r\nX-QUELLORA-WORKDAY-RULE:next-workday\r\n"));
  EXPECT_TRUE(file.contains("\r\nEXDATE:20250104T100000\r\n")) << file.toStdString();
  EXPECT_TRUE(file.contains("\r\nRDATE:20250106T100000\r\n"));
  // Copies the file with only the rule's name replaced; the listed dates stay in place.
  const auto withRule = [&file](const char *name) {
    return QByteArray(file).replace("WORKDAY-RULE:next-workday",
                                    QByteArray("WORKDAY-RULE:") + name);
  };
  const struct {
    const char *name;
    QByteArray file;
    const char *reason;
  } cases[] = {
      {"unknown name", withRule("someday"), "names no working-day rule: 'someday'"},
      {"not for weekly reminders", withRule("workdays"), "不支持节假日选项[仅工作日提醒]"},
      {"another program's dates",
       QByteArray(file).replace("X-QUELLORA-WORKDAY-RULE:next-workday\r\n", ""), "RDATE"},
  };
  // Each case skips the one event, and its reason contains the expected fragment.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult result = ImportCalendar(c.file, calendar_, At("2025-01-01 00:00:00"));
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_TRUE(result.skipped[0].reason.contains(QString::fromUtf8(c.reason)))
        << result.skipped[0].reason.toStdString();
  }

  // Rows end in CR LF: splitting on LF and chopping one character from each line drops the CR.
  const QList<QByteArray> lines = ExportReminderCsv({weekly}).split('\n');
  QList<QByteArray> header = lines[0].chopped(1).split(',');
  QList<QByteArray> row = lines[1].chopped(1).split(',');
  const qsizetype rule = header.indexOf("jjgz");
  ASSERT_GE(rule, 0);
  // NextWorkday is stored as code 4 in the jjgz column.
  ASSERT_EQ(row.value(rule), "4");
  // The same file with the rule's column left out, and with a code no rule has.
  const auto csv = [](const QList<QByteArray> &head, const QList<QByteArray> &fields) {
    return head.join(',') + "\r\n" + fields.join(',') + "\r\n";
  };
  // Removes the column from the header and the row alike, as a file written before the column
  // existed.
  QList<QByteArray> oldHeader = header;
  QList<QByteArray> oldRow = row;
  oldHeader.removeAt(rule);
  oldRow.removeAt(rule);
  const ImportResult old = ImportReminderCsv(csv(oldHeader, oldRow), calendar_);
  ASSERT_EQ(old.records.size(), 1u) << old.refusal.toStdString();
  EXPECT_EQ(old.records[0].jjgz, WorkdayRule::None);
  // 9 is no rule's code. The row is skipped with a reason naming the working-day rule, and the
  // file as a whole is not refused.
  row[rule] = "9";
  const ImportResult unknown = ImportReminderCsv(csv(header, row), calendar_);
  ASSERT_EQ(unknown.skipped.size(), 1u) << unknown.refusal.toStdString();
  EXPECT_TRUE(unknown.skipped[0].reason.contains(u"working-day rule"))
      << unknown.skipped[0].reason.toStdString();
}

// The lateness limit, the wake flag and the display kind travel in the calendar file as our own
// properties, only when set; a reminder shown as a desktop notification has, like every other,
// a display alarm at its moment. A CSV file from before the three columns reads as none of them.
TEST_F(ExportTest, DeliverySettingsTravelOnlyWhenSet) {
  // set carries all three settings; plain carries none and is written as the second event.
  ReminderRecord set = Make(ReminderMode::Daily, "2025-03-03 09:00:00");
  set.cqqx = 30;
  set.hxdn = 1;
  set.tzfs = kShowAsNotification;
  const ReminderRecord plain = Make(ReminderMode::Once, "2025-03-04 09:00:00");
  QByteArray file = ExportCalendar({set, plain}, QDateTime::currentDateTimeUtc(),
                                   QStringLiteral("/a"), CalendarsOf(calendar_));
  // Deleting each CR LF that is followed by a space joins folded lines, so long property lines can
  // be matched whole.
  file.replace("\r\n ", "");  // unfolded
  // The second VEVENT begins after the first END:VEVENT, so everything before it belongs to the
  // first event.
  const qsizetype second = file.indexOf("BEGIN:VEVENT", file.indexOf("END:VEVENT"));
  ASSERT_GT(second, 0);
  const QByteArray first = file.left(second);
  for (const char *line : {"X-QUELLORA-LATE-LIMIT:30", "X-QUELLORA-WAKE:1", "X-QUELLORA-NOTIFY:1",
                           "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT0S\r\n"
                           "DESCRIPTION:content of 2025-03-03 09:00:00\r\nEND:VALARM"}) {
    // Each property must stand on a line of its own, hence the CR LF on both sides.
    EXPECT_TRUE(first.contains(QByteArray("\r\n") + line + "\r\n")) << line << "\n"
                                                                    << first.toStdString();
  }
  // The plain event, from the second BEGIN:VEVENT onward, must carry none of the three properties.
  for (const char *name : {"X-QUELLORA-LATE-LIMIT", "X-QUELLORA-WAKE", "X-QUELLORA-NOTIFY"}) {
    EXPECT_FALSE(file.mid(second).contains(name)) << name;
  }

  const QList<QByteArray> lines = ExportReminderCsv({set}).split('\n');
  QList<QByteArray> header = lines[0].chopped(1).split(',');
  QList<QByteArray> row = lines[1].chopped(1).split(',');
  for (const char *column : {"cqqx", "hxdn", "tzfs"}) {
    const qsizetype at = header.indexOf(column);
    ASSERT_GE(at, 0) << column;
    header.removeAt(at);
    row.removeAt(at);
  }
  const ImportResult old =
      ImportReminderCsv(header.join(',') + "\r\n" + row.join(',') + "\r\n", calendar_);
  ASSERT_EQ(old.records.size(), 1u) << old.refusal.toStdString();
  EXPECT_EQ(old.records[0].cqqx, 0);
  EXPECT_EQ(old.records[0].hxdn, 0);
  // Without the columns, the values are 0, 0 and kShowInPopup.
  EXPECT_EQ(old.records[0].tzfs, kShowInPopup);
}

// A reminder keeps its UID from export to export of its file, and no two files share one.
TEST_F(ExportTest, UidsAreStablePerFileAndDistinctAcrossFiles) {
  const std::vector<ReminderRecord> table = Table();
  const auto uids = [this, &table](const char *origin) {
    // static compiles the pattern once, for all three calls.
    static const QRegularExpression uid(QStringLiteral("\r\nUID:([^\r]+)\r\n"));
    QStringList found;
    const QString text = QString::fromUtf8(ExportCalendar(
        table, QDateTime::currentDateTimeUtc(), QLatin1String(origin), CalendarsOf(calendar_)));
    for (auto it = uid.globalMatch(text); it.hasNext();) found << it.next().captured(1);
    return found;
  };
  const QStringList first = uids("/home/a/tx.dat");
  // One UID per reminder, and all of them distinct.
  EXPECT_EQ(first.size(), static_cast<qsizetype>(table.size()));
  EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), first.size());
  // The same path gives the same UIDs in the same order; a different path shares none of them.
  EXPECT_EQ(uids("/home/a/tx.dat"), first);
  const QStringList other = uids("/home/b/tx.dat");
  for (const QString &uid : other) EXPECT_FALSE(first.contains(uid));
}

// The days up to `last` on which a reader fires the one event of an exported file: its RRULE
// walked by libical from DTSTART, less its EXDATE days, with its RDATE days. Every listed date
// must come at the event's time of day, as the rule's occurrences do.
QSet<qint64> DaysOfExportedEvent(const QByteArray &file, qint64 last) {
  // Compares by day number, ignoring time, so a listed date removes or adds the whole day.
  const auto dayOf = [](const icaltimetype &t) {
    return DateTime::FromParts(t.year, t.month, t.day).DayNumber();
  };
  icalcomponent *root = icalparser_parse_string(file.constData());
  icalcomponent *event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
  const icaltimetype start = icalcomponent_get_dtstart(event);
  // Checks that each listed date is a date-time at DTSTART's time of day; it returns t so the
  // check can wrap the call.
  const auto atStartTime = [&start](const icaltimetype &t) {
    EXPECT_TRUE(t.hour == start.hour && t.minute == start.minute && t.second == start.second &&
                !t.is_date)
        << icaltime_as_ical_string(t);
    return t;
  };
  QSet<qint64> days;
  // Without an RRULE, the set holds only the RDATE days.
  if (icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
    icalrecur_iterator *iterator = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
    // Walks until libical returns a null time or the day passes last.
    for (icaltimetype t = icalrecur_iterator_next(iterator);
         !icaltime_is_null_time(t) && dayOf(t) <= last; t = icalrecur_iterator_next(iterator)) {
      days.insert(dayOf(t));
    }
    icalrecur_iterator_free(iterator);
  }
  // EXDATEs are removed before RDATEs are added, so a day that is both excluded and listed counts
  // as firing.
  for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
    days.remove(dayOf(atStartTime(icalproperty_get_exdate(p))));
  }
  for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
    days.insert(dayOf(atStartTime(icalproperty_get_rdate(p).time)));
  }
  // Freeing the root also frees the event and its properties.
  icalcomponent_free(root);
  return days;
}

// Another program reading our rules must find the days our schedule fires on: the rule is
// walked by libical and compared with FallsOnDate, day by day for 25 years. With a working-day
// rule, the dates the event lists for it make them agree on every day of the years whose
// holiday arrangement is built in.
TEST_F(ExportTest, RulesFireOnTheDaysOurScheduleDoes) {
  const LunarDate leap30 = LeapMonthOf(calendar_, 30);
  const LunarDate leap29 = LeapMonthOf(calendar_, 29);
  // The first lunar year from 2025 whose twelfth month has 30 days, for a yearly reminder on the
  // 30th of month 12.
  int longTwelfth = 2025;
  while (calendar_.MonthDays(longTwelfth, 12, false) != 30) ++longTwelfth;
  // ICU, which libical asks for Chinese dates, puts a few new moons near midnight on another
  // day than the official calendar does: next to a month start the two disagree on, the rule
  // and our schedule may differ by that day.
  QSet<qint64> disputed;
  {
    const DateTime from = At("2001-01-01");
    // libical's Chinese month starts from 2001 up to 2049 are set against LunarCalendar's day 1; a
    // day on which only one of the two sees a month start is disputed.
    icalrecurrencetype starts =
        icalrecurrencetype_from_string("RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1");
    icaltimetype start = icaltime_null_time();
    start.year = 2001;
    start.month = 1;
    start.day = 1;
    icalrecur_iterator *iterator = icalrecur_iterator_new(starts, start);
    ASSERT_NE(iterator, nullptr);
    QSet<qint64> theirs;
    for (icaltimetype t = icalrecur_iterator_next(iterator); t.year < 2050;
         t = icalrecur_iterator_next(iterator)) {
      theirs.insert(DateTime::FromParts(t.year, t.month, t.day).DayNumber());
    }
    icalrecur_iterator_free(iterator);
    // The parsed rule holds rscale as an allocated string that the caller frees once the iterator
    // has been made.
    std::free(starts.rscale);
    for (qint64 day = from.DayNumber(); day <= At("2049-12-31").DayNumber(); ++day) {
      const DateTime date = from.AddDays(day - from.DayNumber());
      const auto lunar = calendar_.ToLunar(SolarDate{date.Year(), date.Month(), date.Day()});
      if (lunar && (lunar->day == 1) != theirs.contains(day)) disputed << day;
    }
    // A limit of forty disputed days guards against the two calendars drifting apart altogether.
    EXPECT_LT(disputed.size(), 40);  // a few, not a calendar of its own
  }
  // For lunar reminders, a day within one day of a disputed day is not counted as a mismatch.
  const auto nearDisputed = [&disputed](qint64 day) {
    return disputed.contains(day - 1) || disputed.contains(day) || disputed.contains(day + 1);
  };
  // Days that are hard to state in a rule: weekday filters, month ends, February 29, lunar 30ths
  // and leap months.
  std::vector<ReminderRecord> table = {
      Make(ReminderMode::Daily, "2025-01-01 08:00:00",
           [](ReminderRecord &r) { r.txgl = QStringLiteral("2-4"); }),
      Make(ReminderMode::Weekly, "2025-01-02 08:00:00"),
      Make(ReminderMode::Monthly, "2025-01-31 08:00:00"),
      Make(ReminderMode::Monthly, "2025-01-30 08:00:00"),
      Make(ReminderMode::Monthly, "2025-01-29 08:00:00"),
      Make(ReminderMode::Monthly, "2025-01-12 08:00:00"),
      Make(ReminderMode::Yearly, "2024-02-29 08:00:00"),
      Make(ReminderMode::Yearly, "2024-10-31 08:00:00"),
      Lunar(ReminderMode::Monthly, 2025, 1, 30, false, calendar_),
      Lunar(ReminderMode::Monthly, leap30.year, leap30.month, 30, true, calendar_),
      Lunar(ReminderMode::Yearly, longTwelfth, 12, 30, false, calendar_),
      Lunar(ReminderMode::Yearly, leap30.year, leap30.month, 30, true, calendar_),
      Lunar(ReminderMode::Yearly, leap29.year, leap29.month, 29, true, calendar_),
      Lunar(ReminderMode::Yearly, 2025, 8, 15, false, calendar_),
  };
  for (const ReminderRecord &r : table) {
    const QString rule = RecurrenceRule(r);
    SCOPED_TRACE(rule.toStdString());
    // Only the RRULE text is parsed here, with no EXDATE or RDATE, since none of these reminders
    // has a working-day rule.
    icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.toUtf8().constData());
    icaltimetype start = icaltime_null_time();
    start.year = r.ksdate.Year();
    start.month = r.ksdate.Month();
    start.day = r.ksdate.Day();
    // DTSTART's time is 08:00, the time every reminder in this table starts at.
    start.hour = 8;
    icalrecur_iterator *iterator = icalrecur_iterator_new(recurrence, start);
    std::free(recurrence.rscale);
    ASSERT_NE(iterator, nullptr);
    const qint64 first = r.ksdate.DayNumber();
    // Long enough for a leap month to come back; the calendar's years end in 2049.
    const qint64 last = std::min(first + 25 * 366, At("2049-12-31").DayNumber());
    QSet<qint64> theirs;
    for (icaltimetype t = icalrecur_iterator_next(iterator); !icaltime_is_null_time(t);
         t = icalrecur_iterator_next(iterator)) {
      const qint64 day = DateTime::FromParts(t.year, t.month, t.day).DayNumber();
      // The iterator runs in order, so the first day past last ends the walk.
      if (day > last) break;
      theirs.insert(day);
    }
    icalrecur_iterator_free(iterator);
    const ReminderTiming timing = TimingOf(r);
    int ours = 0, mismatches = 0;
    for (qint64 day = first; day <= last; ++day) {
      // The date is counted from ksdate's day, so day and date stay aligned.
      const DateTime date = r.ksdate.DatePart().AddDays(day - first);
      const bool fires = FallsOnDate(timing, date, CalendarsOf(calendar_));
      ours += fires ? 1 : 0;
      // libical leaves out the start itself when it does not match the rule; RFC 5545 counts it.
      if (fires != theirs.contains(day) && !(day == first && fires) &&
          !(r.IsLunar() && nearDisputed(day)) && mismatches++ < 3) {
        ADD_FAILURE() << FormatDateTime(date, DateTimeFormat::Date).toStdString() << ": ours "
                      << fires << ", the rule's " << theirs.contains(day);
      }
    }
    // At least two firing days, so a schedule that never fires cannot pass by matching an empty
    // rule.
    EXPECT_GE(ours, 2);  // the comparison must have something to compare
  }

  const auto ruled = [](WorkdayRule rule, ReminderRecord r) {
    r.jjgz = rule;
    return r;
  };
  const auto loop = [](LoopUnit unit, int interval) {
    return [unit, interval](ReminderRecord &r) {
      r.cfdw = unit;
      r.cfsj = interval;
    };
  };
  using enum WorkdayRule;
  // Comparison covers 2007-01-01 to 2026-12-31, or up to jsdate when there is a range; the first
  // reminder starts in 2006, so its first days fall before that window.
  const std::vector<ReminderRecord> ruledTable = {
      // From a Saturday of a year without an arrangement.
      ruled(WorkdaysOnly, Make(ReminderMode::Daily, "2006-12-30 09:00:00")),
      ruled(WorkdaysOnly, Make(ReminderMode::Daily, "2007-01-01 09:00:05",
                               [](ReminderRecord &r) { r.txgl = QStringLiteral("2-6"); })),
      ruled(WorkdaysOnly, Make(ReminderMode::Daily, "2020-01-01 08:00:00",
                               [](ReminderRecord &r) { r.jsdate = At("2020-12-31 20:00:00"); })),
      ruled(SkipDaysOff, Make(ReminderMode::Daily, "2007-01-01 07:00:00")),
      ruled(NextWorkday, Make(ReminderMode::Weekly, "2007-01-06 10:00:00")),
      ruled(PreviousWorkday, Make(ReminderMode::Weekly, "2007-01-07 10:00:00")),
      ruled(SkipDaysOff, Make(ReminderMode::Weekly, "2007-01-03 10:00:00")),
      ruled(PreviousWorkday, Make(ReminderMode::Monthly, "2007-01-01 10:00:00")),
      ruled(NextWorkday, Make(ReminderMode::Monthly, "2007-01-31 10:00:00")),
      ruled(SkipDaysOff, Make(ReminderMode::Monthly, "2007-01-15 10:00:00")),
      ruled(NextWorkday, Make(ReminderMode::Yearly, "2007-10-01 10:00:00")),
      ruled(PreviousWorkday, Make(ReminderMode::Yearly, "2007-05-01 10:00:00")),
      ruled(NextWorkday, Make(ReminderMode::Yearly, "2008-02-29 10:00:00")),
      ruled(NextWorkday, Lunar(ReminderMode::Yearly, 2007, 8, 15, false, calendar_)),
      ruled(PreviousWorkday, Lunar(ReminderMode::Yearly, 2007, 1, 1, false, calendar_)),
      ruled(SkipDaysOff, Lunar(ReminderMode::Monthly, 2007, 1, 1, false, calendar_)),
      ruled(WorkdaysOnly, Make(ReminderMode::Loop, "2007-01-01 09:00:00", loop(LoopUnit::Days, 3))),
      ruled(WorkdaysOnly,
            Make(ReminderMode::Loop, "2007-01-01 09:00:00", loop(LoopUnit::Minutes, 2880))),
      ruled(SkipDaysOff,
            Make(ReminderMode::Loop, "2007-01-02 09:00:00", loop(LoopUnit::Hours, 48))),
      ruled(SkipDaysOff, Make(ReminderMode::Loop, "2007-01-02 09:00:00", loop(LoopUnit::Weeks, 2))),
      ruled(WorkdaysOnly,
            Make(ReminderMode::Loop, "2007-01-31 09:00:00", loop(LoopUnit::Months, 1))),
      ruled(SkipDaysOff, Make(ReminderMode::Loop, "2007-03-12 09:00:00", loop(LoopUnit::Years, 1))),
  };
  const qint64 tableFirst = At("2007-01-01").DayNumber(), tableLast = At("2026-12-31").DayNumber();
  for (const ReminderRecord &r : ruledTable) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                     .arg(MomentText(r.ksdate), RecurrenceRule(r))
                     .arg(static_cast<int>(r.jjgz))
                     .toStdString());
    ASSERT_FALSE(CheckReminder(r, calendar_).has_value());
    // Unlike the first table, the whole exported event is read, so the EXDATE and RDATE lines
    // written for the rule take part.
    const QByteArray file = ExportCalendar({r}, QDateTime::currentDateTimeUtc(),
                                           QStringLiteral("/a"), CalendarsOf(calendar_));
    const qint64 first = r.ksdate.DayNumber();
    // A reminder with a range is compared only up to its jsdate.
    const qint64 last = r.HasDateRange() ? r.jsdate.DayNumber() : tableLast;
    const QSet<qint64> theirs = DaysOfExportedEvent(file, last);
    const ReminderTiming timing = TimingOf(r);
    int ours = 0, mismatches = 0;
    // Starts at the later of the reminder's first day and 2007-01-01; the date is still offset
    // from ksdate's day.
    for (qint64 day = std::max(first, tableFirst); day <= last; ++day) {
      const DateTime date = r.ksdate.DatePart().AddDays(day - first);
      const bool fires = FallsOnDate(timing, date, CalendarsOf(calendar_));
      ours += fires ? 1 : 0;
      if (fires != theirs.contains(day) && !(day == first && fires) &&
          !(r.IsLunar() && nearDisputed(day)) && mismatches++ < 3) {
        ADD_FAILURE() << FormatDateTime(date, DateTimeFormat::Date).toStdString() << ": ours "
                      << fires << ", the file's " << theirs.contains(day);
      }
    }
    // At least ten firing days for each ruled reminder, so the comparison has something to
    // compare.
    EXPECT_GE(ours, 10);
  }
}

}  // namespace
}  // namespace quellora
