/*
 * Exercises reading holiday arrangements from iCalendar files and from the tab-separated table,
 * and the file-backed import built on that reading. Helpers turn fixture bytes into a
 * HolidayTable, or into the HolidayTableProblem that refuses them, and print rows as short lines
 * for comparison. The HolidayFileTest fixture gives each test a fresh folder, a holidays.tsv path
 * in it, a WorkCalendar and a HolidayImporter bound to both, so an import writes the file and
 * updates the calendar. HolidayFile reads that file back, and HolidayFileWatch follows it while
 * another importer rewrites it.
 */
#include "common/CivilDate.h"
#include "interchange/HolidayCalendarFile.h"
#include "interchange/HolidayImport.h"
#include "workdays/HolidayFile.h"
#include "workdays/HolidayFileWatch.h"
#include "workdays/WorkCalendar.h"

#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quellora {
namespace {

QByteArray Fixture(const char *name) {
  return test::FileBytes(QStringLiteral(QUELLORA_SOURCE_DIR "/tests/workdays/fixtures/") +
                         QLatin1String(name));
}

// Converts a civil date into the day number the calendar is queried with: the count from
// DaysFromCivil, shifted so that civil::kDateTimeDayZero becomes 0.
qint64 Day(int year, int month, int day) {
  return civil::DaysFromCivil(year, month, day) - civil::kDateTimeDayZero;
}

// "2027-02-07 休 春节" for each row, to compare tables at a glance.
QStringList Lines(const HolidayTable &table) {
  QStringList lines;
  for (const HolidayRow &row : table.Rows()) {
    lines << QStringLiteral("%1-%2-%3 %4 %5")
                 .arg(row.year)
                 .arg(row.month, 2, 10, QLatin1Char('0'))
                 .arg(row.day, 2, 10, QLatin1Char('0'))
                 .arg(row.dayOff ? QStringLiteral("休") : QStringLiteral("班"))
                 .arg(row.name);
  }
  return lines;
}

// Reads bytes that must be accepted. A refusal fails the test and returns an empty table, so the
// comparisons that follow fail with readable output instead of std::get throwing on the wrong
// alternative.
HolidayTable Table(const QByteArray &bytes) {
  auto read = ReadHolidayTable(bytes);
  if (auto *problem = std::get_if<HolidayTableProblem>(&read)) {
    ADD_FAILURE() << EnglishProblemText(*problem).toStdString();
    return {};
  }
  return std::get<HolidayTable>(read);
}

// The mirror of Table, for bytes that must be refused: an acceptance fails the test, printing the
// rows read joined by |, and returns a default problem.
HolidayTableProblem Refusal(const QByteArray &bytes) {
  auto read = ReadHolidayTable(bytes);
  if (auto *problem = std::get_if<HolidayTableProblem>(&read)) return *problem;
  ADD_FAILURE() << "accepted: " << Lines(std::get<HolidayTable>(read)).join(u'|').toStdString();
  return {};
}

// Builds one all-day VEVENT with CRLF line ends. The `extra` lines, such as a DTEND, go in just
// before END:VEVENT.
QByteArray Event(const char *start, const char *summary, const char *extra = "") {
  return QByteArray("BEGIN:VEVENT\r\nUID:x\r\nDTSTART;VALUE=DATE:") + start +
         "\r\nSUMMARY:" + summary + "\r\n" + extra + "END:VEVENT\r\n";
}

QByteArray Calendar(const QByteArray &events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//ZH\r\n" + events + "END:VCALENDAR\r\n";
}

// Rows come back in date order, and a make-up day whose summary names no holiday keeps an empty
// name, which is why the last expected line ends in a space.
TEST(HolidayCalendarTest, ReadsThePublishedKindOfCalendar) {
  // Multi-day events by DTEND and by DURATION, two make-up days, and events that are no day of
  // the arrangement: one without a marker, a timed one, a cancelled one.
  EXPECT_EQ(Lines(Table(Fixture("holidays-2027.ics"))),
            QStringList({"2027-01-01 休 元旦", "2027-01-02 休 元旦", "2027-01-03 休 元旦",
                         "2027-01-31 班 春节", "2027-02-06 休 春节", "2027-02-07 休 春节",
                         "2027-02-08 休 春节", "2027-02-09 休 春节", "2027-02-10 休 春节",
                         "2027-02-11 休 春节", "2027-02-12 休 春节", "2027-02-13 休 春节",
                         "2027-02-20 班 "}));
}

TEST(HolidayCalendarTest, RefusesWhatIsNoArrangement) {
  // line is the line number the problem must name, 0 where it names none. A null reason only asks
  // for some English text, without checking the line.
  struct Case {
    const char *what;
    QByteArray bytes;
    int line;
    const char *reason;
  };
  const Case cases[] = {
      {"a day both off and working",
       Calendar(Event("20271001", "国庆节 休", "DTEND;VALUE=DATE:20271008\r\n") +
                Event("20271003", "国庆节调休上班")),
       10, "2027-10-03 is listed both as a day off and as a working day"},
      {"no 休 or 班 at all", Calendar(Event("20270205", "除夕")), 0,
       "the calendar holds no event marked 休 or 班"},
      {"beyond the supported years", Calendar(Event("20500101", "元旦 休")), 4,
       "2050-01-01 is outside the years 1901 to 2049"},
      {"an end before the start",
       Calendar(Event("20271001", "国庆节 休", "DTEND;VALUE=DATE:20260101\r\n")), 0, nullptr},
      {"our table with a bad kind", "date\tkind\tname\n2027-01-01\t休\t元旦\n2027-01-02\tX\t元旦\n",
       3, "the kind 'X' is neither 休 nor 班"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const HolidayTableProblem problem = Refusal(c.bytes);
    if (c.reason == nullptr) {
      EXPECT_FALSE(problem.english.isEmpty());
      continue;
    }
    EXPECT_EQ(problem.line, c.line);
    EXPECT_EQ(problem.english, QString::fromUtf8(c.reason));
    // Every refusal with a pinned reason must also carry Chinese text; only its presence is
    // checked here.
    EXPECT_FALSE(problem.chinese.isEmpty());
  }
}

TEST(HolidayCalendarTest, NamesLoseMarkersBracketsAndCounters) {
  // Each pair is an event summary and the name expected from it. As the cases show, 休/班 markers,
  // words around them such as 假期 or 放假调休, brackets and day counters all go, and a summary made
  // only of markers leaves an empty name.
  const std::pair<const char *, const char *> cases[] = {
      {"国庆节 休", "国庆节"},
      {"春节假期", "春节"},
      {"调休上班", ""},
      {"补班（国庆节）", "国庆节"},
      {"春节 第3天/共7天", "春节"},
      {"劳动节放假调休 共5天", "劳动节"},
      {"中秋节、国庆节 休", "中秋节、国庆节"},
      {"【元旦】休", "元旦"},
  };
  for (const auto &[summary, name] : cases) {
    EXPECT_EQ(HolidayNameOfSummary(QString::fromUtf8(summary)), QString::fromUtf8(name)) << summary;
  }
}

class HolidayFileTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so the folder exists before path is built from it,
  // and calendar exists before the importer that is given it.
  QString folder = test::FreshFolder(QStringLiteral("holidays"));
  QString path = QDir(folder).filePath(QStringLiteral("holidays.tsv"));
  WorkCalendar calendar;
  HolidayImporter importer{path, calendar};
};

TEST_F(HolidayFileTest, AMissingFileIsNoImportedYearAndNoProblem) {
  auto loaded = HolidayFile(path).Load();
  ASSERT_TRUE(std::holds_alternative<HolidayTable>(loaded));
  EXPECT_TRUE(std::get<HolidayTable>(loaded).Empty());
}

TEST_F(HolidayFileTest, AnImportReplacesTheYearsItCoversAndKeepsTheOthers) {
  // The first import puts rows for both 2027 and 2028 in the file, so that the second import can
  // show 2027 replaced and 2028 kept.
  ASSERT_TRUE(importer
                  .FromBytes("2027-01-01\t休\t元旦\n2027-02-20\t班\t春节\n"
                             "2028-01-01\t休\t元旦\n")
                  .Imported());
  const HolidayImportOutcome second = importer.FromBytes(Fixture("holidays-2027.ics"));
  ASSERT_TRUE(second.Imported());
  // The fixture's 11 days off are three of 元旦 and eight of 春节 (02-06 to 02-13), and its 2 working
  // days are 01-31 and 02-20, as the first calendar test lists.
  EXPECT_EQ(second.EnglishLines(), QStringList({"imported 2027: 11 days off, 2 working days"}));
  EXPECT_EQ(second.ChineseMessage(),
            u"已导入 2027 年的节假日安排（休息日 11 天，调休上班 2 天）。");

  auto loaded = HolidayFile(path).Load();
  ASSERT_TRUE(std::holds_alternative<HolidayTable>(loaded));
  const HolidayTable &kept = std::get<HolidayTable>(loaded);
  EXPECT_EQ(kept.Years(), (std::set<int>{2027, 2028}));
  // The 2027 rows are replaced as a whole: 2027-02-20 now carries the fixture's empty name, no
  // longer the 春节 written by the first import.
  EXPECT_EQ(Lines(kept).filter(QStringLiteral("2027-")), Lines(second.taken));
  EXPECT_TRUE(Lines(kept).contains(QStringLiteral("2028-01-01 休 元旦")));
  // The calendar answers from the file as written.
  EXPECT_EQ(calendar.Imported().Rows(), kept.Rows());
  EXPECT_FALSE(calendar.Facts(Day(2027, 2, 20)).guessed);
  EXPECT_TRUE(calendar.IsWorking(Day(2027, 2, 20)));  // a Saturday made a working day
  EXPECT_TRUE(calendar.IsListedDayOff(Day(2027, 2, 8)));
}

TEST_F(HolidayFileTest, ARefusedImportChangesNothing) {
  ASSERT_TRUE(importer.FromBytes("2028-01-01\t休\t元旦\n").Imported());
  const QByteArray before = test::FileBytes(path);
  const QStringList entries = QDir(folder).entryList(QDir::Files);
  const HolidayImportOutcome refused =
      importer.FromBytes("2027-01-01\t休\t元旦\n2027-01-01\t班\t元旦\n");
  ASSERT_FALSE(refused.Imported());
  EXPECT_EQ(refused.ChineseMessage(),
            u"节假日表未导入：第 2 行：2027-01-01 既列为休息日又列为工作日");
  EXPECT_EQ(test::FileBytes(path), before);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), entries);
  EXPECT_FALSE(calendar.HasTable(2027));
  EXPECT_TRUE(calendar.HasTable(2028));
  // A source that cannot be read is refused as well, and it too leaves the file's bytes unchanged.
  const HolidayImportOutcome unreadable = importer.FromFile(folder + QStringLiteral("/none.ics"));
  EXPECT_FALSE(unreadable.Imported());
  EXPECT_EQ(test::FileBytes(path), before);
}

