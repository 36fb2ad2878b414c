#include "Controls.h"
#include "RecordingDialogService.h"
#include "ScopedFont.h"
#include "dialogs/ConfirmBox.h"
#include "dialogs/NoticeBox.h"
#include "widgets/WindowChrome.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace quellora {
namespace {

using test::FindControl;

struct WidthCase {
  QString message;
  int window;
  int labelLeft;
  int labelWidth;
  int okLeft;
};

// Six pixels a byte is the least a message gets; a font that needs less changes nothing.
TEST(NoticeBoxTest, GrowsToFitTheMessageAndCentresLabelAndButton) {
  const test::ScopedApplicationFont font(test::SmallFont());
  const WidthCase cases[] = {
      // 60 bytes: 30 CJK characters of two bytes each.
      {QString(30, QChar(0x6D4B)), 370, 5, 360, 154},
      // Mixed: 10 ASCII bytes + 10 CJK characters = 30 bytes, narrower than the window.
      {QStringLiteral("0123456789") + QString(10, QChar(0x5B57)), 249, 34, 180, 93},
      {QString(), 249, 124, 0, 93},
      // Several lines are as wide as the widest: 2 × 30 characters, not 60.
      {QString(30, QChar(0x6D4B)) + u'\n' + QString(30, QChar(0x6D4B)), 370, 5, 360, 154},
  };
  for (const WidthCase &c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    NoticeBox box(c.message, QString());
    EXPECT_EQ(box.width(), c.window);
    auto *label = FindControl<QLabel>(&box, QStringLiteral("提示标签"));
    EXPECT_EQ(label->geometry(), QRect(c.labelLeft, 32, c.labelWidth, 72));
    EXPECT_EQ(FindControl(&box, QStringLiteral("确定按钮"))->x(), c.okLeft);
  }
}

// In the program's own font digits and full-width marks are wider than six pixels a byte; the
// label is measured in the font that draws it, so the last characters never wrap alone.
TEST(NoticeBoxTest, MessagesStayOnOneLineInTheProgramFont) {
  const test::ScopedApplicationFont font(test::ProgramFont());
  const QString messages[] = {
      QStringLiteral("时间必须大于0"),
      QStringLiteral("循环提醒方式的重复时间必须大于0！"),
      QStringLiteral("请输入1-9999之间的数字！"),
      QStringLiteral("第1行\n第2行：长一些的说明，共有20个字"),
  };
  for (const QString &message : messages) {
    SCOPED_TRACE(message.toStdString());
    NoticeBox notice(message, QString());
    ConfirmBox confirm(message, QString());
    for (QDialog *box : {static_cast<QDialog *>(&notice), static_cast<QDialog *>(&confirm)}) {
      auto *label = FindControl<QLabel>(box, QStringLiteral("提示标签"));
      // As many lines at the label's width as with all the room there is.
      EXPECT_EQ(label->heightForWidth(label->width()), label->heightForWidth(10000))
          << "label " << label->width() << " wide";
      EXPECT_GE(box->width(), label->width() + 10);
      EXPECT_EQ(label->x(), (box->width() - label->width()) / 2);
    }
  }
}

TEST(NoticeBoxTest, EmptyTitleBecomesTheDefaultAndEnterCloses) {
  NoticeBox box(QStringLiteral("已保存"), QString());
  EXPECT_EQ(box.Chrome()->Title(), QStringLiteral("提示"));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("提示"));
  NoticeBox titled(QStringLiteral("已保存"), QStringLiteral("备份"));
  EXPECT_EQ(titled.Chrome()->Title(), QStringLiteral("备份"));

