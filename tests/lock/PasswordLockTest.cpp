/*
 * Exercises PasswordLock over MemoryLockDigestFiles, an in-memory digest per lock file that the
 * fixture seeds with the digest of kInitial. The tests cover which stored digest a check uses and
 * the fallback between files, how Login sets passwordAccepted and loggedIn depending on
 * keep-login, which commands keep or clear an earlier acceptance, when NeedsLogin asks for the
 * login page, and the order of checks and results of ChangePassword. Table tests build a fresh
 * PasswordLock per row over the shared files so one row's acceptance cannot carry into the next.
 */
#include "MemoryLockDigestFiles.h"
#include "common/PasswordDigest.h"
#include "lock/PasswordLock.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

const QString kInitial = QStringLiteral("907381");

class PasswordLockTest : public ::testing::Test {
 protected:
  // Declared before lock so it is built first; members initialise in declaration order, and lock
  // is constructed from it.
  MemoryLockDigestFiles files{PasswordDigest(kInitial)};
  PasswordLock lock{files};
};

TEST_F(PasswordLockTest, OnlyTheStoredPasswordIsAccepted) {
  EXPECT_TRUE(lock.CheckPassword(kInitial));
  // An empty string, a neighbouring digit and a trailing space are all refused: the input is not
  // trimmed.
  for (const QString &wrong : {QString(), QStringLiteral("907382"), QStringLiteral("907381 ")}) {
    EXPECT_FALSE(lock.CheckPassword(wrong)) << wrong.toStdString();
  }
  // The reminder file's copy is the only one consulted while it gives one.
  files.Set(LockFile::AddressBook, PasswordDigest(QStringLiteral("other")));
  EXPECT_TRUE(lock.CheckPassword(kInitial));
  EXPECT_FALSE(lock.CheckPassword(QStringLiteral("other")));
}

// A reminder file that could not be opened gives no digest; the lock then checks against the
// first other file that does, and says so when none does.
TEST_F(PasswordLockTest, WithoutTheReminderCopyTheNextFileThatGivesOneIsChecked) {
  struct FallbackCase {
    const char *name;
    const char *reminders, *addressBook, *notebook;  // nullptr: no digest
    const char *accepted;                            // nullptr: nothing can be checked
  };
  // With the reminder copy missing, the address-book digest a is used ahead of the notebook's b;
  // only when both are missing is the notebook consulted.
  const FallbackCase cases[] = {
      {"reminder file missing", nullptr, "a", "b", "a"},
      {"only the notebook", nullptr, nullptr, "b", "b"},
      {"none", nullptr, nullptr, nullptr, nullptr},
  };
  for (const FallbackCase &c : cases) {
    auto digestOf = [](const char *p) {
      return p ? PasswordDigest(QString::fromUtf8(p)) : QString();
    };
    // All three files are reset every row because the rows share the fixture's files.
    files.Set(LockFile::Reminders, digestOf(c.reminders));
    files.Set(LockFile::AddressBook, digestOf(c.addressBook));
    files.Set(LockFile::Notebook, digestOf(c.notebook));
    EXPECT_EQ(lock.CanCheckPasswords(), c.accepted != nullptr) << c.name;
    if (c.accepted) {
      EXPECT_TRUE(lock.CheckPassword(QString::fromUtf8(c.accepted))) << c.name;
    }
    // Nothing is accepted without a stored digest, not even the empty password.
    EXPECT_FALSE(lock.CheckPassword(QString())) << c.name;
    // The fallback digest stands in place of the reminder copy, so kInitial is refused in every
    // row here.
    EXPECT_FALSE(lock.CheckPassword(kInitial)) << c.name;
  }
}

TEST_F(PasswordLockTest, LoginAcceptsThePendingOperationAndLogsInOnlyWithKeepLogin) {
  lock.Enter(LockCommand::Add);
  EXPECT_FALSE(lock.Login(QStringLiteral("x")));
  EXPECT_FALSE(lock.State().passwordAccepted);
  EXPECT_TRUE(lock.Login(kInitial));
  EXPECT_TRUE(lock.State().passwordAccepted);
  // Without keep-login a correct password only accepts the pending operation; the user is not
  // logged in.
  EXPECT_FALSE(lock.State().loggedIn);

  lock.SetKeepLogin(true);
  EXPECT_TRUE(lock.Login(kInitial));
  EXPECT_TRUE(lock.State().loggedIn);
  // Clearing the box withdraws the acceptance but not the login.
  lock.SetKeepLogin(false);
  EXPECT_FALSE(lock.State().passwordAccepted);
  EXPECT_TRUE(lock.State().loggedIn);
  // Logout also resets keepLogin, so a later login needs SetKeepLogin(true) again to log in.
  lock.Logout();
  EXPECT_FALSE(lock.State().loggedIn);
  EXPECT_FALSE(lock.State().keepLogin);
}

