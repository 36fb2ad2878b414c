/*
 * Tests for the quick-add line on the reminder list page. Typing a line updates a preview label
 * with the parsed date, time, mode, content and next firings, or with a message when the line
 * cannot be read. Enter stores the reminder, selects its row and empties the line. A double-click
 * on the preview hands the parsed record to the editor unsaved. All expected dates count from the
 * fixture clock, Sunday 2026-11-15 10:00.
 */
#include "UiFixture.h"

#include "TestDates.h"
#include "reminderui/QuickAddBox.h"

#include <QSignalSpy>

namespace quellora::test {
namespace {

// The fixture's clock stands on Sunday 2026-11-15 10:00:00.
class QuickAddBoxTest : public UiFixture {
 public:
  QLineEdit *Line() { return page->QuickAdd()->Line(); }
  QLabel *Preview() { return page->QuickAdd()->Preview(); }
  // As an input method commits it: the whole line at once.
  void Type(const char *text) {
    // Clearing first matters: insert places text at the cursor, so without the clear the new line
    // would be appended to the old one.
    Line()->clear();
    Line()->insert(QString::fromUtf8(text));
  }
};

// The preview text is compared whole, including its line breaks, so any change to its wording or
// layout fails this test.
TEST_F(QuickAddBoxTest, PreviewReadsTheLineInWordsWithTheNextFirings) {
  EXPECT_EQ(Line()->objectName(), u"快速添加框");
  EXPECT_EQ(Preview()->objectName(), u"快速添加预览");
  const struct {
    const char *line;
    const char *preview;
  } cases[] = {
      {"明天下午3点开会",
       "日期：2026-11-16（周一）  时间：15:00  方式：一次\n内容：开会\n"
       "提醒时刻：11-16 周一 15:00"},
      // Sunday: the first working day is Monday; the working calendar is asked.
      {"每个工作日早上9点打卡",
       "日期：2026-11-16（周一）  时间：09:00  方式：每天（仅工作日提醒）\n内容：打卡\n"
       "提醒时刻：11-16 周一 09:00；11-17 周二 09:00；11-18 周三 09:00"},
      // The advance fires first, then the moment itself.
      {"后天下午3点半看牙医，提前1小时",
       "日期：2026-11-17（周二）  时间：15:30  方式：一次\n提前：1小时  内容：看牙医\n"
       "提醒时刻：11-17 周二 14:30；11-17 周二 15:30"},
      {"每周六、周日上午10点跑步",
       "日期：2026-11-21（周六）  时间：10:00  方式：每天（周一、周二、周三、周四、周五不提醒）\n"
       "内容：跑步\n"
       "提醒时刻：11-21 周六 10:00；11-22 周日 10:00；11-28 周六 10:00"},
      {"每隔30分钟喝水",
       "日期：2026-11-15（周日）  时间：10:30  方式：循环（每30分）\n内容：喝水\n"
       "提醒时刻：11-15 周日 10:30；11-15 周日 11:00；11-15 周日 11:30"},
      // A firing in another year says its year; the lunar date is named as the calendar does.
      {"每年腊月廿三祭灶",
       "日期：2027-01-30（周六，农历十二月廿三）  时间：09:00  方式：每年\n内容：祭灶\n"
       "提醒时刻：2027-01-30 周六 09:00；2028-01-19 周三 09:00；2029-02-06 周二 09:00"},
      {"开会", "没有看懂时间：开会"},
      {"明天下午3点", "没有提醒内容"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    Type(c.line);
    EXPECT_EQ(Preview()->text().toStdString(), c.preview);
    EXPECT_TRUE(Preview()->isVisible());
  }
  // Typing alone never stores anything, and emptying the line hides the preview again.
  EXPECT_EQ(store.Count(), 0u);
  Type("");
  EXPECT_FALSE(Preview()->isVisible());
}

// The preview wraps its words and the list moves down under it: nothing is cut or covered.
TEST_F(QuickAddBoxTest, ThePreviewIsNeverClippedAndTheListFollowsItsHeight) {
  // This is the list's top with an empty line, used to check that the list returns there once the
  // preview is hidden.
  const int emptyListTop = page->List()->geometry().top();
  Type("每个工作日早上9点打卡，提前1小时，把本周的周报交给部门经理审核并抄送给项目组的每一位同事");
  QLabel *preview = Preview();
  // The height must be at least heightForWidth so the wrapped text is not clipped, and at least
  // three text lines, one for each of the date, content and firings lines.
  EXPECT_GE(preview->height(), preview->heightForWidth(preview->width()));
  EXPECT_GE(preview->height(), 3 * preview->fontMetrics().height());
  const int previewBottom = preview->mapTo(page, QPoint(0, preview->height())).y();
  EXPECT_GT(page->List()->geometry().top(), previewBottom);
  // The list's top moves down while its bottom stays at 297, so the list shrinks instead of
  // running past the page.
  EXPECT_EQ(page->List()->geometry().bottom(), 297);
  // The -1 lets the label touch the preview's bottom edge without failing.
  EXPECT_GT(Label("标签7")->geometry().top(), previewBottom - 1);
  Type("");
  EXPECT_EQ(page->List()->geometry().top(), emptyListTop);
}

TEST_F(QuickAddBoxTest, EnterStoresOneReminderSelectsItsRowAndEmptiesTheBox) {
  // With a reminder already present, the new one is found as the model's last row.
  Add("earlier", At("2026-11-15 12:00:00"));
  page->FillList();
  // RemindersChanged must fire exactly once for one add.
  QSignalSpy changed(page, &ReminderListPage::RemindersChanged);
  Type("明天下午3点开会");
  QTest::keyClick(Line(), Qt::Key_Return);

  ASSERT_EQ(store.Count(), 2u);
  const int id = page->Model().Rows().back().id;
  const ReminderRecord r = store.LoadById(id);
  EXPECT_EQ(r.txnr, u"开会");
  EXPECT_EQ(FormatDateTime(r.ksdate), u"2026-11-16 15:00:00");
  EXPECT_EQ(r.txfs, ReminderMode::Once);
  EXPECT_EQ(page->Model().rowCount(), 2);
  EXPECT_EQ(page->CurrentReminderId(), id);
  EXPECT_EQ(page->SelectedCount(), 1);
  EXPECT_TRUE(Line()->text().isEmpty());
  EXPECT_EQ(Preview()->text(), u"已添加：开会");
  EXPECT_EQ(changed.size(), 1);
  EXPECT_TRUE(dialogs.Notices().isEmpty());
}

TEST_F(QuickAddBoxTest, EnterOnALineThatCannotBeAddedStoresNothingAndKeepsTheLine) {
  // A line that cannot be read shows its message even when the gate is open. A line that is read
  // but not stored keeps the preview it had. A closed gate shows the reason text it wrote.
  const struct {
    const char *line;
    bool allowed;
    const char *message;
  } cases[] = {{"开会", true, "没有看懂时间：开会"},
               {"2月30日交房租", true, nullptr},
               {"明天下午3点开会", false, "先登录"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    // The gate is replaced on each pass; c refers to an element of the array, so it stays alive
    // for the lambda's use.
    page->SetAddGate([&c](QString *why) {
      *why = QStringLiteral("先登录");
      return c.allowed;
    });
    Type(c.line);
    const QString before = Preview()->text();
    QTest::keyClick(Line(), Qt::Key_Return);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(page->Model().rowCount(), 0);
    // The line is kept so the user can correct it and press Enter again.
    EXPECT_EQ(Line()->text(), QString::fromUtf8(c.line));
    EXPECT_EQ(Preview()->text(), c.message ? QString::fromUtf8(c.message) : before);
    EXPECT_FALSE(Preview()->text().isEmpty());
  }
}

TEST_F(QuickAddBoxTest, DoubleClickOnThePreviewOpensTheEditorWithTheRecordUnsaved) {
  // The test makes this connection itself; without it the double-click reaches no editor.
  QObject::connect(page, &ReminderListPage::PreparedEditRequested, editor,
                   &ReminderEditorPage::ShowPreparedRecord);
  // Modifying a stored reminder first: the prepared record must not take its id.
  const int stored = Add("stored", At("2026-12-01 08:00:00"));
  // With a stored record open in the editor, the prepared record must still arrive with id 0 so
  // that saving adds a new reminder.
  editor->LoadReminderIntoEditor(stored);
  Type("每周一上午9点例会，提前10分钟");
  QTest::mouseDClick(Preview(), Qt::LeftButton);

  EXPECT_EQ(editor->WorkingRecord().id, 0);
  // The date fields show the first Monday after the clock's Sunday, with 09:00:00 as the time.
  EXPECT_EQ(BoxTexts(), QStringList({"2026", "11", "16", "09", "00", "00"}));
  EXPECT_EQ(Box("提醒内容框")->text(), u"例会");
  EXPECT_EQ(Box("提醒方式框")->text(), u"每周");
  // The double-click alone stores nothing; only the save that follows adds the second record, and
  // the stored one keeps its content.
  EXPECT_EQ(store.Count(), 1u);
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  ASSERT_EQ(store.Count(), 2u);
  const ReminderRecord added = store.LoadById(page->Model().Rows().back().id);
  EXPECT_NE(added.id, stored);
  EXPECT_EQ(added.txfs, ReminderMode::Weekly);
  EXPECT_EQ(added.tqsj, 10);
  EXPECT_EQ(store.LoadById(stored).txnr, u"stored");
}

}  // namespace
}  // namespace quellora::test
