#include "DbTestSupport.h"
#include "cli/CliCommands.h"
#include "common/Home.h"
#include "db/LockDigest.h"
#include "settings/SettingsStore.h"

#include <QDir>

namespace quellora::test {
namespace {

QString DigestIn(const QString &path) {
  DbConnection connection;
  EXPECT_TRUE(connection.OpenAccessFile(path)) << path.toStdString();
  DbRecordset rs;
  rs.Attach(connection);
  return ReadLockDigest(rs);
}

TEST(HomeCommandTest, CreatesEverythingWithTheConfiguredInitialPassword) {
  const QString home = FreshFolder(QStringLiteral("home")) + QStringLiteral("/new");
  const HomePaths paths = PathsOf(home);
  QDir().mkpath(home);
  SettingsStore(paths.configFile)
      .WriteSetting(QStringLiteral("sz"), QStringLiteral("csmm"), QStringLiteral("24680"));
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 0);
  for (const QString &path : {paths.reminderDb, paths.addressBookDb, paths.notebookDb}) {
    EXPECT_EQ(DigestIn(path), PasswordDigest(QStringLiteral("24680")));
  }
  // A second run changes nothing and succeeds.
  const QByteArray before = FileBytes(paths.notebookDb);
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 0);
  EXPECT_EQ(FileBytes(paths.notebookDb), before);
}

TEST(HomeCommandTest, DefaultPasswordAndErrors) {
  const QString home = FreshFolder(QStringLiteral("home"));
  const HomePaths paths = PathsOf(home);
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 0);
  EXPECT_EQ(DigestIn(paths.reminderDb), QStringLiteral("f5a8dadd2939687c8cebc7c4f76b191f"));
  EXPECT_EQ(
      SettingsStore(paths.configFile).ReadSetting(QStringLiteral("sz"), QStringLiteral("csmm")),
      QStringLiteral("907381"));

  // A file of another layout is no data file, even though it is a sound database.
  const QByteArray reminders = FileBytes(paths.reminderDb);
  WriteBytes(paths.reminderDb, FileBytes(paths.notebookDb));
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 1);
  WriteBytes(paths.reminderDb, reminders);
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 0);

  WriteBytes(paths.addressBookDb, "broken");
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 1);
  EXPECT_EQ(FileBytes(paths.addressBookDb), QByteArray("broken"));
  EXPECT_EQ(cli::RunHomeCommand({home, {QStringLiteral("extra")}}), 2);
}

}  // namespace
}  // namespace quellora::test
