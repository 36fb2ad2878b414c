/*
 * Drives the notebook page through its widgets against a real store, checking what the add, edit,
 * search, delete and cancel paths show, save and tell the user. The tests lean on fixture helpers
 * such as Box, Content, Click, Insert, Select and Titles, and on dialogs, which records notices
 * and questions and hands out queued answers. SetUp keeps the page's latest caption, so a test can
 * tell which mode the editor is in. Order matters: rows appear only after Open or LoadNoteList,
 * and dialogs.Clear must come before the next expected notice.
 */
#include "ListScrolling.h"
#include "NotebookFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

namespace quellora::test {
namespace {

class NotebookPageTest : public NotebookFixture {
 protected:
  // The connection is made after the fixture's SetUp, so the page already exists. Each caption
  // change overwrites the field, so a test sees only the latest one.
  void SetUp() override {
    NotebookFixture::SetUp();
    QObject::connect(page, &NotebookPage::CaptionChanged,
                     [this](const QString &caption) { this->caption = caption; });
  }

  // Opens the editor in add mode and fills it.
  void Write(const QString &title, const QString &content) {
    page->AddNote();
    Box("标题框")->setText(title);
    Content()->setPlainText(content);
  }

  // The latest caption the page emitted; it stays empty until the first CaptionChanged.
  QString caption;
};

// A title alone is not enough. The save is refused with one notice, nothing reaches the store, and
// the editor stays open with the typed title.
TEST_F(NotebookPageTest, EmptyContentIsRefusedEvenWithATitle) {
  Write(QStringLiteral("标题"), QString());
  Click("确定按钮2");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请输入内容!")});
  EXPECT_TRUE(store.LoadNoteList().value().empty());
  EXPECT_EQ(Box("标题框")->text(), QStringLiteral("标题"));  // the input stays
  EXPECT_TRUE(page->Editor()->isVisible());
}

TEST_F(NotebookPageTest, AddingAppendsTheRowAndKeepsTheEditorOpenForTheNextNote) {
  // This note is dated December 2026, so it sorts after the 2020 note added below. That lets an
  // append be told apart from a re-sort.
  Insert(QStringLiteral("later"), DateTime::FromParts(2026, 12, 1));
  page->Open();
  EXPECT_EQ(caption, QStringLiteral("记事本"));

  // The expected 2026/11/15 in the date boxes is the fixture's today.
  page->AddNote();
  EXPECT_EQ(caption, QStringLiteral("添加记事"));
  EXPECT_EQ(Box("记事年框")->text(), QStringLiteral("2026"));  // today, padded
  EXPECT_EQ(Box("记事月框")->text(), QStringLiteral("11"));
  EXPECT_EQ(Box("记事日框")->text(), QStringLiteral("15"));
  Box("记事年框")->setText(QStringLiteral("2020"));
  Box("标题框")->setText(QStringLiteral("earlier"));
  Content()->setPlainText(QStringLiteral("text"));
  Click("确定按钮2");

  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("添加记事成功！")});
  // Appended at the end whatever its date, and selected.
  EXPECT_EQ(Titles(), QStringList({QStringLiteral("later"), QStringLiteral("earlier")}));
  // Only the year was changed, so the month and day still come from today, shown in the list's
  // date format.
  EXPECT_EQ(page->List()->currentItem()->text(1), QStringLiteral("2020年11月15日"));
  EXPECT_TRUE(page->List()->currentItem()->isSelected());
  EXPECT_TRUE(page->Editor()->isVisible());
  // A successful add empties the title and content for the next note, but the date boxes keep the
  // last date used.
  EXPECT_TRUE(Box("标题框")->text().isEmpty());
  EXPECT_TRUE(Content()->toPlainText().isEmpty());
  EXPECT_EQ(Box("记事年框")->text(), QStringLiteral("2020"));  // the same date for the next
  EXPECT_EQ(caption, QStringLiteral("添加记事"));