TEST_F(HolidayFileTest, ADamagedFileIsReportedKeptAndSetAsideBeforeAnImport) {
  const QByteArray damaged = "date\tkind\tname\n2027-01-01\t休\t元旦\n2027-13-01\t休\t?\n";
  test::WriteBytes(path, damaged);
  auto loaded = HolidayFile(path).Load();
  ASSERT_TRUE(std::holds_alternative<HolidayTableProblem>(loaded));
  EXPECT_EQ(EnglishProblemText(std::get<HolidayTableProblem>(loaded)),
            u"line 3: 2027-13-01 is not a date");
  EXPECT_EQ(test::FileBytes(path), damaged);

  // An earlier keepsake is never written over.
  test::WriteBytes(path + QStringLiteral(".bad"), "older");
  const HolidayImportOutcome outcome = importer.FromBytes("2028-01-01\t休\t元旦\n");
  ASSERT_TRUE(outcome.Imported());
  // Because path.bad is already taken, the damaged file goes aside under the next free name,
  // .bad.2, and the outcome reports that path.
  EXPECT_EQ(outcome.keptAside, path + QStringLiteral(".bad.2"));
  EXPECT_EQ(test::FileBytes(outcome.keptAside), damaged);
  EXPECT_EQ(test::FileBytes(path + QStringLiteral(".bad")), "older");
  EXPECT_TRUE(outcome.ChineseMessage().contains(outcome.keptAside));
  // Only the imported 2028 row remains; the damaged file's readable 2027 row is not carried into
  // the new file.
  EXPECT_EQ(Lines(std::get<HolidayTable>(HolidayFile(path).Load())),
            QStringList({"2028-01-01 休 元旦"}));
}

