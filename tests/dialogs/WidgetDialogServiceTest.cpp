#include "Controls.h"
#include "ModalAnswer.h"
#include "dialogs/ConfirmBox.h"
#include "dialogs/NoticeBox.h"
#include "dialogs/WidgetDialogService.h"
#include "widgets/WindowChrome.h"

#include <gtest/gtest-spi.h>
#include <QTest>
#include <QTimer>

#include <source_location>
#include <string>

namespace quellora {
namespace {

using test::FindControl;

// Presses a key in the focus holder of the modal box that comes up, and records the box's title.
test::ModalAnswer AnswerNextBox(const char *focusHolder, Qt::Key key, QString *title,
                                std::source_location where = std::source_location::current()) {
  return test::ModalAnswer(
      QStringLiteral("a box answered with ") + QString::fromUtf8(focusHolder),
      [=](QWidget *box) {
        *title = box->windowTitle();
        QTest::keyClick(FindControl(box, QString::fromUtf8(focusHolder)), key);
      },
      10000, where);
}

TEST(WidgetDialogServiceTest, OpensModalBoxesAndReturnsTheirAnswers) {
  WidgetDialogService dialogs;
  QString title;
  {
    const auto answer = AnswerNextBox("确定按钮1", Qt::Key_Return, &title);
    dialogs.ShowNotice(QStringLiteral("修改密码成功！"));
  }
  EXPECT_EQ(title, QStringLiteral("提示"));
  {
    const auto answer = AnswerNextBox("确定按钮1", Qt::Key_Return, &title);
    EXPECT_TRUE(dialogs.AskConfirm(QStringLiteral("是否要退出Quellora？")));
  }
  EXPECT_EQ(title, QStringLiteral("询问："));
  {
    const auto answer = AnswerNextBox("取消按钮1", Qt::Key_Return, &title);
    EXPECT_FALSE(dialogs.AskConfirm(QStringLiteral("继续？"), QStringLiteral("备份")));
  }
  EXPECT_EQ(title, QStringLiteral("备份"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The answering helper itself: a box that never comes up fails at once instead of being waited
// for, and a box that comes up after that is closed so the test cannot hang on it.
TEST(WidgetDialogServiceTest, AnAnswerFailsWhenItsBoxDoesNotComeUpAndLeavesNoBoxOpen) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    WidgetDialogService dialogs;
    const test::ModalAnswer answer(
        QStringLiteral("提示"), [](QWidget *) {}, 50);
    QTest::qWait(200);
    dialogs.ShowNotice(QStringLiteral("too late"));  // would wait for a click for ever
  }
  ASSERT_EQ(failures.size(), 2);
  const std::string first = failures.GetTestPartResult(0).message();
  const std::string second = failures.GetTestPartResult(1).message();
  EXPECT_NE(first.find("no modal box came up within 50 ms: waited for 提示"), std::string::npos)
      << first;
  EXPECT_NE(second.find("an unexpected modal box came up"), std::string::npos) << second;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A box stands above the window that raised it (its transient) and, when any window of the
// program is kept on top (the countdown, the popup, the today window), is kept on top itself:
// otherwise it opens under that window and, being modal, freezes the program unseen.
TEST(WidgetDialogServiceTest, BoxesStandAboveTheWindowThatRaisedThemAndEveryWindowOnTop) {
  struct StackingCase {
    const char *name;
    bool raiserOnTop;
    bool otherOnTop;
    bool expectOnTop;
  };
  const StackingCase cases[] = {
      {"raised by a window kept on top", true, false, true},
      {"raised by a plain window beside one kept on top", false, true, true},
      {"raised by a plain window, nothing on top", false, false, false},
  };
  for (const StackingCase &c : cases) {
    SCOPED_TRACE(c.name);
    QWidget raiser(nullptr, c.raiserOnTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
    QWidget other(nullptr, c.otherOnTop ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
    other.show();
    raiser.show();
    raiser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&raiser));
    WidgetDialogService dialogs;
    QWidget *parent = nullptr;
    bool onTop = false;
    {
      const test::ModalAnswer answer(QStringLiteral("密码错误！"), [&](QWidget *box) {
        parent = box->parentWidget();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->close();
      });
      dialogs.ShowNotice(QStringLiteral("密码错误！"));
    }
    EXPECT_EQ(parent, &raiser);
    EXPECT_EQ(onTop, c.expectOnTop);
  }
}

// The window that raised a box may go while the box is up (a countdown that ran out): the box
// goes with it and the caller gets its answer back.
TEST(WidgetDialogServiceTest, BoxWhoseWindowGoesEndsWithIt) {
  auto *raiser = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  raiser->show();
  raiser->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(raiser));
  WidgetDialogService dialogs;
  QTimer::singleShot(0, [raiser] { delete raiser; });
  EXPECT_FALSE(dialogs.AskConfirm(QStringLiteral("继续？")));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace quellora