  // Reloading replaces the appended order with the store's date order, so 2020 comes before 2026.
  page->LoadNoteList();  // the next loading orders by date
  EXPECT_EQ(Titles(), QStringList({QStringLiteral("earlier"), QStringLiteral("later")}));
}

// One ASCII byte plus 40 two-byte characters makes 81 bytes. The fifty-byte cut keeps "a" and 24
// characters, 49 bytes, because a 25th character would need bytes 50 and 51.
TEST_F(NotebookPageTest, MissingTitleTakesTheFirstFiftyBytesOfTheContent) {
  const QString content = QStringLiteral("a") + QString(40, QChar(u'记'));
  Write(QString(), content);
  Click("确定按钮2");
  const QString expected = QStringLiteral("a") + QString(24, QChar(u'记'));
  EXPECT_EQ(Titles(), QStringList{expected});
  // The store saved the same derived title. It is read back through the row's id, held as UserRole
  // data of column 0.
  EXPECT_EQ(
      store.ReadNote(page->List()->topLevelItem(0)->data(0, Qt::UserRole).toLongLong())->title,
      expected);

  // A failed save leaves the derived title in the box.
  Select(0);
  // The editor is reopened in edit mode for the selected row, and its title box is cleared so a
  // title is derived again.
  page->Editor()->hide();
  page->OpenNoteForEdit();
  Box("标题框")->clear();
  // Emptying the table makes the change fail, so the checks below see what a failed save leaves in
  // the boxes.
  connection.Execute(QStringLiteral("delete from jsbsj"));
  dialogs.Clear();
  Click("确定按钮2");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("修改记事失败！")});
  EXPECT_EQ(Box("标题框")->text(), expected);
  EXPECT_EQ(Content()->toPlainText(), content);
}

TEST_F(NotebookPageTest, SearchThatFindsNothingEmptiesTheBoxAndKeepsTheList) {
  Insert(QStringLiteral("one"), DateTime::FromParts(2026, 1, 1));
  Insert(QStringLiteral("two"), DateTime::FromParts(2026, 1, 2));
  page->LoadNoteList();

  // An empty search box is refused before any search runs.
  Click("记事_查询按钮");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请输入记事标题！")});

  dialogs.Clear();
  // The quote and semicolon are searched as plain text and match nothing. Return in the box acts
  // like the search button.
  Box("记事本查询框")->setText(QStringLiteral("'; none"));
  QTest::keyClick(Box("记事本查询框"), Qt::Key_Return);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("没有找到你要查询的信息！")});
  // When nothing is found, the box is emptied but the list keeps the rows it had.
  EXPECT_TRUE(Box("记事本查询框")->text().isEmpty());
  EXPECT_EQ(Titles(), QStringList({QStringLiteral("one"), QStringLiteral("two")}));

  dialogs.Clear();
  Box("记事本查询框")->setText(QStringLiteral("wo"));
  Click("记事_查询按钮");
  EXPECT_TRUE(dialogs.Notices().isEmpty());
  EXPECT_EQ(Titles(), QStringList{QStringLiteral("two")});
  // A search with hits leaves the search text selected in the box.
  EXPECT_EQ(Box("记事本查询框")->selectedText(), QStringLiteral("wo"));
}

// With enough rows for the vertical scroll bar, a click on the wide title cell leaves the columns
// under their headers; the hits of a search open at their first row, not where the list was.
// A read that fails is told, never shown as an empty notebook: the store answers no list at
// all, and the page keeps the rows it had and the search text.
TEST_F(NotebookPageTest, FailedReadIsToldRatherThanShownEmpty) {
  Insert(QStringLiteral("a"), DateTime::FromParts(2026, 1, 2));
  page->LoadNoteList();
  ASSERT_EQ(Titles(), QStringList{QStringLiteral("a")});
  // Renaming the table makes every later read fail.
  ASSERT_TRUE(connection.Execute(QStringLiteral("alter table jsbsj rename to gone")));

  // The store reports a failed read as an empty optional, not as an empty list.
  EXPECT_FALSE(store.LoadNoteList());
  EXPECT_FALSE(store.SearchNotes(QStringLiteral("a")));

  page->LoadNoteList();
  Box("记事本查询框")->setText(QStringLiteral("a"));
  Click("记事_查询按钮");
  // One notice comes for the reload and one for the search. Neither clears the shown row or the
  // search text.
  EXPECT_EQ(dialogs.Notices(), QStringList(2, QStringLiteral("读取记事失败！")));
  EXPECT_EQ(Titles(), QStringList{QStringLiteral("a")});
  EXPECT_EQ(Box("记事本查询框")->text(), QStringLiteral("a"));
}

