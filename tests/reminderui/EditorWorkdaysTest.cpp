#include "ScopedFont.h"
#include "TestDates.h"
#include "UiFixture.h"
#include "widgets/GraphicButton.h"

#include <QMenu>

namespace quellora::test {
namespace {

using EditorWorkdaysTest = UiFixture;

const char *const kWeekdayBoxes[] = {"星期一框", "星期二框", "星期三框", "星期四框",
                                     "星期五框", "星期六框", "星期日框"};

// The weekday boxes as a string of 1 (checked) and 0, Monday first.
QString CheckedWeekdays(UiFixture &f) {
  QString checked;
  for (const char *name : kWeekdayBoxes) checked += f.Button(name)->isChecked() ? u'1' : u'0';
  return checked;
}

// Which rules the list lets the user choose, by code.
QString ChoosableRules(QComboBox *rules) {
  QString choosable;
  for (int i = 0; i < rules->count(); ++i) {
    const bool enabled = rules->model()->flags(rules->model()->index(i, 0)) & Qt::ItemIsEnabled;
    choosable += enabled ? QString::number(i) : QString();
  }
  return choosable;
}

// A rule and weekday filter chosen in the editor are stored in jjgz and txgl, and come back when
// the reminder is opened again. The filter is stored only for the modes that read it.
TEST_F(EditorWorkdaysTest, RuleAndWeekdaysRoundTrip) {
  const struct {
    ReminderMode mode;
    WorkdayRule rule;
    std::vector<const char *> unchecked;
    const char *txgl;
    const char *shownWeekdays;
  } cases[] = {
      {ReminderMode::Daily, WorkdayRule::WorkdaysOnly, {"星期六框", "星期日框"}, "1-7", "1111100"},
      {ReminderMode::Loop, WorkdayRule::SkipDaysOff, {"星期三框"}, "4", "1101111"},
      {ReminderMode::Daily, WorkdayRule::None, {}, "", "1111111"},
      // The boxes are disabled for a weekly reminder: whatever they show, nothing is stored.
      {ReminderMode::Weekly, WorkdayRule::NextWorkday, {}, "", "1111111"},
      {ReminderMode::Yearly, WorkdayRule::PreviousWorkday, {}, "", "1111111"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    editor->ResetReminderEditor(false);
    Choose("提醒方式组合框", static_cast<int>(c.mode));
    Choose("节假日框", static_cast<int>(c.rule));
    for (const char *name : c.unchecked) QTest::mouseClick(Button(name), Qt::LeftButton);
    Box("提醒内容框")->setText(QStringLiteral("working days"));
    ASSERT_TRUE(editor->SaveReminderFromEditor()) << dialogs.Notices().join(u'|').toStdString();
    const int id = editor->WorkingRecord().id;
    const ReminderRecord stored = store.LoadById(id);
    EXPECT_EQ(stored.jjgz, c.rule);
    EXPECT_EQ(stored.txgl, QString::fromUtf8(c.txgl));

    editor->ResetReminderEditor(false);
    EXPECT_EQ(Box("节假日显示框")->text(), QStringLiteral("照常提醒"));
    editor->LoadReminderIntoEditor(id);
    EXPECT_EQ(List("节假日框")->currentIndex(), static_cast<int>(c.rule));
    EXPECT_EQ(Box("节假日显示框")->text(), WorkdayRuleText(c.rule));
    EXPECT_EQ(CheckedWeekdays(*this), QString::fromUtf8(c.shownWeekdays));
  }

  // A filter stored by another hand (unordered, Sunday and Friday) shows as its boxes and is
  // stored back in order.
  ReminderRecord r = NewReminderDefaults();
  r.txnr = QStringLiteral("cli");
  r.txfs = ReminderMode::Daily;
  r.ksdate = At("2026-11-16 08:00:00");
  r.jsdate = r.ksdate;
  r.txgl = QStringLiteral("6-1");
  const int id = AddRecord(r);
  editor->LoadReminderIntoEditor(id);
  EXPECT_EQ(CheckedWeekdays(*this), QStringLiteral("1111010"));
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  EXPECT_EQ(store.LoadById(id).txgl, QStringLiteral("1-6"));
}

// The rules that do not fit the mode cannot be chosen, in the list or its menu; a mode that no
// longer fits the chosen rule takes the choice back to 照常提醒. The weekday boxes are for daily
// reminders and loops only, and the last checked one cannot be unchecked.
TEST_F(EditorWorkdaysTest, ChoicesFollowTheMode) {
  QComboBox *rules = List("节假日框");
  const struct {
    ReminderMode mode;
    const char *choosable;
    bool weekdays;
  } modes[] = {
      {ReminderMode::Once, "0", false},      {ReminderMode::Daily, "012", true},
      {ReminderMode::Weekly, "0234", false}, {ReminderMode::Monthly, "0234", false},
      {ReminderMode::Yearly, "0234", false}, {ReminderMode::Loop, "012", true},
  };
  for (const auto &m : modes) {
    SCOPED_TRACE(static_cast<int>(m.mode));
    Choose("提醒方式组合框", static_cast<int>(m.mode));
    EXPECT_EQ(ChoosableRules(rules), QString::fromUtf8(m.choosable));
    for (const char *name : kWeekdayBoxes) EXPECT_EQ(Button(name)->isEnabled(), m.weekdays);
  }

  // Loop → weekly: 仅工作日提醒 no longer fits and goes back to 照常提醒; a choice the list does
  // not offer is ignored.
  Choose("节假日框", static_cast<int>(WorkdayRule::WorkdaysOnly));
  Choose("提醒方式组合框", static_cast<int>(ReminderMode::Weekly));
  EXPECT_EQ(rules->currentIndex(), 0);
  EXPECT_EQ(Box("节假日显示框")->text(), QStringLiteral("照常提醒"));
  Choose("节假日框", static_cast<int>(WorkdayRule::WorkdaysOnly));
  EXPECT_EQ(rules->currentIndex(), 0);

  // Weekly → monthly keeps 顺延; monthly → once does not.
  Choose("节假日框", static_cast<int>(WorkdayRule::NextWorkday));
  Choose("提醒方式组合框", static_cast<int>(ReminderMode::Monthly));
  EXPECT_EQ(Box("节假日显示框")->text(), QStringLiteral("遇休息日顺延到后一个工作日"));
  Choose("提醒方式组合框", static_cast<int>(ReminderMode::Once));
  EXPECT_EQ(Box("节假日显示框")->text(), QStringLiteral("照常提醒"));

  // The menu the drop button opens offers the same rules, disabled alike.
  Choose("提醒方式组合框", static_cast<int>(ReminderMode::Daily));
  QTest::mouseClick(Button("节假日下拉按钮"), Qt::LeftButton);
  auto *menu = FindControl<QMenu>(editor, QStringLiteral("节假日框菜单"));
  QStringList offered;
  for (QAction *item : menu->actions()) {
    offered << item->text() + (item->isEnabled() ? QString() : QStringLiteral("(x)"));
  }
  menu->close();
  EXPECT_EQ(offered,
            (QStringList{"照常提醒", "仅工作日提醒", "法定休息日不提醒",
                         "遇休息日提前到前一个工作日(x)", "遇休息日顺延到后一个工作日(x)"}));

  for (const char *name : kWeekdayBoxes) QTest::mouseClick(Button(name), Qt::LeftButton);
  EXPECT_EQ(CheckedWeekdays(*this), QStringLiteral("0000001"));
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("至少要选择一天提醒！")});
}

// In the program's font the rows fit the page: no two shown controls overlap (but the pickers
// drawn inside their boxes), each lies inside the page, and the working-day rows and the
// delivery settings beside them show their captions, check boxes and rules whole.
TEST_F(EditorWorkdaysTest, TheRowsFitThePageWithoutOverlap) {
  const ScopedApplicationFont programFont(ProgramFont());
  QWidget frame;
  frame.resize(ReminderEditorPage::kWidth, ReminderEditorPage::kHeight);
  auto *page = new ReminderEditorPage(store, calendar, clock, dialogs, *settings, lock, &frame);
  frame.show();
  std::vector<QWidget *> shown;
  for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    if (w->isVisible()) shown.push_back(w);
  }
  ASSERT_GT(shown.size(), 50u);
  const auto insideItsBox = [](const QWidget *a, const QWidget *b) {
    return a->objectName().startsWith(QStringLiteral("选择文件按钮")) &&
           b->geometry().contains(a->geometry());
  };
  for (std::size_t i = 0; i < shown.size(); ++i) {
    QWidget *a = shown[i];
    EXPECT_TRUE(page->rect().contains(a->geometry())) << a->objectName().toStdString();
    auto *label = qobject_cast<QLabel *>(a);
    if (label && (label->text() == u"节假日：" || label->text() == u"星期：" ||
                  label->text() == u"超过" || label->text() == u"分钟未提醒则取消")) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
          << a->objectName().toStdString();
    }
    if (auto *box = qobject_cast<GraphicCheckBox *>(a)) {
      EXPECT_GE(box->width(), box->sizeHint().width()) << a->objectName().toStdString();
    }
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      QWidget *b = shown[j];
      if (insideItsBox(a, b) || insideItsBox(b, a)) continue;
      EXPECT_FALSE(a->geometry().intersects(b->geometry()))
          << a->objectName().toStdString() << " / " << b->objectName().toStdString();
    }
  }
  auto *rule = FindControl<QLineEdit>(page, QStringLiteral("节假日显示框"));
  for (int code = 0; code <= kLastWorkdayRule; ++code) {
    EXPECT_LE(rule->fontMetrics().horizontalAdvance(WorkdayRuleText(WorkdayRuleOf(code))) + 6,
              rule->width());
  }
}

}  // namespace
}  // namespace quellora::test