// Which commands keep an earlier acceptance: the same-key rule and the commands that never
// clear it.
TEST_F(PasswordLockTest, CommandsClearTheAcceptanceByTheirRule) {
  struct ClearCase {
    LockCommand previous;
    LockCommand command;
    bool keepsAcceptance;
  };
  // Add, Modify, Delete, AddressBook and Notebook keep the acceptance only when the same command
  // follows; Settings, ChangePassword, View, Skin and Calendar clear it even when repeated; after
  // Settings, MenuExit keeps it and CloseButton clears it.
  const ClearCase cases[] = {
      {LockCommand::Add, LockCommand::Add, true},
      {LockCommand::View, LockCommand::Add, false},
      {LockCommand::Modify, LockCommand::Modify, true},
      {LockCommand::Add, LockCommand::Modify, false},
      {LockCommand::Delete, LockCommand::Delete, true},
      {LockCommand::AddressBook, LockCommand::AddressBook, true},
      {LockCommand::Notebook, LockCommand::Notebook, true},
      {LockCommand::Settings, LockCommand::Settings, false},
      {LockCommand::ChangePassword, LockCommand::ChangePassword, false},
      {LockCommand::View, LockCommand::View, false},
      {LockCommand::Skin, LockCommand::Skin, false},
      {LockCommand::Calendar, LockCommand::Calendar, false},
      {LockCommand::Settings, LockCommand::MenuExit, true},
      {LockCommand::Settings, LockCommand::CloseButton, false},
  };
  for (const ClearCase &c : cases) {
    // A new lock per row, so each row starts unaccepted and logged out.
    PasswordLock fresh(files);
    fresh.Enter(c.previous);
    ASSERT_TRUE(fresh.Login(kInitial));
    fresh.Enter(c.command);
    EXPECT_EQ(fresh.State().passwordAccepted, c.keepsAcceptance)
        << KeyOf(c.previous).toStdString() << " then " << KeyOf(c.command).toStdString();
  }
  // Logged in, nothing clears it.
  lock.SetKeepLogin(true);
  ASSERT_TRUE(lock.Login(kInitial));
  for (LockCommand command : {LockCommand::View, LockCommand::Settings, LockCommand::CloseButton}) {
    lock.Enter(command);
    EXPECT_TRUE(lock.State().passwordAccepted);
  }
}

TEST_F(PasswordLockTest, ExitWaitsUnderItsKeyOnlyWhenAsked) {
  lock.Enter(LockCommand::Settings);
  lock.Enter(LockCommand::CloseButton);
  // CloseButton after Settings leaves the pending operation under the Settings key; only
  // SetPendingExit moves it to the exit key.
  EXPECT_EQ(KeyOf(lock.State().pendingOperation), lockkeys::kSettings);
  lock.SetPendingExit();
  EXPECT_EQ(KeyOf(lock.State().pendingOperation), lockkeys::kExit);
  // A second press of 关闭 after the password keeps the acceptance.
  ASSERT_TRUE(lock.Login(kInitial));
  lock.Enter(LockCommand::CloseButton);
  EXPECT_TRUE(lock.State().passwordAccepted);
}

TEST_F(PasswordLockTest, LoginPageRules) {
  struct GateCase {
    LockCommand command;
    LockFlags flags;
    bool protectedReminder;
    bool accepted;
    bool loggedIn;
    bool needsLogin;
  };
  // none leaves every flag at its default; all sets the three given flags to true.
  const LockFlags none{};
  const LockFlags all{true, true, true};
  // Reading the rows: Add asks only when flags are set and nothing was accepted; Modify and Delete
  // also ask for a protected reminder; AddressBook, Settings and MenuExit ask without acceptance,
  // Settings even when logged in; CloseButton asks unless both accepted and logged in; View,
  // ChangePassword, Skin and Calendar never ask here.
  const GateCase cases[] = {
      {LockCommand::Add, none, false, false, false, false},
      {LockCommand::Add, all, false, false, false, true},
      {LockCommand::Add, all, false, true, false, false},
      {LockCommand::Modify, none, false, false, false, false},
      {LockCommand::Modify, none, true, false, false, true},
      {LockCommand::Modify, all, false, true, false, false},
      {LockCommand::Delete, none, true, false, false, true},
      {LockCommand::Delete, all, false, false, false, true},
      {LockCommand::AddressBook, none, false, false, false, true},
      {LockCommand::AddressBook, none, false, true, false, false},
      {LockCommand::Notebook, none, false, false, true, false},
      {LockCommand::Settings, none, false, false, false, true},
      {LockCommand::Settings, none, false, false, true, true},
      {LockCommand::CloseButton, none, false, true, false, true},
      {LockCommand::CloseButton, none, false, false, true, true},
      {LockCommand::CloseButton, none, false, true, true, false},
      {LockCommand::MenuExit, none, false, false, false, true},
      {LockCommand::View, all, true, false, false, false},
      {LockCommand::ChangePassword, all, false, false, false, false},
      {LockCommand::Skin, all, false, false, false, false},
      {LockCommand::Calendar, all, false, false, false, false},
  };
  // Printed on failure to tell which row broke, since the cases carry no names.
  int row = 0;
  for (const GateCase &c : cases) {
    PasswordLock fresh(files);
    if (c.loggedIn) fresh.SetKeepLogin(true);
    if (c.accepted || c.loggedIn) {
      ASSERT_TRUE(fresh.Login(kInitial));
    }
    // Logged-in rows are reached by logging in with keep-login and then withdrawing the
    // acceptance, as the Login test above shows.
    if (!c.accepted && c.loggedIn) fresh.SetKeepLogin(false);  // logged in, acceptance withdrawn
    EXPECT_EQ(fresh.NeedsLogin(c.command, c.flags, c.protectedReminder), c.needsLogin)
        << "row " << row;
    ++row;
  }
}