TEST_F(HolidayFileTest, TheWatchTakesAReplacedFileAndKeepsItsYearsOverADamagedOne) {
  HolidayFileWatch watch(path, calendar);
  // The watch loads the file once and then follows it; a missing file gives no problem back.
  EXPECT_FALSE(watch.LoadAndWatch().has_value());
  QSignalSpy reloaded(&watch, &HolidayFileWatch::Reloaded);
  WorkCalendar elsewhere;
  // A second importer with its own calendar writes the same path, so only the watch can carry the
  // change into `calendar`.
  HolidayImporter other(path, elsewhere);  // another process's import
  ASSERT_TRUE(other.FromBytes(Fixture("holidays-2027.ics")).Imported());
  // File change notices arrive asynchronously, so the test waits up to five seconds for Reloaded.
  ASSERT_TRUE(reloaded.wait(5000));
  EXPECT_TRUE(calendar.IsWorking(Day(2027, 2, 20)));

  // A damaged replacement must neither emit Reloaded nor drop the years already taken. The 600 ms
  // pause gives the watch time to react before the count is checked.
  test::WriteBytes(path, "not a table\n");
  QTest::qWait(600);
  EXPECT_EQ(reloaded.count(), 1);
  EXPECT_TRUE(calendar.IsWorking(Day(2027, 2, 20)));

  ASSERT_TRUE(other.FromBytes("2028-01-01\t休\t元旦\n").Imported());
  ASSERT_TRUE(reloaded.wait(5000));
  EXPECT_TRUE(calendar.HasTable(2028));
  EXPECT_FALSE(calendar.HasTable(2027));  // the damaged file was set aside, its years with it
}

}  // namespace
}  // namespace quellora