  box.show();
  ASSERT_TRUE(box.isVisible());
  QTest::keyClick(FindControl(&box, QStringLiteral("确定按钮1")), Qt::Key_Return);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(ConfirmBoxTest, PlacesBothButtonsAroundTheFocusFrame) {
  ConfirmBox narrow(QStringLiteral("是否要退出？"), QString());
  EXPECT_EQ(narrow.width(), 251);
  EXPECT_EQ(FindControl(&narrow, QStringLiteral("确定按钮"))->x(), 61);
  EXPECT_EQ(FindControl(&narrow, QStringLiteral("取消按钮"))->x(), 133);
  EXPECT_EQ(narrow.Chrome()->Title(), QStringLiteral("询问："));

  ConfirmBox wide(QString(30, QChar(0x6D4B)), QString());
  EXPECT_EQ(wide.width(), 370);
  EXPECT_EQ(FindControl(&wide, QStringLiteral("确定按钮"))->x(), 120);
  EXPECT_EQ(FindControl(&wide, QStringLiteral("取消按钮"))->x(), 192);
}

// Each script of keys, sent to whichever control holds the focus, and the answer it gives.
TEST(ConfirmBoxTest, KeysAnswer) {
  struct KeyCase {
    QList<Qt::Key> keys;
    bool answer;
  };
  const KeyCase cases[] = {
      {{Qt::Key_Return}, true},
      {{Qt::Key_Right, Qt::Key_Return}, false},
      {{Qt::Key_Right, Qt::Key_Left, Qt::Key_Enter}, true},
      // Left on 确定 and right on 取消 move nothing.
      {{Qt::Key_Left, Qt::Key_Return}, true},
      {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}, false},
  };
  for (const KeyCase &c : cases) {
    ConfirmBox box(QStringLiteral("是否真的要删除选中的提醒！"), QString());
    box.show();
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    ASSERT_EQ(QApplication::focusWidget(), FindControl(&box, QStringLiteral("确定按钮1")));
    for (Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.ConfirmResult(), c.answer) << c.keys.size() << " keys";
  }
}

// The focus holders are never seen, so the graphic button of the answer Enter would give carries
// the mark; the test compares what the buttons look like on screen.
TEST(ConfirmBoxTest, TheAnswerEnterWouldGiveIsMarked) {
  ConfirmBox box(QStringLiteral("是否真的要删除选中的提醒！"), QString());
  box.show();
  QApplication::setActiveWindow(&box);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  QWidget *ok = FindControl(&box, QStringLiteral("确定按钮"));
  QWidget *cancel = FindControl(&box, QStringLiteral("取消按钮"));
  const auto look = [](QWidget *button) { return button->grab().toImage(); };
  const QImage okMarked = look(ok);
  const QImage cancelPlain = look(cancel);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_NE(look(ok), okMarked);
  EXPECT_NE(look(cancel), cancelPlain);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(look(ok), okMarked);
  EXPECT_EQ(look(cancel), cancelPlain);
}

TEST(ConfirmBoxTest, ButtonsAnswer) {
  struct ButtonCase {
    const char *button;
    bool answer;
  };
  for (const ButtonCase &c : {ButtonCase{"确定按钮", true}, ButtonCase{"取消按钮", false},
                              ButtonCase{"关闭按钮", false}}) {
    ConfirmBox box(QStringLiteral("继续？"), QString());
    box.show();
    QTest::mouseClick(FindControl(&box, QString::fromUtf8(c.button)), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible()) << c.button;
    EXPECT_EQ(box.ConfirmResult(), c.answer) << c.button;
  }
}

TEST(RecordingDialogServiceTest, RecordsDefaultTitlesAndAnswersFromTheScript) {
  RecordingDialogService dialogs;
  dialogs.QueueAnswer(true);
  dialogs.ShowNotice(QStringLiteral("甲"));
  EXPECT_TRUE(dialogs.AskConfirm(QStringLiteral("乙")));
  EXPECT_FALSE(dialogs.AskConfirm(QStringLiteral("丙"), QStringLiteral("标题")));
  ASSERT_EQ(dialogs.Entries().size(), 3);
  EXPECT_EQ(dialogs.Entries()[0].title, QStringLiteral("提示"));
  EXPECT_EQ(dialogs.Entries()[1].title, QStringLiteral("询问："));
  EXPECT_EQ(dialogs.Entries()[2].title, QStringLiteral("标题"));
  EXPECT_EQ(dialogs.UnscriptedQuestions(), 1);
}

}  // namespace
}  // namespace quellora