TEST_F(NotebookPageTest, ListNeverScrollsSidewaysAndSearchHitsOpenAtTheTop) {
  // Sixty rows, with days cycling through 1 to 28, are enough to bring up the vertical scroll bar.
  for (int i = 0; i < 60; ++i) {
    Insert(QStringLiteral("记事%1").arg(i), DateTime::FromParts(2026, 1, 1 + i % 28));
  }
  page->LoadNoteList();
  QTreeWidget *list = page->List();
  // 2 is the title column, as text(2) further down shows. If the helper fails fatally, the test
  // stops here.
  test::ExpectClickAndStepKeepColumnsInPlace(list, 2);
  if (HasFatalFailure()) return;
  test::ExpectSearchHitsOpenAtTheTop(list, 60, [&] {
    Box("记事本查询框")->setText(QStringLiteral("记事"));
    Click("记事_查询按钮");
  });
}

TEST_F(NotebookPageTest, ChangingANoteRewritesItsRowAndClosesTheEditor) {
  Insert(QStringLiteral("a"), DateTime::FromParts(2026, 1, 1), QStringLiteral("first"));
  Insert(QStringLiteral("b"), DateTime::FromParts(2026, 1, 2), QStringLiteral("second"));
  page->Open();
  // With nothing selected, a change is refused.
  Click("记事_修改按钮");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请选择要修改的记事！")});

  dialogs.Clear();
  Select(1);
  page->List()->setFocus();
  // Return on the focused list activates the selected row, which opens the editor just as the
  // change button does.
  QTest::keyClick(page->List(), Qt::Key_Return);  // row activation
  ASSERT_TRUE(page->Editor()->isVisible());
  EXPECT_EQ(caption, QStringLiteral("修改记事"));
  EXPECT_EQ(Box("标题框")->text(), QStringLiteral("b"));
  EXPECT_EQ(Content()->toPlainText(), QStringLiteral("second"));
  // The stored day is shown zero-padded in the day box.
  EXPECT_EQ(Box("记事日框")->text(), QStringLiteral("02"));

  // The quote and percent sign must come back unchanged. The month is typed without padding and
  // appears as 03 after the save.
  Box("标题框")->setText(QStringLiteral("b's 50%"));
  Box("记事月框")->setText(QStringLiteral("3"));
  Click("确定按钮2");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("修改记事成功！")});
  EXPECT_FALSE(page->Editor()->isVisible());
  EXPECT_EQ(caption, QStringLiteral("记事本"));
  // Row 1 is rewritten in place, both date and title, and no row is added.
  EXPECT_EQ(page->List()->topLevelItem(1)->text(1), QStringLiteral("2026年03月02日"));
  EXPECT_EQ(page->List()->topLevelItem(1)->text(2), QStringLiteral("b's 50%"));
  EXPECT_EQ(page->List()->topLevelItemCount(), 2);
}

TEST_F(NotebookPageTest, NoteDeletedInTheMeantimeCannotBeOpened) {
  const qint64 id = Insert(QStringLiteral("gone"), DateTime::FromParts(2026, 1, 1));
  page->LoadNoteList();
  // The note is deleted behind the page's back, so its row is still listed. Opening it gives a
  // notice instead of an empty editor.
  connection.Execute(QStringLiteral("delete from jsbsj where id = ?"), {id});
  Select(0);
  Click("记事_修改按钮");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("该记录可能已经删除！")});
  EXPECT_FALSE(page->Editor()->isVisible());
}

