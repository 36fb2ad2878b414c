/*
 * Tests the windows that ContentViewers opens, driving their controls by object name through
 * test::FindControl. The fixture builds a ContentReaderAccess from lambdas over protectedIds_ and
 * loggedIn_, so each test sets those fields before it constructs ContentViewers. Password checks
 * accept one fixed string, and each reminder's text is a template filled with its id.
 * RecordingDialogService takes the place of real dialogs, so the notices a window raises are read
 * back from it instead of appearing on screen.
 */
#include "RecordingDialogService.h"
#include "dialogs/ContentViewerWindow.h"

#include "Controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quellora {
namespace {

// Each test gets fresh fields: no protected ids, logged out, and an empty notice record.
class ContentViewerTest : public ::testing::Test {
 protected:
  // The lambdas capture this, so they read protectedIds_ and loggedIn_ when they are called, not
  // when Access() ran.
  ContentReaderAccess Access() {
    ContentReaderAccess access;
    access.isProtected = [this](int id) { return protectedIds_.contains(id); };
    // The text depends only on the id, so the reader tests can tell reminder 7's text from
    // reminder 8's.
    access.contentOf = [](int id) { return QStringLiteral("第%1条提醒的全文").arg(id); };
    access.loggedIn = [this] { return loggedIn_; };
    access.checkPassword = [](const QString &password) {
      return password == QStringLiteral("secret");
    };
    return access;
  }

  // Ids for which isProtected answers true; empty means that no reminder asks for a password.
  QList<int> protectedIds_;
  bool loggedIn_ = false;
  RecordingDialogService dialogs_;
};

// Button 1 discards the edit: takeOver is not called, the box is emptied and the window goes away.
// Button 3 hands the box's text, newlines included, to takeOver.
TEST_F(ContentViewerTest, TheEditingViewerHandsTheTextBackOnlyWhenTakenOver) {
  ContentViewers viewers(Access(), dialogs_);
  QString editorText = QStringLiteral("原来的内容");
  const auto takeOver = [&editorText](const QString &text) { editorText = text; };

  ContentEditorWindow *editor = viewers.OpenContentEditor(editorText, takeOver);
  auto *box = test::FindControl<QPlainTextEdit>(editor, QStringLiteral("提醒内容框"));
  EXPECT_EQ(box->toPlainText(), editorText);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("提醒内容"));
  EXPECT_EQ(editor->size(), QSize(386, 246));
  box->setPlainText(QStringLiteral("改过的内容"));
  test::FindControl<QAbstractButton>(editor, QStringLiteral("图形按钮1"))->click();
  EXPECT_EQ(editorText, QStringLiteral("原来的内容"));
  EXPECT_TRUE(box->toPlainText().isEmpty());
  // Editor() becomes null only once the deferred deletion has been delivered, which needs the
  // explicit sendPostedEvents of DeferredDelete after the event processing.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(viewers.Editor(), nullptr);

  editor = viewers.OpenContentEditor(editorText, takeOver);
  EXPECT_EQ(viewers.OpenContentEditor(editorText, takeOver), editor);  // one at a time
  test::FindControl<QPlainTextEdit>(editor, QStringLiteral("提醒内容框"))
      ->setPlainText(QStringLiteral("第一行\n第二行"));
  test::FindControl<QAbstractButton>(editor, QStringLiteral("图形按钮3"))->click();
  EXPECT_EQ(editorText, QStringLiteral("第一行\n第二行"));
}

