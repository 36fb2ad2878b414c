/*
 * Drives the home command through cli::RunHomeCommand and the built command-line program. It must
 * create the three data files with the lock digest of the configured or default initial password,
 * and a second run must leave them unchanged. A data file that is broken, of another layout or
 * with the wrong columns makes it answer 1 and keep the file, and an extra argument makes it
 * answer 2. Unusable --home options are refused before anything is created.
 */
#include "DbTestSupport.h"
#include "cli/CliCommands.h"
#include "common/Home.h"
#include "db/LockDigest.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QProcess>

namespace quellora::test {
namespace {

// Answers the lock digest stored in the file at path, failing the test if the file does not open.
QString DigestIn(const QString &path) {
  DbConnection connection;
  EXPECT_TRUE(connection.OpenAccessFile(path)) << path.toStdString();
  DbRecordset rs;
  rs.Attach(connection);
  return ReadLockDigest(rs);
}

TEST(HomeCommandTest, CreatesEverythingWithTheConfiguredInitialPassword) {
  // The home lies one level below a new folder and is made here, so the settings file can be
  // written into it before the command runs.
  const QString home = FreshFolder(QStringLiteral("home")) + QStringLiteral("/new");
  const HomePaths paths = PathsOf(home);
  QDir().mkpath(home);
  ASSERT_TRUE(
      SettingsStore(paths.configFile)
          .WriteSetting(QStringLiteral("sz"), QStringLiteral("csmm"), QStringLiteral("24680")));
  // The csmm setting under sz holds the initial password, so each file's lock row gets the digest
  // of 24680 instead of the default's.
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 0);
  for (const QString &path : {paths.reminderDb, paths.addressBookDb, paths.notebookDb}) {
    EXPECT_EQ(DigestIn(path), PasswordDigest(QStringLiteral("24680")));
  }
  // A second run changes nothing and succeeds.
  const QByteArray before = FileBytes(paths.notebookDb);
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 0);
  // The notebook bytes are compared to show that the second run rewrote nothing.
  EXPECT_EQ(FileBytes(paths.notebookDb), before);
}

TEST(HomeCommandTest, DefaultPasswordAndErrors) {
  const QString home = FreshFolder(QStringLiteral("home"));
  const HomePaths paths = PathsOf(home);
  // With no settings file the default password is used and written to the configuration, and the
  // reminder file gets its digest.
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 0);
  EXPECT_EQ(DigestIn(paths.reminderDb), QStringLiteral("f5a8dadd2939687c8cebc7c4f76b191f"));
  EXPECT_EQ(
      SettingsStore(paths.configFile).ReadSetting(QStringLiteral("sz"), QStringLiteral("csmm")),
      QStringLiteral("907381"));

  // A file of another layout is no data file, even though it is a sound database.
  const QByteArray reminders = FileBytes(paths.reminderDb);
  // Copying the notebook over the reminder file gives a sound database without txsj, which fails
  // the command with 1; restoring the bytes makes it pass again.
  WriteBytes(paths.reminderDb, FileBytes(paths.notebookDb));
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 1);
  WriteBytes(paths.reminderDb, reminders);
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 0);
  // The table's name is right, its columns are not.
  const QByteArray notes = FileBytes(paths.notebookDb);
  {
    DbConnection connection;
    ASSERT_TRUE(connection.OpenAccessFile(paths.notebookDb));
    ASSERT_TRUE(connection.Execute(QStringLiteral("drop table jsbsj")));
    // A jsbsj with only three columns has the right table name, yet the command must still answer
    // 1.
    ASSERT_TRUE(connection.Execute(
        QStringLiteral("create table jsbsj (id integer primary key, bt text, nr text)")));
  }
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 1);
  WriteBytes(paths.notebookDb, notes);

  WriteBytes(paths.addressBookDb, "broken");
  // A broken file fails the command and keeps its bytes; an extra argument is a usage error
  // answered with 2.
  EXPECT_EQ(cli::RunHomeCommand({home, {}}), 1);
  EXPECT_EQ(FileBytes(paths.addressBookDb), QByteArray("broken"));
  EXPECT_EQ(cli::RunHomeCommand({home, {QStringLiteral("extra")}}), 2);
}

// A folder option that cannot name the folder meant (empty, as an unset variable gives, or not
// valid in the locale's encoding) is refused before anything is created, above all not the
// default home with the user's real reminders.
TEST(HomeCommandTest, UnusableHomeOptionsAreRefusedAndCreateNothing) {
  const QString user = FreshFolder(QStringLiteral("user"));
  const QString parent = FreshFolder(QStringLiteral("parent"));
  // Each option runs through sh, whose quoting and command substitution build the argument the
  // program sees.
  const QStringList options = {QStringLiteral("--home \"\""), QStringLiteral("--home="),
                               QStringLiteral("--home \"$(printf 'h\\377')\"")};
  for (const QString &option : options) {
    SCOPED_TRACE(option.toStdString());
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME points at an empty folder and the other home variables are removed, so a default home
    // would appear under user, where the check below would find it.
    environment.insert(QStringLiteral("HOME"), user);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("QUELLORA_HOME"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    cli.setProcessEnvironment(environment);
    // The working directory is another empty folder, which catches a home taken as an empty or
    // relative path.
    cli.setWorkingDirectory(parent);
    // The program path is passed as $0, which the script execs with the option and the home
    // command.
    cli.start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"), QStringLiteral("exec \"$0\" %1 home").arg(option),
               QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    // 2 is the usage-error answer, and the error output must name the option.
    EXPECT_EQ(cli.exitCode(), 2) << cli.readAllStandardOutput().toStdString();
    EXPECT_TRUE(cli.readAllStandardError().contains("--home"));
    EXPECT_EQ(QDir(user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
  }
}

}  // namespace
}  // namespace quellora::test
