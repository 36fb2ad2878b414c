#include "Controls.h"
#include "dialogs/ConfirmBox.h"
#include "dialogs/NoticeBox.h"
#include "dialogs/WidgetDialogService.h"
#include "widgets/WindowChrome.h"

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

}  // namespace
}  // namespace quellora
