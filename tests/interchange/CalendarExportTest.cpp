#include "InterchangeTestSupport.h"
#include "calendar/LunarCalendar.h"
#include "interchange/CalendarExport.h"
#include "interchange/CalendarImport.h"
#include "interchange/ReminderCsv.h"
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

namespace quellora {
namespace {

using test::At;

// A reminder as the editor makes one, then changed by `change`.
ReminderRecord Make(ReminderMode mode, const char *moment,
                    const std::function<void(ReminderRecord &)> &change = {}) {
  ReminderRecord r;
  r.txfs = mode;
  r.ksdate = At(moment);
  r.jsdate = r.ksdate;
  r.txlx = QStringLiteral("普通提醒");
  r.gjys = 30;
  r.cfdw = LoopUnit::Minutes;
  r.txnr = QStringLiteral("content of %1").arg(moment);
  if (change) change(r);
  r.txbt = r.txbt.isEmpty() ? ReminderTitleOf(r.txnr) : r.txbt;
  return r;
}

// A lunar reminder on the Gregorian day its lunar date has in that lunar year.
ReminderRecord Lunar(ReminderMode mode, int year, int month, int day, bool leap,
                     const LunarCalendar &calendar) {
  const auto solar = calendar.ToSolar(LunarDate{year, month, day, leap});
  EXPECT_TRUE(solar.has_value()) << year << "-" << month << "-" << day << " leap " << leap;
  ReminderRecord r = Make(mode, "2000-01-01 07:15:00");
  r.ksdate = DateTime::FromParts(solar->year, solar->month, solar->day, 7, 15, 0);
  r.jsdate = r.ksdate;
  r.nltx = 1;
  r.nlsj = QStringLiteral("%1-%2-%3-%4")
               .arg(year)
               .arg(month, 2, 10, QLatin1Char('0'))
               .arg(day, 2, 10, QLatin1Char('0'))
               .arg(leap ? 1 : 0);
  return r;
}

// A lunar year whose leap month has 30 days, and one whose leap month has 29.
LunarDate LeapMonthOf(const LunarCalendar &calendar, int days) {
  for (int year = 2001; year < 2040; ++year) {
    const int month = calendar.LeapMonth(year);
    if (month != 0 && calendar.MonthDays(year, month, true) == days)
      return {year, month, days, true};
  }
  ADD_FAILURE() << "no leap month of " << days << " days";
  return {};
}

class ExportTest : public ::testing::Test {
 protected:
  // Every mode, task, unit and flag, lunar ones with a leap month and a 30th among them.
  std::vector<ReminderRecord> Table() {
    const LunarDate leap30 = LeapMonthOf(calendar_, 30);
    std::vector<ReminderRecord> t = {
        Make(ReminderMode::Once, "2025-05-04 08:00:00"),
        Make(ReminderMode::Once, "2025-05-04 08:00:01",
             [](ReminderRecord &r) {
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
             [](ReminderRecord &r) { r.txgl = QStringLiteral("2-3-4-5-6-7"); }),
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
    for (std::size_t i = 0; i < t.size(); ++i) t[i].id = static_cast<int>(i + 1);
    return t;
  }

  LunarCalendar calendar_;
};

TEST_F(ExportTest, CalendarAndCsvFilesReadBackAsTheSameReminders) {
  const std::vector<ReminderRecord> table = Table();
  for (const ReminderRecord &r : table) {
    ASSERT_FALSE(CheckReminder(r, calendar_).has_value()) << r.id << " is not a valid reminder";
  }
  const QByteArray calendarFile = ExportCalendar(
      table, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC), QStringLiteral("/home/a/tx.dat"));
  const QByteArray csvFile = ExportReminderCsv(table);
  for (const auto &[name, result] :
       {std::pair{"ics", ImportCalendar(calendarFile, calendar_, At("2025-01-01 00:00:00"))},
        std::pair{"csv", ImportReminderCsv(csvFile, calendar_)}}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(result.Refused()) << result.refusal.toStdString();
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_TRUE(result.notes.empty());
    ASSERT_EQ(result.records.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(test::SavedDifferences(table[i], result.records[i]).join(u'\n').toStdString(), "")
          << "reminder " << table[i].id << " (" << RecurrenceRule(table[i]).toStdString() << ")";
    }
  }
}

// A reminder keeps its UID from export to export of its file, and no two files share one.
TEST_F(ExportTest, UidsAreStablePerFileAndDistinctAcrossFiles) {
  const std::vector<ReminderRecord> table = Table();
  const auto uids = [&table](const char *origin) {
    static const QRegularExpression uid(QStringLiteral("\r\nUID:([^\r]+)\r\n"));
    QStringList found;
    const QString text = QString::fromUtf8(
        ExportCalendar(table, QDateTime::currentDateTimeUtc(), QLatin1String(origin)));
    for (auto it = uid.globalMatch(text); it.hasNext();) found << it.next().captured(1);
    return found;
  };
  const QStringList first = uids("/home/a/tx.dat");
  EXPECT_EQ(first.size(), static_cast<qsizetype>(table.size()));
  EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), first.size());
  EXPECT_EQ(uids("/home/a/tx.dat"), first);
  const QStringList other = uids("/home/b/tx.dat");
  for (const QString &uid : other) EXPECT_FALSE(first.contains(uid));
}

// Another program reading our rules must find the days our schedule fires on: the rule is
// walked by libical and compared with FallsOnDate, day by day for 25 years.
TEST_F(ExportTest, RulesFireOnTheDaysOurScheduleDoes) {
  const LunarDate leap30 = LeapMonthOf(calendar_, 30);
  const LunarDate leap29 = LeapMonthOf(calendar_, 29);
  int longTwelfth = 2025;
  while (calendar_.MonthDays(longTwelfth, 12, false) != 30) ++longTwelfth;
  // ICU, which libical asks for Chinese dates, puts a few new moons near midnight on another
  // day than the official calendar does: next to a month start the two disagree on, the rule
  // and our schedule may differ by that day.
  QSet<qint64> disputed;
  {
    const DateTime from = At("2001-01-01");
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
    std::free(starts.rscale);
    for (qint64 day = from.DayNumber(); day <= At("2049-12-31").DayNumber(); ++day) {
      const DateTime date = from.AddDays(day - from.DayNumber());
      const auto lunar = calendar_.ToLunar(SolarDate{date.Year(), date.Month(), date.Day()});
      if (lunar && (lunar->day == 1) != theirs.contains(day)) disputed << day;
    }
    EXPECT_LT(disputed.size(), 40);  // a few, not a calendar of its own
  }
  const auto nearDisputed = [&disputed](qint64 day) {
    return disputed.contains(day - 1) || disputed.contains(day) || disputed.contains(day + 1);
  };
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
    icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.toUtf8().constData());
    icaltimetype start = icaltime_null_time();
    start.year = r.ksdate.Year();
    start.month = r.ksdate.Month();
    start.day = r.ksdate.Day();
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
      if (day > last) break;
      theirs.insert(day);
    }
    icalrecur_iterator_free(iterator);
    const ReminderTiming timing = TimingOf(r);
    int ours = 0, mismatches = 0;
    for (qint64 day = first; day <= last; ++day) {
      const DateTime date = r.ksdate.DatePart().AddDays(day - first);
      const bool fires = FallsOnDate(timing, date, calendar_);
      ours += fires ? 1 : 0;
      // libical leaves out the start itself when it does not match the rule; RFC 5545 counts it.
      if (fires != theirs.contains(day) && !(day == first && fires) &&
          !(r.IsLunar() && nearDisputed(day)) && mismatches++ < 3) {
        ADD_FAILURE() << FormatDateTime(date, DateTimeFormat::Date).toStdString() << ": ours "
                      << fires << ", the rule's " << theirs.contains(day);
      }
    }
    EXPECT_GE(ours, 2);  // the comparison must have something to compare
  }
}

}  // namespace
}  // namespace quellora