TEST_F(PasswordLockTest, ChangeStopsAtTheFirstFailingCheck) {
  // A stale notebook digest lets a request that passes every input check still fail at the file
  // check.
  files.Set(LockFile::Notebook, PasswordDigest(QStringLiteral("stale")));
  struct ChangeCase {
    QString oldPassword, newPassword, confirmation;
    QString message;
  };
  const QString n = QStringLiteral("secret");
  // The rows show the order: empty old, empty new, empty confirmation, then the mismatch, which
  // wins even over a wrong old password, then the old password, then the files, which the stale
  // notebook fails with the [02] message.
  const ChangeCase cases[] = {
      {QString(), QString(), QString(), QStringLiteral("请输入原密码！")},
      {kInitial, QString(), n, QStringLiteral("请输入新密码！")},
      {kInitial, n, QString(), QStringLiteral("请输入确认密码！")},
      {QStringLiteral("wrong"), n, QStringLiteral("secreT"),
       QStringLiteral("二次输入的新密码不相同！")},
      {QStringLiteral("wrong"), n, n, QStringLiteral("密码文件出错！")},
      {kInitial, n, n, QStringLiteral("[02]密码文件出错！")},
  };
  lock.SetKeepLogin(true);
  ASSERT_TRUE(lock.Login(kInitial));
  for (const ChangeCase &c : cases) {
    const PasswordChangeResult result =
        lock.ChangePassword(c.oldPassword, c.newPassword, c.confirmation);
    EXPECT_EQ(result.message, c.message);
    EXPECT_FALSE(result.changed);
    EXPECT_FALSE(result.written);
  }
  // None of the refusals logs the user out or touches a file.
  EXPECT_TRUE(lock.State().loggedIn);
  EXPECT_EQ(files.ReadDigest(LockFile::Reminders), PasswordDigest(kInitial));

  // With the notebook matching again but the address-book copy empty, the file check fails with
  // the [01] message instead.
  files.Set(LockFile::Notebook, PasswordDigest(kInitial));
  files.Set(LockFile::AddressBook, QString());
  EXPECT_EQ(lock.ChangePassword(kInitial, n, n).message, QStringLiteral("[01]密码文件出错！"));
}

TEST_F(PasswordLockTest, SuccessfulChangeWritesOneDigestEverywhereAndLogsOut) {
  lock.SetKeepLogin(true);
  ASSERT_TRUE(lock.Login(kInitial));
  const PasswordChangeResult result =
      lock.ChangePassword(kInitial, QStringLiteral("新密码1"), QStringLiteral("新密码1"));
  EXPECT_TRUE(result.changed);
  // The message does not repeat the new password.
  EXPECT_EQ(result.message, QStringLiteral("修改密码成功！"));
  const QString digest = PasswordDigest(QStringLiteral("新密码1"));
  // The digest is 32 lowercase characters, and this same string must land in every file.
  ASSERT_EQ(digest.size(), 32);
  EXPECT_EQ(digest, digest.toLower());
  for (LockFile f : {LockFile::Reminders, LockFile::AddressBook, LockFile::Notebook}) {
    EXPECT_EQ(files.ReadDigest(f), digest);
  }
  // A successful change logs out and withdraws acceptance, so the new password has to be entered
  // afresh.
  EXPECT_FALSE(lock.State().loggedIn);
  EXPECT_FALSE(lock.State().passwordAccepted);
  EXPECT_TRUE(lock.CheckPassword(QStringLiteral("新密码1")));
  EXPECT_FALSE(lock.CheckPassword(kInitial));
}

TEST_F(PasswordLockTest, ChangeThatReachesOnlySomeFilesIsReportedAsFailed) {
  // Whichever single file refuses the write, the result reports written but not changed, with the
  // failure message.
  for (LockFile refused : {LockFile::Reminders, LockFile::AddressBook, LockFile::Notebook}) {
    MemoryLockDigestFiles some(PasswordDigest(kInitial));
    some.RefuseWrites(refused);
    PasswordLock partial(some);
    const PasswordChangeResult result =
        partial.ChangePassword(kInitial, QStringLiteral("n"), QStringLiteral("n"));
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.message, QStringLiteral("修改密码失败！"));
  }
}

}  // namespace
}  // namespace quellora