TEST_F(NotebookPageTest, DeletingAsksAndRemovesTheRow) {
  Insert(QStringLiteral("a"), DateTime::FromParts(2026, 1, 1));
  Insert(QStringLiteral("b"), DateTime::FromParts(2026, 1, 2));
  page->LoadNoteList();
  Click("记事_删除按钮");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请选择要删除的记事！")});

  dialogs.Clear();
  Select(0);
  // The question is declined, so both rows stay.
  dialogs.QueueAnswer(false);
  Click("记事_删除按钮");
  EXPECT_EQ(dialogs.Questions(), QStringList{QStringLiteral("是否真的要删除该记事？")});
  EXPECT_EQ(page->List()->topLevelItemCount(), 2);

  dialogs.Clear();
  dialogs.QueueAnswer(true);
  Click("记事_删除按钮");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("删除记事成功！")});
  EXPECT_EQ(Titles(), QStringList{QStringLiteral("b")});
  // The store itself, not only the list, holds the one remaining note.
  EXPECT_EQ(store.LoadNoteList().value().size(), 1u);
}

TEST_F(NotebookPageTest, DateBoxesAreCorrectedWhenTheyLoseTheFocus) {
  page->AddNote();
  Box("记事月框")->setText(QStringLiteral("11"));
  Box("记事日框")->setFocus();
  Box("记事日框")->setText(QStringLiteral("31"));
  // Moving the focus away corrects the day: 31 in November becomes 30.
  Box("标题框")->setFocus();
  EXPECT_EQ(Box("记事日框")->text(), QStringLiteral("30"));
  Box("记事日框")->setFocus();
  Box("记事日框")->setText(QStringLiteral("0"));
  // Day 0 also becomes the month's last day.
  Content()->setFocus();
  EXPECT_EQ(Box("记事日框")->text(), QStringLiteral("30"));
  // Letters never get in; at most four digits.
  Box("记事年框")->setFocus();
  Box("记事年框")->selectAll();
  // The typed letters are dropped and digits past the fourth are refused, which leaves 2023.
  QTest::keyClicks(Box("记事年框"), QStringLiteral("2a0x23456"));
  EXPECT_EQ(Box("记事年框")->text(), QStringLiteral("2023"));
  // A click selects the whole box.
  QTest::mouseClick(Box("记事月框"), Qt::LeftButton);
  EXPECT_EQ(Box("记事月框")->selectedText(), QStringLiteral("11"));
}

TEST_F(NotebookPageTest, TitleBoxHoldsSixtyGbkBytesAndEnterMovesToTheContent) {
  page->AddNote();
  QLineEdit *title = Box("标题框");
  title->setFocus();
  // Pasting 40 two-byte characters, 80 bytes, keeps 30 of them, the sixty-byte limit.
  QApplication::clipboard()->setText(QString(40, QChar(u'题')));
  title->paste();
  EXPECT_EQ(title->text(), QString(30, QChar(u'题')));
  QTest::keyClick(title, Qt::Key_Return);
  EXPECT_TRUE(Content()->hasFocus());
}

TEST_F(NotebookPageTest, CancelClosesTheEditorAndEmptiesItsText) {
  // Cancel discards the typed text and nothing is saved.
  Write(QStringLiteral("t"), QStringLiteral("c"));
  Click("取消按钮2");
  EXPECT_FALSE(page->Editor()->isVisible());
  EXPECT_EQ(caption, QStringLiteral("记事本"));
  EXPECT_TRUE(Box("标题框")->text().isEmpty());
  EXPECT_TRUE(Content()->toPlainText().isEmpty());
  EXPECT_TRUE(store.LoadNoteList().value().empty());
}

}  // namespace
}  // namespace quellora::test
