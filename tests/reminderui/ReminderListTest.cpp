/*
 * Exercises the list page over the same fixture. Records are written straight to the store,
 * FillList builds the model, and SelectRows marks rows. The page's pause, delete, content and add
 * paths are then checked against the model rows, the store and the notices. Pausing and resuming
 * write txzt and switch each row's icon within its kind. Deleting runs through the tick pause, and
 * an open popup blocks a pause. A row added from the editor is appended until the next fill places
 * it.
 */
#include "UiFixture.h"

#include "TestDates.h"

#include <QScrollBar>

namespace quellora::test {
namespace {

using ReminderListTest = UiFixture;

TEST_F(ReminderListTest, PausingThreeSelectedRowsGivesEachThePausedIconOfItsKindAndResumeUndoesIt) {
  Add("a", At("2026-12-01 08:00:00"));
  ReminderRecord lunar;
  lunar.txnr = QStringLiteral("lunar");
  lunar.txlx = QStringLiteral("普通提醒");
  lunar.txfs = ReminderMode::Yearly;
  lunar.nltx = 1;
  lunar.nlsj = QStringLiteral("2026-11-01-0");
  lunar.ksdate = At("2026-12-09 09:00:00");
  lunar.jsdate = lunar.ksdate;
  AddRecord(lunar);
  Add("c", At("2026-12-20 08:00:00"));
  Add("untouched", At("2026-12-30 08:00:00"));
  page->FillList();
  ASSERT_EQ(page->Model().rowCount(), 4);
  // The fourth row stays unselected, and its icon must be unchanged after the pause.
  const RowIcon before = page->Model().Rows()[3].icon;

  SelectRows({0, 1, 2});
  page->SetSelectedPaused(PauseAction::Pause);
  // rows refers to the model's row list, so after Resume it shows the new icons without another
  // lookup.
  const ReminderRows &rows = page->Model().Rows();
  EXPECT_EQ(rows[0].icon, RowIcon::Paused);
  EXPECT_EQ(rows[1].icon, RowIcon::LunarPaused);
  EXPECT_EQ(rows[2].icon, RowIcon::Paused);
  EXPECT_EQ(rows[3].icon, before);
  // A paused row stores txzt 1; Resume writes it back to 0.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(store.LoadById(rows[static_cast<std::size_t>(i)].id).txzt, 1);
  // The decoration pixmap the model hands the view is 13 × 13.
  EXPECT_EQ(
      page->Model().data(page->Model().index(1, 0), Qt::DecorationRole).value<QPixmap>().size(),
      QSize(13, 13));

  page->SetSelectedPaused(PauseAction::Resume);
  EXPECT_EQ(rows[0].icon, RowIcon::Active);
  EXPECT_EQ(rows[1].icon, RowIcon::LunarActive);
  EXPECT_EQ(store.LoadById(rows[1].id).txzt, 0);
  EXPECT_TRUE(dialogs.Notices().isEmpty());
}

// With enough rows for the vertical scroll bar, a click on the wide text cell leaves the star
// column and the others where they were.
TEST_F(ReminderListTest, AClickNeverScrollsTheListSideways) {
  // Forty rows are enough to need the vertical scroll bar.
  for (int i = 0; i < 40; ++i) Add("a long enough text", At("2026-12-01 08:00:00"));
  page->FillList();
  QTreeView *list = page->List();
  // The rows are laid out, then the scroll bar is shown in a call queued meanwhile.
  list->doItemsLayout();
  QCoreApplication::processEvents();
  ASSERT_TRUE(list->verticalScrollBar()->isVisible());
  // Column 3 is the wide text cell, and the click lands on its centre.
  const QModelIndex text = page->Model().index(3, 3);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(text).center());
  EXPECT_EQ(list->currentIndex().row(), 3);
  // Moving on with the keyboard brings the current cell, in the clicked column, into view.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex().row(), 4);
  // The star column still starts at x 0, and the horizontal bar is at 0.
  EXPECT_EQ(list->visualRect(page->Model().index(4, 0)).x(), 0);
  EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
}

TEST_F(ReminderListTest, PauseWhileThePopupIsOpenChangesNothing) {
  Add("a", At("2026-12-01 08:00:00"));
  page->FillList();
  // While the popup reports open, pausing shows a notice and changes neither the row icon nor
  // txzt.
  popup.open = true;
  SelectRows({0});
  page->SetSelectedPaused(PauseAction::Pause);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请先关闭提醒窗口！")});
  EXPECT_EQ(page->Model().Rows()[0].icon, RowIcon::Active);
  EXPECT_EQ(store.LoadById(page->Model().Rows()[0].id).txzt, 0);
}

TEST_F(ReminderListTest, DeletingRowsTwoFiveAndSevenRemovesExactlyThoseReminders) {
  for (int i = 1; i <= 8; ++i) {
    Add(QStringLiteral("r%1").arg(i).toUtf8().constData(),
        DateTime::FromParts(2026, 12, i, 8, 0, 0));
  }
  page->FillList();
  const QList<int> before = RowIds();
  // This is a reference, read after DeleteSelected. One run means the three rows went in a single
  // stopped tick.
  const int &stoppedRuns = tickPause.runs;
  // Rows 1, 4 and 6 are the second, fifth and seventh reminders.
  SelectRows({1, 4, 6});
  page->DeleteSelected();

  const QList<int> expected = {before[0], before[2], before[3], before[5], before[7]};
  EXPECT_EQ(RowIds(), expected);
  EXPECT_EQ(stoppedRuns, 1);
  EXPECT_TRUE(page->List()->isVisible());
  QList<int> stored;
  // The store is compared as a sorted set, since its order need not match the list's.
  for (const ReminderRecord &r : store.Records()) stored << r.id;
  std::sort(stored.begin(), stored.end());
  QList<int> sortedExpected = expected;
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(stored, sortedExpected);
}

TEST_F(ReminderListTest, AnAddedRowIsAppendedAndTakesItsPlaceAtTheNextFill) {
  Add("late", At("2026-12-20 08:00:00"));
  page->FillList();
  editor->ResetReminderEditor(false);
  SetBoxes("2026", "12", "01", "07", "30", "00");
  Box("提醒内容框")->setText(QStringLiteral("early"));
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  ASSERT_EQ(page->Model().rowCount(), 2);
  // The earlier reminder is appended after the later one, with the mode before its text.
  EXPECT_EQ(page->Model().Rows()[1].Text(), QStringLiteral("(一次)early"));
  EXPECT_EQ(page->Model().Rows()[1].DateText(), QStringLiteral("2026-12-01"));
  // After the save, the host is asked for the 查看 page.
  EXPECT_EQ(shownPages.last(), QStringLiteral("查看"));

  // A fresh fill puts the 2026-12-01 row first.
  page->FillList();
  EXPECT_EQ(page->Model().Rows()[0].Text(), QStringLiteral("(一次)early"));
}

TEST_F(ReminderListTest, ProtectedRowsShowOnlyStarsButKeepTheirIcon) {
  ReminderRecord r;
  r.txnr = QStringLiteral("secret");
  r.txlx = QStringLiteral("普通提醒");
  r.ksdate = At("2026-12-01 08:00:00");
  r.jsdate = r.ksdate;
  // txjm 1 hides the row's texts behind stars; txzt 1 still gives the paused icon.
  r.txjm = 1;
  r.txzt = 1;
  const int id = AddRecord(r);
  page->FillList();
  ASSERT_EQ(page->Model().rowCount(), 1);
  const ReminderListModel &m = page->Model();
  EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("****-**-**"));
  EXPECT_EQ(m.data(m.index(0, 2)).toString(), QStringLiteral("**:**:**"));
  EXPECT_EQ(m.data(m.index(0, 3)).toString(), QStringLiteral("********"));
  EXPECT_EQ(m.Rows()[0].icon, RowIcon::Paused);
  // kIdRole still yields the id behind the stars.
  EXPECT_EQ(m.data(m.index(0, 2), ReminderListModel::kIdRole).toInt(), id);
  SelectRows({0});
  EXPECT_TRUE(page->IsPasswordProtected(*page->CurrentReminderId()));
}

TEST_F(ReminderListTest, TheContentHeaderNeedsACurrentRow) {
  int asked = 0;
  QObject::connect(page, &ReminderListPage::ContentRequested, page, [&](int id) { asked = id; });
  page->FillList();
  // Without a current row, the header only raises a notice.
  QTest::mousePress(Label("手机标签2"), Qt::LeftButton);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请选择要查看的提醒！")});
  const int id = Add("a", At("2026-12-01 08:00:00"));
  QTest::mousePress(Label("标签7"), Qt::LeftButton);  // fills again
  SelectRows({0});
  QTest::mousePress(Label("手机标签2"), Qt::LeftButton);
  // With row 0 current, the header emits ContentRequested with that row's id.
  EXPECT_EQ(asked, id);
}

}  // namespace
}  // namespace quellora::test
