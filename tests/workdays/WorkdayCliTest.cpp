/*
 * Runs the command-line workday command as a separate process and checks what it prints. Each date
 * gets one line with the date, 休 or 班, the holiday name or -, and a trailing * where no table
 * covers the year. The tests cover dates given as arguments and on standard input, and imports
 * from a file or standard input into holidays.tsv in a fresh home. They also cover refusals that
 * leave that file alone, a damaged file that falls back to the built-in table, and a day-by-day
 * check against the table's source.
 */
#include "cli/CliMain.h"
#include "cli/CliStore.h"
#include "common/CivilDate.h"
#include "common/Clock.h"

#include "CliRun.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

namespace quellora {
namespace {

using test::CliRun;

const QString kFixture =
    QStringLiteral(QUELLORA_SOURCE_DIR "/tests/workdays/fixtures/holidays-2027.ics");

// quellora-cli with `input` on its standard input.
CliRun RunWithInput(const QString &home, const QStringList &args, const QByteArray &input) {
  // All input is written and the write channel closed before waiting, so the command sees the end
  // of its input; a command reading until end of input would otherwise sit until the 120-second
  // limit.
  QProcess process;
  process.start(QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"),
                QStringList{QStringLiteral("--home"), home} + args);
  process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(120000);
  return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
}

class WorkdayCliTest : public ::testing::Test {
 protected:
  QString home = test::FreshFolder(QStringLiteral("workday-home"));
  QString holidays = QDir(home).filePath(QStringLiteral("holidays.tsv"));
};

TEST_F(WorkdayCliTest, AnswersEachDateFromTheTableOrTheWeekdayRule) {
  // The two impossible or out-of-range dates are reported on standard error and make the exit code
  // 1. The valid dates are still answered, in argument order.
  const CliRun run =
      test::RunCli(home, {"workday", "2026-10-01", "2026-10-10", "2026-10-11", "2026-10-12",
                          "2030-01-05", "2030-01-07", "2026-02-30", "1900-12-31"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, QStringLiteral("2026-10-01\t休\t国庆节\n"  // a holiday
                                    "2026-10-10\t班\t国庆节\n"  // a make-up Saturday
                                    "2026-10-11\t休\t-\n"       // a plain Sunday
                                    "2026-10-12\t班\t-\n"       // a plain Monday
                                    "2030-01-05\t休\t-\t*\n"    // a year without a table
                                    "2030-01-07\t班\t-\t*\n"));
  EXPECT_EQ(run.err,
            QStringLiteral("quellora-cli workday: '2026-02-30' is not a date from 1901-01-01 to "
                           "2049-12-31\nquellora-cli workday: '1900-12-31' is not a date from "
                           "1901-01-01 to 2049-12-31\n"));
  // On standard input, blank lines are skipped and surrounding spaces trimmed; with no bad date
  // the exit code is 0.
  const CliRun piped = RunWithInput(home, {"workday"}, "2026-10-01\n\n 2026-10-11 \n");
  EXPECT_EQ(piped.code, 0) << piped.err.toStdString();
  EXPECT_EQ(piped.out, QStringLiteral("2026-10-01\t休\t国庆节\n2026-10-11\t休\t-\n"));
  // An unknown option is a usage error, with exit code 2.
  EXPECT_EQ(test::RunCli(home, {"workday", "--frobnicate"}).code, 2);
  // A look creates nothing in the home.
  EXPECT_TRUE(QDir(home).isEmpty());
}

TEST_F(WorkdayCliTest, AnImportLastsAndTheRunningCommandsSeeIt) {
  const CliRun imported = test::RunCli(home, {"workday", "--import", kFixture});
  ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
  EXPECT_EQ(imported.out, QStringLiteral("imported 2027: 11 days off, 2 working days\n"));

  // 2027-02-20 has no name because the fixture's make-up event names none. 2028 has no table yet,
  // so its answer is marked *.
  const CliRun after = test::RunCli(home, {"workday", "2027-02-07", "2027-02-20", "2028-01-01"});
  EXPECT_EQ(after.out, QStringLiteral("2027-02-07\t休\t春节\n2027-02-20\t班\t-\n"
                                      "2028-01-01\t休\t-\t*\n"));
  // Standard input, merged over the year already there.
  const CliRun piped = RunWithInput(home, {"workday", "--import", "-"}, "2028-01-03\t班\t元旦\n");
  EXPECT_EQ(piped.code, 0) << piped.err.toStdString();
  // The summary line says "day" in the singular after a count of one.
  EXPECT_EQ(piped.out, QStringLiteral("imported 2028: 0 days off, 1 working day\n"));
  EXPECT_EQ(test::RunCli(home, {"workday", "2027-01-01", "2028-01-03"}).out,
            QStringLiteral("2027-01-01\t休\t元旦\n2028-01-03\t班\t元旦\n"));

  // The reading commands' store takes the same years.
  ASSERT_EQ(test::RunCli(home, {"home"}).code, 0);
  SystemClock clock;
  // The store is opened in this process, so it reads holidays.tsv through the program's own code
  // rather than through a command's output.
  cli::CliStore store(clock);
  int code = 0;
  ASSERT_TRUE(store.OpenToRead(cli::CliContext{home, {}}, &code));
  EXPECT_TRUE(store.workdays.HasTable(2027));
  EXPECT_TRUE(store.workdays.HasTable(2028));
}

TEST_F(WorkdayCliTest, ARefusalNamesTheLineAndChangesNothing) {
  ASSERT_EQ(test::RunCli(home, {"workday", "--import", kFixture}).code, 0);
  const QByteArray before = test::FileBytes(holidays);
  const QString bad = QDir(home).filePath(QStringLiteral("bad.tsv"));
  test::WriteBytes(bad, "2027-05-01\t休\t劳动节\n2027-05-01\t班\t劳动节\n");
  const CliRun refused = test::RunCli(home, {"workday", "--import", bad});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, QString());
  EXPECT_EQ(refused.err, QStringLiteral("quellora-cli: %1 refused, nothing imported: line 2: "
                                        "2027-05-01 is listed both as a day off and as a working "
                                        "day\n")
                             .arg(bad));
  EXPECT_EQ(test::FileBytes(holidays), before);
  // --import without a source is a usage error, with exit code 2.
  EXPECT_EQ(test::RunCli(home, {"workday", "--import"}).code, 2);
}

TEST_F(WorkdayCliTest, ADamagedFileIsReportedAndTheBuiltInTableStillAnswers) {
  // The only row has the kind X and no name field, which makes the whole file unusable.
  test::WriteBytes(holidays, "2027-01-01\tX\n");
  const CliRun run = test::RunCli(home, {"workday", "2026-10-01", "2027-01-01"});
  EXPECT_EQ(run.code, 0);
  // 2026-10-01 still comes from the built-in table. 2027-01-01, a Friday, falls to the weekday
  // rule and gets a * because nothing covers 2027.
  EXPECT_EQ(run.out, QStringLiteral("2026-10-01\t休\t国庆节\n2027-01-01\t班\t-\t*\n"));
  EXPECT_EQ(run.err, QStringLiteral("quellora-cli: cannot use %1: line 1: the kind 'X' is neither "
                                    "休 nor 班; the built-in holiday table alone is used\n")
                         .arg(holidays));
  // Only answering dates leaves the damaged file in place, byte for byte.
  EXPECT_EQ(test::FileBytes(holidays), "2027-01-01\tX\n");
}

// The table's own source and the weekday rule, read here without the program's code, against
// every day the command answers for the years built in.
TEST_F(WorkdayCliTest, AgreesWithTheBuiltInTableOnEveryDay) {
  // Maps each date to its three source fields; the header and any line without exactly three
  // fields are skipped.
  std::map<QString, QStringList> listed;
  QFile source(QStringLiteral(QUELLORA_SOURCE_DIR "/src/workdays/holidays-cn.tsv"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  for (const QString &line : QString::fromUtf8(source.readAll()).split(u'\n')) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() == 3 && fields[0] != QLatin1String("date")) listed[fields[0]] = fields;
  }
  QByteArray input;
  QStringList expected;
  const qint64 first = civil::DaysFromCivil(2007, 1, 1);
  const qint64 last = civil::DaysFromCivil(2026, 12, 31);
  // Every day from 2007-01-01 to 2026-12-31 is sent as one input line, in order, so output line i
  // answers day i.
  for (qint64 day = first; day <= last; ++day) {
    const civil::Date d = civil::CivilFromDays(day);
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(d.year)
                             .arg(d.month, 2, 10, QLatin1Char('0'))
                             .arg(d.day, 2, 10, QLatin1Char('0'));
    input += date.toUtf8() + '\n';
    // 1970-01-01 (day 0 of this count) was a Thursday.
    const qint64 fromMonday = civil::FloorMod(day + 3, 7);
    const auto found = listed.find(date);
    // A listed date must come back exactly as its source row. Any other day gets the weekday rule
    // with the name - and no *, since every year in this range has a table.
    expected << (found != listed.end() ? found->second.join(u'\t')
                                       : date + (fromMonday < 5 ? QStringLiteral("\t班\t-")
                                                                : QStringLiteral("\t休\t-")));
  }
  const CliRun run = RunWithInput(home, {"workday"}, input);
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), expected.size());
  int wrong = 0;
  // Reporting stops after ten mismatches, so one consistent error does not flood the log.
  for (qsizetype i = 0; i < lines.size() && wrong < 10; ++i) {
    if (lines[i] != expected[i]) {
      ++wrong;
      ADD_FAILURE() << lines[i].toStdString() << " != " << expected[i].toStdString();
    }
  }
}

}  // namespace
}  // namespace quellora
