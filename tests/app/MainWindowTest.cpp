/*
 * Tests the main window's fixed layout and its page switching through ShellFixture's window, lock
 * and click helpers. ShowPage must show exactly one frame with its caption. Switching pages also
 * empties the password boxes, stops the running-time clock and resets keep-login. ChooseFirstPage
 * must pick the conversion page when old data files are found in the home folder. Minimising
 * either hides the window or keeps it mapped, as the predicate given to SetMinimiseHides decides.
 */
#include "ShellFixture.h"
#include "widgets/WindowChrome.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

namespace quellora {
namespace {

using test::FindControl;

class MainWindowTest : public test::ShellFixture {};

TEST_F(MainWindowTest, LayoutOfTheFramesAndButtons) {
  // The frameless window has a fixed 560×350 size that the frame and button positions below depend
  // on.
  EXPECT_EQ(window->size(), QSize(560, 350));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quellora"));
  for (const char *frame :
       {"提醒框", "添加提醒框", "密码登录框", "高级设置框", "通讯录框", "记事本框", "添加通讯录框",
        "添加记事框", "皮肤框", "密码修改框", "转换数据框", "月历框"}) {
    // Every page frame fills the same rectangle, so which page shows depends only on which frame
    // is visible.
    EXPECT_EQ(window->Frame(QString::fromUtf8(frame))->geometry(), QRect(91, 41, 461, 300))
        << frame;
  }
  EXPECT_EQ(FindControl(window.get(), QStringLiteral("外形框1"))->geometry(),
            QRect(9, 41, 79, 300));
  int previousTop = -1;
  // The side buttons are 62×24 and stacked 32 pixels apart from the top of one to the top of the
  // next.
  for (const char *name : {"查看按钮", "添加按钮", "修改按钮", "删除按钮", "密码按钮", "通讯按钮",
                           "记事按钮", "设置按钮"}) {
    QWidget *button = FindControl(window.get(), QString::fromUtf8(name));
    EXPECT_EQ(button->size(), QSize(62, 24)) << name;
    if (previousTop >= 0) {
      EXPECT_EQ(button->y() - previousTop, 32) << name;
    }
    previousTop = button->y();
  }
  int previousLeft = -1;
  for (const char *name :
       {"时钟按钮", "月历按钮", "皮肤按钮", "帮助按钮", "最小化按钮", "关闭按钮"}) {
    QWidget *button = FindControl(window.get(), QString::fromUtf8(name));
    EXPECT_EQ(button->size(), QSize(15, 15)) << name;
    // The tooltip names the button: its object name without "按钮".
    EXPECT_EQ(button->toolTip() + QStringLiteral("按钮"), QString::fromUtf8(name));
    EXPECT_EQ(button->y(), 5) << name;
    EXPECT_GT(button->x(), previousLeft) << name;  // in this order from left to right
    previousLeft = button->x();
  }
  // 560 - 15 - 6 = 539: the close button sits 6 pixels from the right edge.
  EXPECT_EQ(FindControl(window.get(), QStringLiteral("关闭按钮"))->x(), 560 - 15 - 6);
  EXPECT_EQ(FindControl(window.get(), QStringLiteral("项目标签"))->pos(), QPoint(109, 30));
  EXPECT_EQ(FindControl(window.get(), QStringLiteral("左上标签"))->geometry(), QRect(0, 0, 25, 25));
  FindControl(window.get(), QStringLiteral("临时编辑框"));
}

TEST_F(MainWindowTest, ShowPageShowsOneFrameWithItsCaption) {
  struct PageCase {
    PageKey key;
    const char *frame;
    const char *caption;
  };
  const PageCase cases[] = {
      {PageKey::List, "提醒框", "提醒列表"},
      {PageKey::Add, "添加提醒框", "添加提醒"},
      {PageKey::Modify, "添加提醒框", "修改提醒"},
      {PageKey::Login, "密码登录框", "密码验证"},
      {PageKey::Settings, "高级设置框", "高级设置"},
      {PageKey::AddressBook, "通讯录框", "通讯录"},
      {PageKey::Notebook, "记事本框", "记事本"},
      {PageKey::Skin, "皮肤框", "皮肤选择"},
      {PageKey::ChangePassword, "密码修改框", "密码修改"},
      {PageKey::Conversion, "转换数据框", "转换数据"},
      {PageKey::Calendar, "月历框", "桌面日历"},
  };
  for (const PageCase &c : cases) {
    window->ShowPage(c.key);
    EXPECT_EQ(ShownFrame(), QString::fromUtf8(c.frame)) << PageKeyText(c.key).toStdString();
    EXPECT_EQ(Caption(), QString::fromUtf8(c.caption)) << PageKeyText(c.key).toStdString();
  }
  // A key outside the page table shows no page.
  window->ShowPage(static_cast<PageKey>(-1));
  EXPECT_TRUE(ShownFrames().isEmpty());
}

TEST_F(MainWindowTest, ShowPageEmptiesThePasswordBoxesAndStopsTheRunningTimeClock) {
  // The settings page's backup strip lies in its frame; ShowPage hides and empties it.
  QWidget *settingsFrame = window->Frame(QStringLiteral("高级设置框"));
  // The strip and its box are made here under the settings frame, with the object names ShowPage
  // is expected to find.
  auto *backupStrip = new QFrame(settingsFrame);
  backupStrip->setObjectName(QStringLiteral("备份密码验证框"));
  auto *backupBox = new QLineEdit(backupStrip);
  backupBox->setObjectName(QStringLiteral("备份密码框"));

  auto *timer = FindControl<QTimer>(window.get(), QStringLiteral("启动时间时钟"));
  // Only the settings page runs the one-second running-time clock. Leaving the page stops it.
  window->ShowPage(PageKey::Settings);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);

