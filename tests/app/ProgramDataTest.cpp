/*
 * Tests ProgramData's start-up on a fresh home. Open returns a list of messages, empty when every
 * part opened, and the tests check which files it creates, loads, reports as damaged or leaves
 * untouched. PasswordLock is built on the ProgramData, so checks and changes go through the digest
 * copies kept in the reminder, address-book and notebook files. Several tests open the same home
 * twice: the first ProgramData lives in an inner scope, so it is gone before a second one reads
 * what it wrote.
 */
#include "TestEnvironment.h"
#include "app/ProgramData.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "lock/PasswordLock.h"
#include "reminders/ReminderRecord.h"

#include <gtest/gtest.h>
#include <QFile>

namespace quellora {
namespace {

const QString kInitial = QStringLiteral("907381");

// Uses EXPECT rather than ASSERT because the function returns a value; the error text is printed
// on failure.
HomePaths FreshHome() {
  const HomePaths paths = PathsOf(test::FreshFolder(QStringLiteral("data")));
  QString error;
  EXPECT_TRUE(EnsureHomeFolders(paths, &error)) << error.toStdString();
  return paths;
}

// Reads the digest through a new ProgramData, so the value comes from disk and not from an earlier
// instance's memory. Passing the initial digest does not replace one already stored, as the
// password-change test relies on.
QString DigestOnDisk(const HomePaths &paths, LockFile file) {
  ManualClock clock;
  ProgramData data(clock);
  EXPECT_TRUE(data.Open(paths, PasswordDigest(kInitial)).isEmpty());
  return data.ReadDigest(file);
}

TEST(ProgramDataTest, FirstStartWritesTheFilesAndTheLockAcceptsTheInitialPassword) {
  const HomePaths paths = FreshHome();
  ManualClock clock;
  ProgramData data(clock);
  EXPECT_TRUE(data.Open(paths, PasswordDigest(kInitial)).isEmpty());
  // A first Open on an empty home creates all three database files.
  for (const QString &file : {paths.reminderDb, paths.addressBookDb, paths.notebookDb}) {
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
  }
  PasswordLock lock(data);
  EXPECT_TRUE(lock.CheckPassword(kInitial));
  // A password one digit off the initial one is refused.
  EXPECT_FALSE(lock.CheckPassword(QStringLiteral("907380")));
}

TEST(ProgramDataTest, StartUpLoadsTheStoredRemindersIntoTheStore) {
  const HomePaths paths = FreshHome();
  {
    ManualClock clock;
    ProgramData data(clock);
    ASSERT_TRUE(data.Open(paths, PasswordDigest(kInitial)).isEmpty());
    for (const char *content : {"例会", "交房租"}) {
      ReminderRecord r;
      r.ksdate = r.jsdate = DateTime::FromParts(2030, 1, 5, 8, 30, 0);
      r.txnr = QString::fromUtf8(content);
      r.txbt = ReminderTitleOf(r.txnr);
      // Save returns 1 for each record written.
      ASSERT_EQ(data.Reminders().Save(r), 1);
    }
  }
  ManualClock clock;
  ProgramData data(clock);
  // The files already exist here, so an empty initial digest is passed.
  ASSERT_TRUE(data.Open(paths, QString()).isEmpty());
  ASSERT_EQ(data.Reminders().Records().size(), 2u);
  // Records keep save order: index 1 is the second reminder saved.
  EXPECT_EQ(data.Reminders().Records()[1].txnr, QStringLiteral("交房租"));
}

// The reminder file, whose copy of the digest every check reads, is damaged: the other files
// still let the user in (and out of the program).
TEST(ProgramDataTest, DamagedReminderFileLeavesTheOtherFilesToCheckThePassword) {
  const HomePaths paths = FreshHome();
  {
    QFile damaged(paths.reminderDb);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Plain text in place of the file means it cannot be opened as a database.
    damaged.write("this is not a database, only some bytes of text that fill a page");
  }
  ManualClock clock;
  ProgramData data(clock);
  EXPECT_EQ(data.Open(paths, PasswordDigest(kInitial)),
            QStringList{QStringLiteral("连接提醒数据库失败！")});
  // The damaged file yields an empty digest.
  EXPECT_TRUE(data.ReadDigest(LockFile::Reminders).isEmpty());
  PasswordLock lock(data);
  // The lock still answers, using the address-book and notebook copies.
  EXPECT_TRUE(lock.CanCheckPasswords());
  EXPECT_TRUE(lock.CheckPassword(kInitial));
  EXPECT_FALSE(lock.CheckPassword(QStringLiteral("907380")));
}

TEST(ProgramDataTest, PasswordChangeStoresTheSameDigestInAllThreeFiles) {
  const HomePaths paths = FreshHome();
  {
    ManualClock clock;
    ProgramData data(clock);
    ASSERT_TRUE(data.Open(paths, PasswordDigest(kInitial)).isEmpty());
    PasswordLock lock(data);
    // The new password is given twice, as new and as its confirmation.
    const PasswordChangeResult result =
        lock.ChangePassword(kInitial, QStringLiteral("新的"), QStringLiteral("新的"));
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.message, QStringLiteral("修改密码成功！"));
  }
  const QString digest = PasswordDigest(QStringLiteral("新的"));
  // Each file is read by its own fresh instance, so all three copies must hold the new digest.
  for (LockFile file : {LockFile::Reminders, LockFile::AddressBook, LockFile::Notebook}) {
    EXPECT_EQ(DigestOnDisk(paths, file), digest);
  }
}

TEST(ProgramDataTest, DamagedFileIsReportedAndTheRestOpens) {
  const HomePaths paths = FreshHome();
  {
    QFile damaged(paths.notebookDb);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("this is not a database, only some bytes of text that fill a page");
  }
  ManualClock clock;
  ProgramData data(clock);
  // Only the notebook is reported; the reminder and address-book files open.
  EXPECT_EQ(data.Open(paths, PasswordDigest(kInitial)),
            QStringList{QStringLiteral("连接记事本数据库失败！")});
  PasswordLock lock(data);
  EXPECT_TRUE(lock.CheckPassword(kInitial));
  // The notebook's copy cannot be checked, so a change stops before writing anything.
  EXPECT_EQ(lock.ChangePassword(kInitial, QStringLiteral("n"), QStringLiteral("n")).message,
            QStringLiteral("[02]密码文件出错！"));
  // The failed change left the old password working.
  EXPECT_TRUE(lock.CheckPassword(kInitial));
}

TEST(ProgramDataTest, StartUpReadsTheImportedHolidaysAndReportsADamagedTable) {
  const HomePaths paths = FreshHome();
  QFile file(paths.holidaysFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A tab-separated table with a header line and one 2027 entry; this first version is accepted.
  file.write("date\tkind\tname\n2027-02-20\t班\t春节\n");
  file.close();
  {
    ManualClock clock;
    ProgramData data(clock);
    ASSERT_TRUE(data.Open(paths, PasswordDigest(kInitial)).isEmpty());
    EXPECT_TRUE(data.Workdays().HasTable(2027));
  }
  const QByteArray damaged = "2027-02-20\t班\t春节\n2027-02-30\t休\t春节\n";
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(damaged);
  file.close();
  ManualClock clock;
  ProgramData data(clock);
  EXPECT_EQ(data.Open(paths, QString()),
            QStringList{QStringLiteral("节假日表%1无法使用（第 2 行：2027-02-30 不是一个日期），"
                                       "现只按内置的节假日安排；该文件保持原样。")
                            .arg(paths.holidaysFile)});
  // The damaged table is not used for 2027, while the databases still open with no reminders.
  EXPECT_FALSE(data.Workdays().HasTable(2027));
  EXPECT_EQ(data.Reminders().Count(), 0u);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The damaged file is left byte for byte as it was.
  EXPECT_EQ(file.readAll(), damaged);
}

}  // namespace
}  // namespace quellora
