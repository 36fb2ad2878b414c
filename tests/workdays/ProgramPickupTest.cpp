#include "CliRun.h"
#include "ProgramLaunch.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace quellora {
namespace {

// An import from the command line while the program runs on the same home: the program takes
// the new file without a restart.
TEST(ProgramPickupTest, TheRunningProgramTakesACommandLineImport) {
  const QString home = test::FreshFolder(QStringLiteral("pickup"));
  const QString trace = QDir(home).filePath(QStringLiteral("trace.txt"));
  QProcess program;
  test::StartProgram(program, test::ProgramEnvironment(trace),
                     {QStringLiteral("aa"), QStringLiteral("--home"), home});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(test::WaitForTrace(trace, QStringLiteral("started"), program, 60000));

  const test::CliRun imported = test::RunCli(
      home, {QStringLiteral("workday"), QStringLiteral("--import"),
             QStringLiteral(QUELLORA_SOURCE_DIR "/tests/workdays/fixtures/holidays-2027.ics")});
  ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
  EXPECT_TRUE(test::WaitForTrace(trace, QStringLiteral("holidays-reloaded"), program, 20000));

  program.terminate();
  if (!program.waitForFinished(10000)) program.kill();
}

}  // namespace
}  // namespace quellora
