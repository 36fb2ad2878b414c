#include "ProgramLaunch.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace quellora {
namespace {

// The names of the X server's top-level windows, topmost first.
QStringList TopLevelNamesTopmostFirst() {
  QProcess xwininfo;
  xwininfo.start(QStringLiteral("xwininfo"),
                 {QStringLiteral("-root"), QStringLiteral("-children")});
  xwininfo.waitForFinished();
  QStringList names;
  const QRegularExpression line(QStringLiteral("^\\s+0x[0-9a-f]+ \"([^\"]*)\""));
  for (const QString &text : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(u'\n')) {
    if (const auto match = line.match(text); match.hasMatch()) names << match.captured(1);
  }
  return names;
}

// Without a window manager the window mapped last lies on top. A message shown during the
// splash must still lie above the main window that the splash opens after it, or it blocks that
// window unseen.
TEST(StartupMessageStackingTest, MessageStaysAboveTheMainWindowThatOpensAfterIt) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") ||
      QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) {
    GTEST_SKIP() << "needs an X server and xwininfo";
  }
  const QString home = test::FreshFolder(QStringLiteral("stacking"));
  ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("data")));
  {
    QFile damaged(QDir(home).filePath(QStringLiteral("data/jsb.dat")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a database, so start-up shows a message");
  }
  const QString trace = QDir(home).filePath(QStringLiteral("trace.txt"));
  QProcess program;
  test::StartProgram(program, test::ProgramEnvironment(trace, QStringLiteral("xcb")),
                     {QStringLiteral("--home"), home}, QProcess::ForwardedChannels);
  ASSERT_TRUE(program.waitForStarted());

  test::WaitForTrace(trace, QStringLiteral("main-window-shown"), program, 30000);
  ASSERT_TRUE(test::FileText(trace).contains(u"main-window-shown"))
      << test::FileText(trace).toStdString();
  QTest::qWait(500);  // let the server settle the stacking
  const QStringList names = TopLevelNamesTopmostFirst();
  const qsizetype notice = names.indexOf(QStringLiteral("提示"));
  const qsizetype main = names.indexOf(QStringLiteral("Quellora"));
  ASSERT_GE(notice, 0) << names.join(u',').toStdString();
  ASSERT_GE(main, 0) << names.join(u',').toStdString();
  EXPECT_LT(notice, main) << "the message lies under the main window: "
                          << names.join(u',').toStdString();

  program.terminate();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace quellora
