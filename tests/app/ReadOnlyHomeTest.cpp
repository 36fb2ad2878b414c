/*
 * Starts the program binary as a separate process on a home that holds one reminder and has been
 * made unwritable. It reads the trace file the program writes to check that the home is reported
 * once and the reminder is still loaded. Then it ends the process with terminate and expects a
 * normal exit with code 0. Start picks how to make the home read-only from the effective user id,
 * and TearDown restores owner permissions on the same folders and files.
 */
#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "app/ProgramData.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "reminders/ReminderRecord.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace quellora {
namespace {

const QString kBinary = test::ProgramPath();

// A home with data in it, then made read-only: as root through a read-only bind mount in a
// private mount namespace (root writes through permissions), otherwise by its permissions.
class ReadOnlyHomeTest : public ::testing::Test {
 protected:
  HomePaths paths = PathsOf(test::FreshFolder(QStringLiteral("read-only-home")));

  // The data is written through ProgramData while the home is still writable.
  void SetUp() override {
    QString error;
    ASSERT_TRUE(EnsureHomeFolders(paths, &error));
    ManualClock clock;
    ProgramData data(clock);
    ASSERT_TRUE(data.Open(paths, PasswordDigest(QStringLiteral("907381"))).isEmpty());
    ReminderRecord r;
    r.ksdate = r.jsdate = DateTime::FromParts(2030, 1, 5, 8, 30, 0);
    r.txnr = QStringLiteral("例会");
    r.txbt = ReminderTitleOf(r.txnr);
    ASSERT_EQ(data.Reminders().Save(r), 1);
  }

  // The same list is locked in Start and unlocked in TearDown.
  QStringList Files() const {
    return {paths.configFile, paths.reminderDb, paths.addressBookDb, paths.notebookDb};
  }

  // Directories get execute as well as read and write, so they can be entered and listed again.
  void TearDown() override {
    for (const QString &dir : {paths.home, paths.dataDir}) {
      QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (const QString &file : Files()) {
      QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
  }

  // Starts the program on the read-only home; false when this machine cannot make it read-only.
  bool Start(QProcess &process, const QString &trace) {
    process.setProcessEnvironment(test::ProgramEnvironment(trace));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList arguments = {QStringLiteral("aa"), QStringLiteral("--home"), paths.home};
    // Non-root: the files become read-only, and the folders readable and enterable but not
    // writable, so nothing can be created or changed.
    if (::geteuid() != 0) {
      for (const QString &file : Files()) QFile::setPermissions(file, QFile::ReadOwner);
      for (const QString &dir : {paths.dataDir, paths.home}) {
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
      }
      process.start(kBinary, arguments);
      return true;
    }
    // Checks that a private mount namespace can be made here; if not, Start returns false and the
    // test is skipped.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")});
    if (!probe.waitForFinished() || probe.exitCode() != 0) return false;
    // Arguments map as $0=sh, $1=home, then the binary and its arguments. The home is bind-mounted
    // onto itself and remounted read-only, and shift drops $1 so exec runs the binary with "aa
    // --home" and the path.
    const QString script = QStringLiteral(
        "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"");
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                              script, QStringLiteral("sh"), paths.home, kBinary} +
                      arguments);
    return true;
  }
};

TEST_F(ReadOnlyHomeTest, ProgramSaysSoAndRunsOnWithTheDataItCanRead) {
  const QString trace = QDir(test::FreshFolder()).filePath(QStringLiteral("trace.txt"));
  QProcess program;
  if (!Start(program, trace)) GTEST_SKIP() << "cannot make a folder read-only here";
  ASSERT_TRUE(program.waitForStarted());
  // Waits up to 15 s for the trace to show the notice about the unwritable home.
  ASSERT_TRUE(test::WaitForTrace(trace, QStringLiteral("notice 无法写入"), program, 15000))
      << "no message about the read-only home; the program "
      << (program.state() == QProcess::NotRunning ? "ended" : "runs") << "\n"
      << test::FileText(trace).toStdString();
  // Every data file still opened: no other message, and the reminder is there.
  const QString lines = test::FileText(trace);
  // Exactly one notice line: no data file failed to open.
  EXPECT_EQ(lines.count(QStringLiteral("notice ")), 1) << lines.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("reminders-loaded 1"))) << lines.toStdString();
  EXPECT_EQ(program.state(), QProcess::Running);

  // terminate asks the process to end; a clean handling of it gives a normal exit with code 0.
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace quellora
