#include "Controls.h"
#include "dialogs/ConfirmBox.h"
#include "dialogs/NoticeBox.h"
#include "dialogs/WidgetDialogService.h"
#include "widgets/WindowChrome.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

namespace quellora {
namespace {

using test::FindControl;

// Presses a key in the focus holder of whichever modal box is up once the box's loop runs, and
// records the box's title.
void AnswerNextBox(const char *focusHolder, Qt::Key key, QString *title) {
  QTimer::singleShot(0, [=] {
    QWidget *box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    *title = box->windowTitle();
    try {
      QTest::keyClick(FindControl(box, QString::fromUtf8(focusHolder)), key);
    } catch (const test::ControlMissing &missing) {
      ADD_FAILURE() << missing.what();
    }
    if (box->isVisible()) {  // never leave the test waiting on a box the key did not close
      ADD_FAILURE() << "the key did not close the box";
      box->close();
    }
  });
}

TEST(WidgetDialogServiceTest, OpensModalBoxesAndReturnsTheirAnswers) {
  WidgetDialogService dialogs;
  QString title;
  AnswerNextBox("确定按钮1", Qt::Key_Return, &title);
  dialogs.ShowNotice(QStringLiteral("修改密码成功！"));
  EXPECT_EQ(title, QStringLiteral("提示"));

  AnswerNextBox("确定按钮1", Qt::Key_Return, &title);
  EXPECT_TRUE(dialogs.AskConfirm(QStringLiteral("是否要退出Quellora？")));
  EXPECT_EQ(title, QStringLiteral("询问："));

  AnswerNextBox("取消按钮1", Qt::Key_Return, &title);
  EXPECT_FALSE(dialogs.AskConfirm(QStringLiteral("继续？"), QStringLiteral("备份")));
  EXPECT_EQ(title, QStringLiteral("备份"));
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
    QTimer::singleShot(0, [&] {
      QWidget *box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      parent = box->parentWidget();
      onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      box->close();
    });
    dialogs.ShowNotice(QStringLiteral("密码错误！"));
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