  for (const char *name : {"密码框", "原密码框", "新密码框", "确认密码框", "备份密码框"}) {
    Box(name)->setText(QStringLiteral("typed"));
  }
  backupStrip->show();
  window->ShowPage(PageKey::List);
  for (const char *name : {"密码框", "原密码框", "新密码框", "确认密码框", "备份密码框"}) {
    EXPECT_TRUE(Box(name)->text().isEmpty()) << name;
  }
  EXPECT_TRUE(backupStrip->isHidden());
  EXPECT_FALSE(timer->isActive());
}

TEST_F(MainWindowTest, LoginPageClearsKeepLoginAndAddressBookHidesItsEditor) {
  window->ShowPage(PageKey::Login);
  Click("一次密码选择框");
  EXPECT_TRUE(lock.State().keepLogin);
  // Showing the login page again unchecks keep-login, and the lock's keepLogin flag follows.
  window->ShowPage(PageKey::Login);
  EXPECT_FALSE(
      FindControl<QAbstractButton>(window.get(), QStringLiteral("一次密码选择框"))->isChecked());
  EXPECT_FALSE(lock.State().keepLogin);

  // The address-book editor is visible beforehand, yet opening the address book shows only its
  // list frame.
  window->Frame(QStringLiteral("添加通讯录框"))->show();
  window->ShowPage(PageKey::AddressBook);
  EXPECT_EQ(ShownFrame(), QStringLiteral("通讯录框"));
}

TEST_F(MainWindowTest, NotebookEmptiesItsOneLineAndMultiLineBoxes) {
  QWidget *editor = window->Frame(QStringLiteral("添加记事框"));
  // The notebook's title, text and search boxes are added by the test under the frames
  // OpenNotebook empties.
  auto *title = new QLineEdit(QStringLiteral("旧标题"), editor);
  title->setObjectName(QStringLiteral("标题框"));
  auto *text = new QPlainTextEdit(QStringLiteral("第一行\n第二行"), editor);
  text->setObjectName(QStringLiteral("记事框"));
  auto *search = new QLineEdit(QStringLiteral("查找"), window->Frame(QStringLiteral("记事本框")));
  search->setObjectName(QStringLiteral("记事本查询框"));

  window->OpenNotebook();
  EXPECT_EQ(ShownFrame(), QStringLiteral("记事本框"));
  EXPECT_TRUE(title->text().isEmpty());
  EXPECT_TRUE(text->toPlainText().isEmpty());
  EXPECT_TRUE(search->text().isEmpty());
}

TEST_F(MainWindowTest, OldVersionFilesOpenTheConversionPageWithTheirStripsOnly) {
  const QString home = test::FreshFolder(QStringLiteral("old"));
  // These two old files are present and the third is absent. Only the two matching strips show,
  // the reminder and notebook strips.
  for (const char *file : {"txwj.ctx", "ksjs.edb"}) {
    QFile f(QDir(home).filePath(QString::fromUtf8(file)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  window->ChooseFirstPage(home);
  EXPECT_EQ(ShownFrame(), QStringLiteral("转换数据框"));
  QWidget *conversion = window->Frame(QStringLiteral("转换数据框"));
  EXPECT_FALSE(FindControl(conversion, QStringLiteral("恢复旧版提醒数据框"))->isHidden());
  EXPECT_TRUE(FindControl(conversion, QStringLiteral("恢复旧版通讯录数据框"))->isHidden());
  EXPECT_FALSE(FindControl(conversion, QStringLiteral("恢复旧版记事本数据框"))->isHidden());

  // A folder with no old files opens the reminder list instead.
  window->ChooseFirstPage(test::FreshFolder(QStringLiteral("clean")));
  EXPECT_EQ(ShownFrame(), QStringLiteral("提醒框"));
}

TEST_F(MainWindowTest, MinimiseHidesTheWindow) {
  // The fixture's default minimise both minimises and hides the window.
  Click("最小化按钮");
  EXPECT_TRUE(window->isHidden());
  EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
}

TEST_F(MainWindowTest, WithoutNotificationAreaMinimiseKeepsTheWindowReachable) {
  bool areaAvailable = false;
  // The predicate is asked at each press. False minimises but leaves the window mapped, and true
  // hides it.
  window->SetMinimiseHides([&] { return areaAvailable; });
  window->show();
  Click("最小化按钮");
  EXPECT_FALSE(window->isHidden());
  EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
  areaAvailable = true;
  Click("最小化按钮");
  EXPECT_TRUE(window->isHidden());
}

}  // namespace
}  // namespace quellora
