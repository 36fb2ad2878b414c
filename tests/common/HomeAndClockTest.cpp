/*
 * Checks how the data folder is chosen from an explicit path and the environment, the file paths
 * laid out under it, folder creation, and the manual and system clocks. ScopedEnv changes
 * variables for one scope and puts the old values back when it is destroyed. Nested scopes
 * therefore let each block see a different mix of variables while HOME stays fixed for the whole
 * test.
 */
#include "common/Clock.h"
#include "common/Home.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quellora {
namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const QString &value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    // A null value unsets the variable, while an empty but non-null value sets it to empty; the
    // third block of ResolutionOrder relies on that difference.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value.toUtf8());
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char *name_;
  bool had_;
  QByteArray old_;
};

TEST(Home, ResolutionOrder) {
  const QString root = test::FreshFolder();
  const ScopedEnv home("HOME", root + QStringLiteral("/user"));
  {
    const ScopedEnv q("QUELLORA_HOME", root + QStringLiteral("/env"));
    const ScopedEnv x("XDG_DATA_HOME", root + QStringLiteral("/xdg"));
    // An explicit argument wins over both variables, and its trailing slash is dropped.
    EXPECT_EQ(ResolveHome(root + QStringLiteral("/opt/")), root + QStringLiteral("/opt"));
    EXPECT_EQ(ResolveHome(QString()), root + QStringLiteral("/env"));
  }
  {
    const ScopedEnv q("QUELLORA_HOME", QString());
    const ScopedEnv x("XDG_DATA_HOME", root + QStringLiteral("/xdg"));
    // With QUELLORA_HOME unset, "quellora" is appended to XDG_DATA_HOME.
    EXPECT_EQ(ResolveHome(QString()), root + QStringLiteral("/xdg/quellora"));
  }
  {
    const ScopedEnv q("QUELLORA_HOME", QStringLiteral(""));
    const ScopedEnv x("XDG_DATA_HOME", QStringLiteral(""));
    // Empty values fall through just like unset ones, leaving HOME/.local/share/quellora.
    EXPECT_EQ(ResolveHome(QString()), root + QStringLiteral("/user/.local/share/quellora"));
  }
  // A relative argument is resolved against the current directory.
  EXPECT_EQ(ResolveHome(QStringLiteral("rel/dir")), QDir::current().absoluteFilePath("rel/dir"));
}

TEST(Home, PathsAndFolders) {
  const QString home = test::FreshFolder() + QStringLiteral("/a/b");
  const HomePaths p = PathsOf(home);
  EXPECT_EQ(p.configFile, home + QStringLiteral("/config.ini"));
  EXPECT_EQ(p.reminderDb, home + QStringLiteral("/data/tx.dat"));
  EXPECT_EQ(p.addressBookDb, home + QStringLiteral("/data/txl.dat"));
  EXPECT_EQ(p.notebookDb, home + QStringLiteral("/data/jsb.dat"));
  EXPECT_EQ(p.skinDir, home + QStringLiteral("/Skin"));

  QString error;
  ASSERT_TRUE(EnsureHomeFolders(p, &error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo(p.dataDir).isDir());
  EXPECT_TRUE(QFileInfo(p.skinDir).isDir());
  EXPECT_TRUE(EnsureHomeFolders(p, &error));  // nothing to do the second time

  const HomePaths blocked = PathsOf(test::FreshFolder());
  // A plain file where the data folder should be makes creation fail, and the error has to name
  // that path.
  QFile file(blocked.dataDir);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_FALSE(EnsureHomeFolders(blocked, &error));
  EXPECT_TRUE(error.contains(blocked.dataDir));
}

TEST(Clock, ManualClockStepsWallAndBootTimeTogether) {
  // Boot time starts at 5000 ms and moves with every Advance call: after 1 s it is 6000, and after
  // 999 + 1 ms it is 7000.
  ManualClock clock(DateTime::FromParts(2024, 1, 31, 23, 59, 59), 5000);
  clock.AdvanceSeconds(1);
  EXPECT_EQ(FormatDateTime(clock.Now()), QStringLiteral("2024-02-01 00:00:00"));
  EXPECT_EQ(clock.MillisecondsSinceBoot(), 6000);
  clock.AdvanceMilliseconds(999);
  // 999 ms are kept below the second and do not yet show in Now(); the next millisecond does.
  EXPECT_EQ(clock.Now().Second(), 0);
  clock.AdvanceMilliseconds(1);
  EXPECT_EQ(clock.Now().Second(), 1);
  clock.AdvanceMinutes(-2);
  EXPECT_EQ(FormatDateTime(clock.Now()), QStringLiteral("2024-01-31 23:58:01"));
  clock.Set(DateTime::FromParts(2030, 5, 5));
  EXPECT_EQ(FormatDateTime(clock.Now(), DateTimeFormat::Date), QStringLiteral("2030-05-05"));
  // Set moves only the wall time, so boot time keeps the 7000 − 120000 = −113000 that the
  // minus-two-minute step left, negative value included.
  EXPECT_EQ(clock.MillisecondsSinceBoot(), 7000 - 120000);
}

TEST(Clock, SystemClockFollowsTheWallAndBootClocks) {
  const SystemClock clock;
  const DateTime before = DateTime::FromQDateTime(QDateTime::currentDateTime());
  const DateTime now = clock.Now();
  // The 0 to 2 second window allows for the time between reading the system time and calling
  // Now().
  EXPECT_LE(ElapsedUnits(now, before, IntervalUnit::Seconds), 2);
  EXPECT_GE(ElapsedUnits(now, before, IntervalUnit::Seconds), 0);
  const qint64 boot = clock.MillisecondsSinceBoot();
  EXPECT_GT(boot, 0);
  EXPECT_GE(clock.MillisecondsSinceBoot(), boot);
}

}  // namespace
}  // namespace quellora
