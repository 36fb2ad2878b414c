/*
 * Checks the login and password-change pages as widgets: their object names, the login page's
 * size, the initial-password hint, and which signals the buttons, check box and Return key emit.
 * Controls are found by object name with FindControl and driven with QTest key and mouse events,
 * while QSignalSpy counts what is emitted. A table of insertion cases then runs every password box
 * on both pages against the 32-byte GBK limit and the star masking.
 */
#include "Controls.h"
#include "lock/LoginPage.h"
#include "lock/PasswordChangePage.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace quellora {
namespace {

using test::FindControl;

TEST(LoginPageTest, ControlsAndSignals) {
  LoginPage page(QStringLiteral("123456"), nullptr);
  EXPECT_EQ(page.objectName(), QStringLiteral("密码登录框"));
  // The size is compared exactly, so any change to the page's geometry shows up here.
  EXPECT_EQ(page.size(), QSize(461, 300));
  auto *box = FindControl<QLineEdit>(&page, QStringLiteral("密码框"));
  // The hint shows the initial-password setting, whatever it holds.
  EXPECT_EQ(FindControl<QLabel>(&page, QStringLiteral("初始密码标签"))->text(),
            QStringLiteral("初始密码：123456"));

  QSignalSpy login(&page, &LoginPage::LoginRequested);
  QSignalSpy keep(&page, &LoginPage::KeepLoginToggled);
  QSignalSpy back(&page, &LoginPage::BackRequested);
  QTest::keyClicks(box, QStringLiteral("907381"));
  // Return in the box and a click on 登录按钮 each emit LoginRequested once, which makes two in all.
  QTest::keyClick(box, Qt::Key_Return);
  QTest::mouseClick(FindControl(&page, QStringLiteral("登录按钮")), Qt::LeftButton);
  EXPECT_EQ(login.count(), 2);
  EXPECT_EQ(page.Password(), QStringLiteral("907381"));
  // One click ticks 一次密码选择框, so the single KeepLoginToggled emission carries true and KeepLogin
  // agrees.
  QTest::mouseClick(FindControl(&page, QStringLiteral("一次密码选择框")), Qt::LeftButton);
  ASSERT_EQ(keep.count(), 1);
  EXPECT_TRUE(keep.first().first().toBool());
  EXPECT_TRUE(page.KeepLogin());
  // 密码修改按钮 emits BackRequested rather than a signal of its own.
  QTest::mouseClick(FindControl(&page, QStringLiteral("密码修改按钮")), Qt::LeftButton);
  EXPECT_EQ(back.count(), 1);
}

TEST(PasswordChangePageTest, BoxesHideTheirTextAndEmptyTogether) {
  PasswordChangePage page(nullptr);
  EXPECT_EQ(page.objectName(), QStringLiteral("密码修改框"));
  for (const char *name : {"原密码框", "新密码框", "确认密码框"}) {
    auto *box = FindControl<QLineEdit>(&page, QString::fromUtf8(name));
    box->setText(QStringLiteral("x"));
  }
  page.ClearBoxes();
  EXPECT_TRUE(page.OldPassword().isEmpty() && page.NewPassword().isEmpty() &&
              page.Confirmation().isEmpty());
  QSignalSpy change(&page, &PasswordChangePage::ChangeRequested);
  QSignalSpy cancel(&page, &PasswordChangePage::CancelRequested);
  // Buttons are looked up by object name, so renaming 确定按钮3 or 取消按钮3 breaks this test.
  QTest::mouseClick(FindControl(&page, QStringLiteral("确定按钮3")), Qt::LeftButton);
  QTest::mouseClick(FindControl(&page, QStringLiteral("取消按钮3")), Qt::LeftButton);
  EXPECT_EQ(change.count(), 1);
  EXPECT_EQ(cancel.count(), 1);
}

// The stored digest is of the GBK bytes, so the limit of 32 counts bytes: a Chinese character
// takes two.
TEST(LockPagesTest, PasswordBoxesShowStarsAndHoldThirtyTwoGbkBytes) {
  LoginPage login(QStringLiteral("907381"), nullptr);
  PasswordChangePage change(nullptr);
  const QChar mi(0x5BC6);  // 密
  struct Case {
    QString before;  // the text with the cursor at its end
    QString typed;
    QString kept;
  };
  // Byte counts traced: 40 密 stop at 16 (32 bytes); after abc (3 bytes) 29 remain, so 14 密 (28
  // bytes) fit and one byte stays unused; 31 ASCII bytes leave one byte, too few for 密; a full 16
  // 密 refuses even an ASCII x.
  const Case cases[] = {
      {{}, QString(40, mi), QString(16, mi)},
      {{}, QString(40, u'a'), QString(32, u'a')},
      {QStringLiteral("abc"), QString(40, mi), QStringLiteral("abc") + QString(14, mi)},
      {QString(31, u'a'), QString(mi), QString(31, u'a')},  // never half a character
      {QString(16, mi), QStringLiteral("x"), QString(16, mi)},
  };
  const QList<QLineEdit *> boxes = {
      FindControl<QLineEdit>(&login, QStringLiteral("密码框")),
      FindControl<QLineEdit>(&change, QStringLiteral("原密码框")),
      FindControl<QLineEdit>(&change, QStringLiteral("新密码框")),
      FindControl<QLineEdit>(&change, QStringLiteral("确认密码框")),
  };
  for (QLineEdit *box : boxes) {
    for (const Case &c : cases) {
      box->setText(c.before);
      box->insert(c.typed);
      EXPECT_EQ(box->text().toStdString(), c.kept.toStdString()) << box->objectName().toStdString();
      // The mask has one star per character, not per byte, so 16 密 show as 16 stars.
      EXPECT_EQ(box->displayText().toStdString(), std::string(c.kept.size(), '*'));
    }
    // Keys typed in the middle of the text go in while they fit; the text after the cursor stays.
    box->setText(QStringLiteral("ab") + QString(13, mi) + QStringLiteral("cd"));
    box->setCursorPosition(2);
    // ab, 13 密 and cd hold 2 + 26 + 2 = 30 bytes, so x and y fit, z is dropped, and cd stays after
    // the cursor.
    QTest::keyClicks(box, QStringLiteral("xyz"));
    EXPECT_EQ(box->text().toStdString(),
              (QStringLiteral("abxy") + QString(13, mi) + QStringLiteral("cd")).toStdString());
  }
}

}  // namespace
}  // namespace quellora
