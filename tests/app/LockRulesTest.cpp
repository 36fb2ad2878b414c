/*
 * Tests the password rules around the main window's commands through ShellFixture, which supplies
 * the window, lock, per-command flags, scripted reminder list, recording dialogs and an ended
 * counter. Each test clicks buttons by object name and then checks several things: which frame
 * ShownFrame reports, what notices and questions the dialogs recorded, the lock's state, and which
 * calls the list received. flags.add, flags.modify and flags.remove make those reminder commands
 * ask for the password. The address book, notebook, settings and close commands ask even with no
 * flag set.
 */
#include "ShellFixture.h"
#include "widgets/WindowChrome.h"

namespace quellora {
namespace {

// The notice expected when every data file's stored digest is empty, so no typed password can be
// checked.
const QString kNoDigestMessage = QStringLiteral("无法读取密码文件，不能验证密码！");

class LockRulesTest : public test::ShellFixture {};

const QString kWrong = QStringLiteral("密码错误，请重新输入！");

TEST_F(LockRulesTest, GuardedPagesAskForThePasswordEvenWithoutPasswordSettings) {
  // 查看按钮 is pressed before each guarded button so that every press starts from the list page.
  for (const char *button : {"通讯按钮", "记事按钮", "设置按钮", "关闭按钮"}) {
    Click("查看按钮");
    Click(button);
    EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框")) << button;
  }
  // Without the settings the reminder commands and the free pages pass.
  const struct {
    const char *button;
    const char *frame;
  } open[] = {{"添加按钮", "添加提醒框"},
              {"密码按钮", "密码修改框"},
              {"皮肤按钮", "皮肤框"},
              {"月历按钮", "月历框"},
              {"查看按钮", "提醒框"}};
  // With no flags set, these buttons open their frame with no password page and no dialog.
  for (const auto &c : open) {
    Click(c.button);
    EXPECT_EQ(ShownFrame(), QString::fromUtf8(c.frame)) << c.button;
  }
  // The close button went only to the login page, so the program has not ended.
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(dialogs.Entries().isEmpty());
}

TEST_F(LockRulesTest, AddAsksOnceWhenPressedTwiceAndAgainAfterView) {
  // Focus is only given inside an active window.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  flags.add = true;
  Click("添加按钮");
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
  EnterPassword(kInitial);
  EXPECT_EQ(ShownFrame(), QStringLiteral("添加提醒框"));
  EXPECT_TRUE(Box("临时编辑框")->hasFocus());

  // A second press while already on the add page does not ask again. Returning to the list with
  // 查看按钮 makes the next press ask again.
  Click("添加按钮");
  EXPECT_EQ(ShownFrame(), QStringLiteral("添加提醒框"));

  Click("查看按钮");
  Click("添加按钮");
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
  EXPECT_TRUE(dialogs.Entries().isEmpty());
  // The editor is reset on every press, asked or not.
  EXPECT_EQ(list.calls.count(QStringLiteral("reset")), 3);
}

// Each guarded page opens after the right password. Keep-login was not checked, so the lock never
// counts as logged in and the title stays plain.
TEST_F(LockRulesTest, CorrectPasswordContinuesThePendingOperation) {
  flags.add = true;
  const struct {
    const char *button;
    const char *frame;
    const char *caption;
  } cases[] = {{"通讯按钮", "通讯录框", "通讯录"},
               {"记事按钮", "记事本框", "记事本"},
               {"设置按钮", "高级设置框", "高级设置"},
               {"添加按钮", "添加提醒框", "添加提醒"}};
  for (const auto &c : cases) {
    Click("查看按钮");
    Click(c.button);
    ASSERT_EQ(ShownFrame(), QStringLiteral("密码登录框")) << c.button;
    EnterPassword(kInitial);
    EXPECT_EQ(ShownFrame(), QString::fromUtf8(c.frame)) << c.button;
    EXPECT_EQ(Caption(), QString::fromUtf8(c.caption)) << c.button;
    EXPECT_FALSE(lock.State().loggedIn);
  }
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quellora"));
}

TEST_F(LockRulesTest, WrongPasswordIsRefusedAndTheBoxEmptied) {
  Click("设置按钮");
  // An empty text, a short text and a text that only begins with the right password are all
  // refused. Each one empties the box.
  for (const QString &typed : {QString(), QStringLiteral("123"), QStringLiteral("9073810")}) {
    EnterPassword(typed);
    EXPECT_TRUE(Box("密码框")->text().isEmpty());
    EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
  }
  // One wrong-password notice per refusal, three in total.
  EXPECT_EQ(dialogs.Notices(), QStringList(3, kWrong));
  EXPECT_FALSE(lock.State().passwordAccepted);
  // Enter in the box logs in as the button does.
  Box("密码框")->setText(kInitial);
  // Pressing Return in the password box continues to the pending settings page just as the login
  // button does.
  QTest::keyClick(Box("密码框"), Qt::Key_Return);
  EXPECT_EQ(ShownFrame(), QStringLiteral("高级设置框"));
}

TEST_F(LockRulesTest, KeepLoginOpensEveryGuardedPageUntilLogout) {
  flags = {true, true, true};
  list.current = 7;
  list.protectedIds = {7};
  Click("通讯按钮");
  // Checking 一次密码选择框 before entering the password keeps the login. Both the window title and the
  // chrome title gain the logged-in suffix.
  Click("一次密码选择框");
  EnterPassword(kInitial);
  EXPECT_TRUE(lock.State().loggedIn);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quellora(已登录)"));
  EXPECT_EQ(window->Chrome()->Title(), QStringLiteral("Quellora(已登录)"));

  const struct {
    const char *button;
    const char *frame;
  } cases[] = {{"记事按钮", "记事本框"},
               {"设置按钮", "高级设置框"},
               {"添加按钮", "添加提醒框"},
               {"查看按钮", "提醒框"},
               {"通讯按钮", "通讯录框"}};
  for (const auto &c : cases) {
    Click(c.button);
    EXPECT_EQ(ShownFrame(), QString::fromUtf8(c.frame)) << c.button;
  }
  Click("查看按钮");
  // Reminder 7 is protected, but while logged in it loads for editing without a password page.
  Click("修改按钮");
  EXPECT_TRUE(list.calls.contains(QStringLiteral("load 7")));

  // Logout restores the plain title and the list page, and guarded pages ask again.
  window->Commands().Logout();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quellora"));
  EXPECT_EQ(ShownFrame(), QStringLiteral("提醒框"));
  Click("记事按钮");
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
}

// The rows follow the order in which modify makes its checks. The modify flag asks first, even
// with no current row. Away from the list the press only returns to it, with no notice. Next come
// an open popup, then no selected row, then more than one row, the last even when the reminder is
// protected. Only then does a protected reminder ask for the password. A plain reminder loads.
TEST_F(LockRulesTest, ModifyMakesItsChecksInOrder) {
  struct ModifyCase {
    const char *name;
    bool modifyFlag;
    bool onList;
    bool popup;
    std::optional<qint64> current;
    int selected;
    bool isProtected;
    QString notice;
    const char *frame;
    bool loads;
  };
  const ModifyCase cases[] = {
      {"flag asks first", true, true, true, std::nullopt, 0, false, {}, "密码登录框", false},
      {"not on the list", false, false, true, 3, 1, false, {}, "提醒框", false},
      {"popup open", false, true, true, 3, 1, false, QStringLiteral("请先关闭提醒窗口!"), "提醒框",
       false},
      {"no row", false, true, false, std::nullopt, 0, false, QStringLiteral("请选择要修改的提醒！"),
       "提醒框", false},
      {"two rows", false, true, false, 3, 2, true, QStringLiteral("请选择要修改的提醒，只能单选！"),
       "提醒框", false},
      {"protected", false, true, false, 3, 1, true, {}, "密码登录框", false},
      {"plain", false, true, false, 3, 1, false, {}, "提醒框", true},
  };
  for (const ModifyCase &c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.Clear();
    list.calls.clear();
    flags.modify = c.modifyFlag;
    list.popupOpen = c.popup;
    list.current = c.current;
    list.selected = c.selected;
    // Id 3 matches the current row of the rows that set one.
    list.protectedIds = c.isProtected ? QSet<qint64>{3} : QSet<qint64>{};
    window->ShowPage(c.onList ? PageKey::List : PageKey::Skin);
    Click("修改按钮");
    EXPECT_EQ(dialogs.Notices(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
    EXPECT_EQ(ShownFrame(), QString::fromUtf8(c.frame));
    EXPECT_EQ(list.calls.contains(QStringLiteral("load 3")), c.loads);
  }
}

// The password alone does not load the reminder. The button has to be pressed again.
TEST_F(LockRulesTest, ProtectedReminderIsModifiedAfterThePasswordOnTheSecondPress) {
  list.current = 5;
  list.selected = 1;
  list.protectedIds = {5};
  Click("修改按钮");
  ASSERT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
  EnterPassword(kInitial);
  EXPECT_EQ(ShownFrame(), QStringLiteral("提醒框"));
  EXPECT_FALSE(list.calls.contains(QStringLiteral("load 5")));
  Click("修改按钮");
  // calls was never cleared, so the list received nothing from the first press or the login, only
  // the second press's reset and load.
  EXPECT_EQ(list.calls, (QStringList{QStringLiteral("reset"), QStringLiteral("load 5")}));
}

// The open-popup check comes before the remove flag, so the popup notice shows and no password
// page appears.
TEST_F(LockRulesTest, DeleteMakesItsChecksInOrderAndAsksBeforeDeleting) {
  list.popupOpen = true;
  flags.remove = true;
  Click("删除按钮");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请先关闭提醒窗口!")});
  list.popupOpen = false;
  Click("删除按钮");
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
  EnterPassword(kInitial);
  EXPECT_EQ(ShownFrame(), QStringLiteral("提醒框"));

  dialogs.Clear();
  window->ShowPage(PageKey::Skin);
  Click("删除按钮");  // leaves the other page and goes on with the checks
  EXPECT_EQ(ShownFrame(), QStringLiteral("提醒框"));
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请选择要删除的提醒！")});

  dialogs.Clear();
  list.current = 2;
  list.selected = 3;
  // The first question is declined and the second accepted. Both presses ask, and only the
  // accepted one deletes.
  dialogs.QueueAnswer(false);
  Click("删除按钮");
  dialogs.QueueAnswer(true);
  Click("删除按钮");
  EXPECT_EQ(dialogs.Questions(), QStringList(2, QStringLiteral("是否真的要删除选中的提醒！")));
  EXPECT_EQ(list.calls.count(QStringLiteral("delete")), 1);

  // A protected reminder asks for the password even without the setting.
  flags.remove = false;
  list.protectedIds = {2};
  Click("查看按钮");
  Click("删除按钮");
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
}

TEST_F(LockRulesTest, CloseAsksForThePasswordThenEndsWithoutAQuestion) {
  // With no login, closing asks for the password with 退出 pending. A correct password then ends the
  // program with no confirmation question.
  Click("关闭按钮");
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
  EXPECT_EQ(KeyOf(lock.State().pendingOperation), QStringLiteral("退出"));
  EnterPassword(kInitial);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(dialogs.Questions().isEmpty());
}

TEST_F(LockRulesTest, CloseWhenLoggedInAsksFirst) {
  Click("设置按钮");
  Click("一次密码选择框");
  EnterPassword(kInitial);
  ASSERT_TRUE(lock.State().loggedIn);
  // Logged in, closing asks a yes/no question instead. Answering no leaves ended at 0.
  dialogs.QueueAnswer(false);
  Click("关闭按钮");
  EXPECT_EQ(ended, 0);
  dialogs.QueueAnswer(true);
  Click("关闭按钮");
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(dialogs.Questions(), QStringList(2, QStringLiteral("是否要退出Quellora？")));
}

// No data file gave a digest (none could be opened): the guarded commands say why instead of
// offering a login that can never succeed, and the program can still be closed.
TEST_F(LockRulesTest, WithoutAnyStoredDigestGuardedCommandsSayWhyAndClosingStillWorks) {
  // An empty digest in all three files: every guarded command then has nothing to check a password
  // against.
  for (LockFile f : {LockFile::Reminders, LockFile::AddressBook, LockFile::Notebook}) {
    files.Set(f, QString());
  }
  for (const char *button : {"设置按钮", "通讯按钮", "记事按钮"}) {
    dialogs.Clear();
    Click("查看按钮");
    Click(button);
    EXPECT_EQ(ShownFrame(), QStringLiteral("提醒框")) << button;
    EXPECT_EQ(dialogs.Notices(), QStringList{kNoDigestMessage}) << button;
  }
  dialogs.Clear();
  dialogs.QueueAnswer(true);
  // Closing falls back to the confirmation question instead of a login. MenuExit does the same and
  // raises ended to 2.
  Click("关闭按钮");
  EXPECT_EQ(dialogs.Questions(), QStringList{QStringLiteral("是否要退出Quellora？")});
  EXPECT_EQ(ended, 1);
  dialogs.QueueAnswer(true);
  window->Commands().MenuExit();
  EXPECT_EQ(ended, 2);
}

TEST_F(LockRulesTest, MenuExitShowsTheWindowBeforeAskingForThePassword) {
  window->Commands().MenuExit();
  // MenuExit first shows the hidden window once, then puts the login page in it.
  EXPECT_EQ(program.hiddenWindowShown, 1);
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
  EnterPassword(kInitial);
  EXPECT_EQ(ended, 1);
}

TEST_F(LockRulesTest, PasswordChangeReportsEachFailingCheck) {
  Click("密码按钮");
  struct ChangeCase {
    const char *oldPassword, *newPassword, *confirmation;
    const char *message;
  };
  // Cases in the order the change checks its boxes. Only the first failing check is reported. A
  // wrong old password is reported with the file-error notice.
  const ChangeCase cases[] = {
      {"", "a", "a", "请输入原密码！"},        {"907381", "", "a", "请输入新密码！"},
      {"907381", "a", "", "请输入确认密码！"}, {"907381", "a", "b", "二次输入的新密码不相同！"},
      {"907380", "a", "a", "密码文件出错！"},
  };
  for (const ChangeCase &c : cases) {
    dialogs.Clear();
    Box("原密码框")->setText(QString::fromUtf8(c.oldPassword));
    Box("新密码框")->setText(QString::fromUtf8(c.newPassword));
    Box("确认密码框")->setText(QString::fromUtf8(c.confirmation));
    Click("确定按钮3");
    EXPECT_EQ(dialogs.Notices(), QStringList{QString::fromUtf8(c.message)});
    // A refused change keeps what was typed.
    EXPECT_EQ(Box("新密码框")->text(), QString::fromUtf8(c.newPassword));
  }
  // None of the refused changes touched the stored digest.
  EXPECT_EQ(files.ReadDigest(LockFile::Reminders), PasswordDigest(kInitial));
}

// The change is made while logged in, which lets the test show that the change also logs out.
TEST_F(LockRulesTest, PasswordChangeWritesOneDigestIntoAllThreeFiles) {
  Click("通讯按钮");
  Click("一次密码选择框");
  EnterPassword(kInitial);
  Click("密码按钮");
  Box("原密码框")->setText(kInitial);
  Box("新密码框")->setText(QStringLiteral("换了"));
  Box("确认密码框")->setText(QStringLiteral("换了"));
  Click("确定按钮3");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("修改密码成功！")});
  const QString digest = PasswordDigest(QStringLiteral("换了"));
  for (LockFile f : {LockFile::Reminders, LockFile::AddressBook, LockFile::Notebook}) {
    EXPECT_EQ(files.ReadDigest(f), digest);
  }
  for (const char *name : {"原密码框", "新密码框", "确认密码框"}) {
    EXPECT_TRUE(Box(name)->text().isEmpty()) << name;
  }
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码修改框"));
  EXPECT_FALSE(lock.State().loggedIn);
  EXPECT_FALSE(lock.State().passwordAccepted);
  // Logged out by the change, so the title no longer says logged in.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quellora"));
  Click("通讯按钮");
  EXPECT_EQ(ShownFrame(), QStringLiteral("密码登录框"));
  EnterPassword(kInitial);
  // The old password is now refused and the new one opens the pending address book.
  EXPECT_EQ(dialogs.Notices().last(), kWrong);
  EnterPassword(QStringLiteral("换了"));
  EXPECT_EQ(ShownFrame(), QStringLiteral("通讯录框"));
}

TEST_F(LockRulesTest, BackButtonsReturnToTheList) {
  // 密码修改按钮 is pressed on the login page and 取消按钮3 on the password-change page. Both return to the
  // list and reset the pending operation to 查看提醒.
  for (const char *back : {"密码修改按钮", "取消按钮3"}) {
    // back is a const char*. Comparing it with a std::string compares the text, not the pointer.
    window->ShowPage(back == std::string("取消按钮3") ? PageKey::ChangePassword : PageKey::Login);
    Click(back);
    EXPECT_EQ(ShownFrame(), QStringLiteral("提醒框")) << back;
    EXPECT_EQ(KeyOf(lock.State().pendingOperation), QStringLiteral("查看提醒"));
  }
}

}  // namespace
}  // namespace quellora
