/*
 * Runs the built quellora-cli with its lunar command and checks its output. Each good date gives
 * one tab-separated line: the date, lunar year, month, day, leap flag, formatted text, and the
 * solar term or a dash. Bad dates are left out of standard output, reported on standard error, and
 * make the exit code 1.
 */
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace {

struct CliRun {
  int exitCode = -1;
  QString out, err;
};

// Writes the input and closes the write channel so the command sees the end of standard input. A
// crash gives exit code -1.
CliRun RunLunar(const QStringList &dates, const QByteArray &input = {}) {
  QProcess process;
  process.start(QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"),
                QStringList{QStringLiteral("lunar")} + dates);
  EXPECT_TRUE(process.waitForStarted());
  process.write(input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(LunarCommandTest, PrintsOneLinePerDateAndFailsAtTheEndForBadOnes) {
  const CliRun run =
      RunLunar({"2010-02-14", "1900-01-30", "2033-12-22", "2010-2-14", "2010-12-22", "2010-03-05"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, QStringLiteral("2010-02-14\t2010\t1\t1\t0\t庚寅[虎]年一月初一\t-\n"
                                    "2033-12-22\t2033\t11\t1\t1\t癸丑[牛]年闰十一月初一\t-\n"
                                    "2010-12-22\t2010\t11\t17\t0\t庚寅[虎]年十一月十七\t冬至\n"
                                    "2010-03-05\t2010\t1\t20\t0\t庚寅[虎]年一月二十\t-\n"));
  const QStringList errors = run.err.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(errors.size(), 2) << run.err.toStdString();
  EXPECT_TRUE(errors[0].contains(QStringLiteral("'1900-01-30'")));
  EXPECT_TRUE(errors[1].contains(QStringLiteral("'2010-2-14'")));
}

TEST(LunarCommandTest, ReadsDatesFromStandardInput) {
  // Blank lines are skipped and surrounding spaces are trimmed.
  const CliRun run = RunLunar({}, "2009-06-23\n\n  2100-12-31  \n");
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("2009-06-23\t2009\t5\t1\t1\t己丑[牛]年闰五月初一\t-\n"
                                    "2100-12-31\t2100\t12\t1\t0\t庚申[猴]年十二月初一\t-\n"));
  EXPECT_EQ(run.err, QString());
}

}  // namespace