// A protected id opens with the password strip shown and the box empty. A wrong password raises
// one notice and clears the field. The right one hides the strip, clears the field and fills the
// box.
TEST_F(ContentViewerTest, AProtectedReminderShowsItsTextOnlyAfterThePassword) {
  protectedIds_ = {7};
  ContentViewers viewers(Access(), dialogs_);
  ContentReaderWindow *reader = viewers.OpenContentReader(7);
  auto *box = test::FindControl<QPlainTextEdit>(reader, QStringLiteral("提醒内容框"));
  auto *strip = test::FindControl<QWidget>(reader, QStringLiteral("验证密码框"));
  auto *password = test::FindControl<QLineEdit>(reader, QStringLiteral("密码框"));
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(box->toPlainText().isEmpty());
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);

  QTest::keyClicks(password, QStringLiteral("wrong"));
  // Five typed characters show as five masks because the field echoes in password mode.
  EXPECT_EQ(password->displayText(), QStringLiteral("*****"));
  // Return in the field submits the password, just as clicking the confirm label does further
  // down.
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_EQ(dialogs_.Notices(), QStringList{QStringLiteral("密码错误，请重新输入！")});
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(box->toPlainText().isEmpty());

  QTest::keyClicks(password, QStringLiteral("secret"));
  QTest::mouseClick(test::FindControl<QLabel>(reader, QStringLiteral("查看密码确定标签")),
                    Qt::LeftButton);
  EXPECT_FALSE(strip->isVisible());
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_EQ(box->toPlainText(), QStringLiteral("第7条提醒的全文"));
  // The count stays at one because the right password raises no notice.
  EXPECT_EQ(dialogs_.Notices().size(), 1);

  // Asking for another reminder runs the set-up again in the same window.
  EXPECT_EQ(viewers.OpenContentReader(8), reader);
  EXPECT_EQ(box->toPlainText(), QStringLiteral("第8条提醒的全文"));
  EXPECT_FALSE(strip->isVisible());
  // Reopening a protected id locks the window again, even though its password was accepted earlier
  // in the same window.
  EXPECT_EQ(viewers.OpenContentReader(7), reader);
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(box->toPlainText().isEmpty());
}

// With loggedIn_ set, a protected reminder skips the password strip and its text is shown at once.
TEST_F(ContentViewerTest, ALoggedInUserReadsAProtectedReminderAtOnce) {
  protectedIds_ = {7};
  loggedIn_ = true;
  ContentViewers viewers(Access(), dialogs_);
  ContentReaderWindow *reader = viewers.OpenContentReader(7);
  EXPECT_FALSE(test::FindControl<QWidget>(reader, QStringLiteral("验证密码框"))->isVisible());
  EXPECT_EQ(test::FindControl<QPlainTextEdit>(reader, QStringLiteral("提醒内容框"))->toPlainText(),
            QStringLiteral("第7条提醒的全文"));
  // Button 3 on the reader hides the window.
  test::FindControl<QAbstractButton>(reader, QStringLiteral("图形按钮3"))->click();
  EXPECT_FALSE(reader->isVisible());
}

// Takes 12 pixels as the height of one line, so box height / 12 lines keep the scroll bar off and
// one line more turns it on.
TEST_F(ContentViewerTest, TheScrollBarAppearsOnlyWhenTheLinesDoNotFit) {
  ContentViewers viewers(Access(), dialogs_);
  ContentEditorWindow *editor = viewers.OpenContentEditor(QString(), nullptr);
  auto *box = test::FindControl<QPlainTextEdit>(editor, QStringLiteral("提醒内容框"));
  const int fitting = box->height() / 12;
  QStringList lines;
  for (int i = 0; i < fitting; ++i) lines << QString::number(i);
  editor->SetText(lines.join(u'\n'));
  EXPECT_EQ(editor->TextLineCount(), fitting);
  EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  box->moveCursor(QTextCursor::Start);
  // appendPlainText adds a paragraph at the end whatever the cursor position, giving fitting + 1
  // lines.
  box->appendPlainText(QStringLiteral("one more"));
  EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  editor->SetText(QString(400, QChar(0x4E2D)));  // one long line wraps
  // TextLineCount counts wrapped visual lines, so a single paragraph with no newline still counts
  // as more than one.
  EXPECT_GT(editor->TextLineCount(), 1);
}

}  // namespace
}  // namespace quellora
