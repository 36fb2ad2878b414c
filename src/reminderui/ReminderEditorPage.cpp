/*
 * Builds and drives the page for adding or changing a reminder. The controls come from one table,
 * and named members are then looked up by object name, so the table's names and Build's lookups
 * must match. Several choices live in hidden combo lists opened as pop-up menus, and a pick is
 * replayed as the list's activated signal so that the change rules (DateKindChosen, ModeChosen,
 * TaskChosen and the others) run and may undo it with a notice. ShowRecord and ResetReminderEditor
 * fill the boxes. SaveReminderFromEditor normalises them, builds a record on top of record_,
 * checks and stores it, then remembers the last choices in settings.
 */
#include "reminderui/ReminderEditorPage.h"

#include "common/Clock.h"
#include "common/Gbk.h"
#include "common/Numbers.h"
#include "dialogs/DialogService.h"
#include "lock/PasswordLock.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"
#include "reminderui/DropButton.h"
#include "settings/SettingKeys.h"
#include "widgets/GraphicButton.h"
#include "widgets/PageParts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>

namespace quellora {
namespace {

// Colour of the date digits while the date kind is lunar.
const QColor kLunarDigits(0x90, 0x00, 0xff);
// Colour of a caption that can be clicked to open a list: the month caption of a month with a leap
// twin, and the unit caption in loop mode.
const QColor kChoosable(0x00, 0x88, 0xff);
// Colour of the month caption while the leap month itself is chosen.
const QColor kLeapChosen(0xff, 0x00, 0x00);
// Appended to the content of a forcible task while 强制执行 is checked.
const QString kForcedSuffix = QStringLiteral("(不等待其它程序结束，直接关机)");

// The most a sound, program or web address may hold, in GBK bytes, as the store keeps them.
constexpr int kPathBytes = 255;

void Paint(QWidget *control, QPalette::ColorRole role, const QColor &colour) {
  QPalette p = control->palette();
  // The disabled colour stays the palette's own, so that a disabled box reads as disabled.
  p.setColor(QPalette::Active, role, colour);
  p.setColor(QPalette::Inactive, role, colour);
  control->setPalette(p);
}

// Pads to two digits without cutting: 7 gives "07", 123 stays "123".
QString Two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The tasks 强制执行 applies to.
bool IsForcibleTask(ReminderTask task) {
  return task == ReminderTask::Shutdown || task == ReminderTask::Logoff ||
         task == ReminderTask::Restart;
}

// The modes that repeat by the calendar: a countdown cannot use them.
bool IsCalendarMode(ReminderMode mode) {
  // This relies on the mode list's order, 一次 每天 每周 每月 每年 循环, so only 每天 through 每年 count and 一次
  // and 循环 do not.
  return mode >= ReminderMode::Daily && mode <= ReminderMode::Yearly;
}

// A list's entries are the values of an enum in its order.
template <typename Entry>
Entry Chosen(const QComboBox *list) {
  return static_cast<Entry>(list->currentIndex());
}
template <typename Entry>
void Select(QComboBox *list, Entry entry) {
  list->setCurrentIndex(static_cast<int>(entry));
}

// An index past the end gives an invalid model index and counts as not choosable, as does an entry
// whose flags lack ItemIsEnabled, which FitWorkdayChoices sets for rules that do not fit the mode.
bool Choosable(const QComboBox *list, int index) {
  const QModelIndex entry = list->model()->index(index, 0);
  return entry.isValid() && (list->model()->flags(entry) & Qt::ItemIsEnabled) != 0;
}

enum class PartKind { HiddenList, Drop, Face, Digits, Caption, Check, Text, ReadOnly, Button };

// One control of the editor. The table lists them in the order they are made, which is the
// order of the keyboard focus and of stacking.
struct PartSpec {
  PartKind kind;
  const char *name;  // object name; for a caption its text
  const char *text;  // a face's text, a check box's or button's caption, a list's items by '|'
  QRect rect;        // a check box is as wide as its caption needs
  int most = 0;      // digits of a number box, GBK bytes of a text box (0: no limit)
};

using K = PartKind;
// Positions are page pixels. Several hidden lists share the place of the face or read-only box
// that shows their choice, for example 提醒方式组合框 under 提醒方式框. The drop buttons of rows 4 and 5 start
// at x 0 and are moved in Build. 节假日框 starts empty and is filled in Build.
const PartSpec kParts[] = {
    // Row 1: date kind and date.
    {K::HiddenList, "日期选择框", "提醒日期|农历日期", {7, 27, 74, 20}},
    {K::Drop, "日期选择按钮1", "", {6, 31, 13, 13}},
    {K::Face, "日期标签", "提醒日期：", {22, 30, 60, 16}},
    {K::Digits, "年框", "", {82, 28, 32, 16}, 4},
    {K::Caption, "年", "", {116, 28, 14, 16}},
    {K::Digits, "月框", "", {132, 28, 22, 16}, 2},
    {K::Face, "月标签", "月", {154, 28, 16, 18}},
    {K::HiddenList, "闰月框", "月|闰月", {152, 27, 27, 20}},
    {K::Digits, "日框", "", {170, 28, 22, 16}, 2},
    {K::Caption, "日", "", {194, 28, 14, 16}},
    {K::Check, "添加密码选择框", "添加密码", {229, 29, 0, 15}},
    // Above 不弹出提醒窗口, the other choice of how the reminder shows.
    {K::Check, "桌面通知框", "桌面通知", {325, 29, 0, 15}},
    // Row 2: time kind and time.
    {K::HiddenList, "倒计时组合框", "提醒时间|倒计时间", {7, 57, 74, 20}},
    {K::Drop, "日期选择按钮2", "", {6, 60, 13, 13}},
    {K::Face, "提醒时间标签", "提醒时间：", {22, 59, 60, 16}},
    {K::Digits, "时框", "", {91, 57, 22, 16}, 2},
    {K::Caption, "时", "", {115, 57, 14, 16}},
    {K::Digits, "分框", "", {133, 57, 22, 16}, 2},
    {K::Caption, "分", "", {157, 57, 14, 16}},
    {K::Digits, "秒框", "", {171, 57, 22, 16}, 2},
    {K::Caption, "秒", "", {195, 57, 14, 16}},
    {K::Check, "强制执行选择框", "强制执行", {229, 56, 0, 15}},
    {K::Check, "弹出窗口选择框", "不弹出提醒窗口", {325, 56, 0, 15}},
    // Row 3: mode and repeats.
    {K::Caption, "提醒方式：", "", {22, 86, 58, 16}},
    {K::HiddenList, "提醒方式组合框", "一次|每天|每周|每月|每年|循环", {80, 83, 63, 20}},
    {K::ReadOnly, "提醒方式框", "", {80, 86, 54, 16}},
    {K::Drop, "下拉按钮", "", {135, 86, 15, 15}},
    {K::Caption, "重复时间：", "", {176, 85, 58, 16}},
    {K::Digits, "重复时间框", "", {235, 85, 35, 16}, 9},
    {K::Face, "重复单位标签", "分", {272, 86, 25, 16}},
    {K::HiddenList, "单位组合框", "分|分~", {258, 83, 30, 20}},
    {K::Caption, "重复次数：", "", {312, 83, 58, 16}},
    {K::Digits, "重复次数框", "", {371, 83, 38, 16}, 9},
    {K::Caption, "次", "", {411, 83, 14, 16}},
    // Row 4: task and its seconds. The task's drop button is placed after its box has widened.
    {K::Caption, "提醒任务：", "", {22, 116, 58, 16}},
    {K::HiddenList,
     "提醒任务组合框",
     "提醒|关机|注销|重启|关闭显示器|锁定计算机",
     {80, 113, 75, 20}},
    {K::ReadOnly, "提醒任务框", "", {80, 116, 54, 16}},
    {K::Drop, "下拉按钮1", "", {0, 116, 15, 15}},
    {K::Caption, "关机延时：", "", {176, 116, 58, 16}},
    {K::Digits, "关机延时框", "", {235, 116, 38, 16}, 4},
    {K::Caption, "秒", "", {275, 116, 14, 16}},
    {K::Caption, "关闭窗口：", "", {313, 116, 58, 16}},
    {K::Digits, "关闭时间框", "", {372, 116, 38, 16}, 4},
    {K::Caption, "秒", "", {412, 116, 14, 16}},
    // Row 5: how the reminder keeps to China's working days. The rule's drop button is placed
    // after its box has widened to the longest rule.
    {K::Caption, "节假日：", "", {22, 138, 58, 16}},
    {K::HiddenList, "节假日框", "", {80, 135, 160, 20}},
    {K::ReadOnly, "节假日显示框", "", {80, 138, 54, 16}},
    {K::Drop, "节假日下拉按钮", "", {0, 138, 15, 15}},
    // After the rule: how late a reminder may still be delivered.
    {K::Caption, "超过", "", {268, 138, 26, 16}},
    {K::Digits, "超时取消框", "", {295, 138, 44, 16}, 6},
    {K::Caption, "分钟未提醒则取消", "", {341, 138, 104, 16}},
    // Row 6: the weekdays a daily reminder or a loop fires on, Monday first.
    {K::Caption, "星期：", "", {22, 160, 58, 16}},
    {K::Check, "星期一框", "一", {80, 160, 0, 15}},
    {K::Check, "星期二框", "二", {116, 160, 0, 15}},
    {K::Check, "星期三框", "三", {152, 160, 0, 15}},
    {K::Check, "星期四框", "四", {188, 160, 0, 15}},
    {K::Check, "星期五框", "五", {224, 160, 0, 15}},
    {K::Check, "星期六框", "六", {260, 160, 0, 15}},
    {K::Check, "星期日框", "日", {296, 160, 0, 15}},
    // After the weekdays: waking the computer for the reminder.
    {K::Check, "唤醒电脑框", "唤醒电脑", {334, 160, 0, 15}},
    // Rows 7–10: the texts, the pickers inside the right end of their boxes.
    {K::Caption, "提醒内容：", "", {22, 182, 58, 16}},
    {K::Text, "提醒内容框", "", {81, 182, 367, 16}, 0},
    {K::Drop, "选择文件按钮1", "", {434, 184, 13, 13}},
    {K::Caption, "提醒音乐：", "", {22, 204, 58, 16}},
    {K::Text, "提醒音乐框", "", {81, 204, 367, 16}, kPathBytes},
    {K::Drop, "选择文件按钮2", "", {434, 206, 13, 13}},
    {K::Caption, "提醒程序：", "", {22, 226, 58, 16}},
    {K::Text, "提醒程序框", "", {81, 226, 367, 16}, kPathBytes},
    {K::Drop, "选择文件按钮3", "", {435, 228, 13, 13}},
    {K::Caption, "提醒网页：", "", {22, 248, 58, 16}},
    {K::Text, "提醒网页框", "", {81, 248, 367, 16}, kPathBytes},
    {K::Button, "确定按钮", "确定", {145, 270, 62, 24}},
    {K::Button, "取消按钮", "取消", {264, 270, 62, 24}},
};

// The box only displays a hidden list's choice, so it takes no focus and Tab passes over it.
QLineEdit *ReadOnlyBox(const QString &name, QWidget *parent) {
  auto *box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  // A name longer than the box shows its start, not its end.
  QObject::connect(box, &QLineEdit::textChanged, box, [box] { box->setCursorPosition(0); });
  return box;
}

QComboBox *HiddenList(const QString &name, const QString &items, QWidget *parent) {
  auto *list = new QComboBox(parent);
  list->setObjectName(name);
  // An empty items text adds nothing, since splitting "" would give one empty entry.
  if (!items.isEmpty()) list->addItems(items.split(QLatin1Char('|')));
  list->hide();
  return list;
}

// Captions, check boxes and buttons return early because they are placed as they are made. Every
// other kind sets made and shares the setGeometry at the end.
QWidget *MakePart(const PartSpec &part, QWidget *parent) {
  const QString name = QString::fromUtf8(part.name);
  const QString text = QString::fromUtf8(part.text);
  QWidget *made = nullptr;
  switch (part.kind) {
    case K::HiddenList:
      made = HiddenList(name, text, parent);
      break;
    case K::Drop:
      made = new DropButton(name, parent);
      break;
    case K::Face:
      made = new FaceLabel(name, text, parent);
      break;
    case K::Digits:
      made = LimitedTextBox::Digits(name, parent, part.most);
      break;
    case K::Caption:
      // Captions on the editor read from the left.
      return Caption(name, parent, part.rect, Qt::AlignLeft | Qt::AlignVCenter);
    case K::Check: {
      auto *box = new GraphicCheckBox(name, text, parent);
      // The table's zero width is replaced by the width the caption needs, and its x, y and height
      // are kept.
      box->setGeometry(part.rect.x(), part.rect.y(), box->sizeHint().width(), part.rect.height());
      return box;
    }
    case K::Text:
      made = new LimitedTextBox(name, parent, part.most);
      break;
    case K::ReadOnly:
      made = ReadOnlyBox(name, parent);
      break;
    case K::Button:
      return TextButton(name, text + QStringLiteral("图标"), text, parent, part.rect);
  }
  made->setGeometry(part.rect);
  return made;
}

}  // namespace

ReminderEditorPage::ReminderEditorPage(ReminderStore &store, const LunarCalendar &calendar,
                                       const Clock &clock, DialogService &dialogs,
                                       SettingsStore &settings, const PasswordLock &lock,
                                       QWidget *parent)
    : PageFrameWidget(QStringLiteral("添加提醒框"), parent),
      store_(store),
      calendar_(calendar),
      clock_(clock),
      dialogs_(dialogs),
      settings_(settings),
      lock_(lock) {
  resize(kWidth, kHeight);
  HideWhatLiesBelow(this);
  // The file picker is kept in a member that PickSound and PickProgram call, and it opens a dialog
  // parented to the page.
  pickFile_ = [this](const QString &caption, const QString &filter) {
    return QFileDialog::getOpenFileName(this, caption, QString(), filter);
  };
  // Until SetWakeCheck replaces it, waking reports itself available. It must exist before
  // ResetReminderEditor, whose ShowDelivery calls FitWakeBox.
  wakeCheck_ = [](QString *) { return true; };
  Build();
  ResetReminderEditor(false);
}

void ReminderEditorPage::Build() {
  for (const PartSpec &part : kParts) MakePart(part, this);
  // The template lambda takes T from the member's type. Only the page's own children are searched,
  // and a name not in the table would leave the member null.
  const auto find = [this]<typename T>(T *&member, const char *name) {
    member = findChild<T *>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
  };
  find(dateKind_, "日期选择框");
  find(timeKind_, "倒计时组合框");
  find(mode_, "提醒方式组合框");
  find(task_, "提醒任务组合框");
  find(unit_, "单位组合框");
  find(leap_, "闰月框");
  find(dateLabel_, "日期标签");
  find(timeLabel_, "提醒时间标签");
  find(monthLabel_, "月标签");
  find(unitLabel_, "重复单位标签");
  find(modeBox_, "提醒方式框");
  find(taskBox_, "提醒任务框");
  find(year_, "年框");
  find(month_, "月框");
  find(day_, "日框");
  find(hour_, "时框");
  find(minute_, "分框");
  find(second_, "秒框");
  find(repeat_, "重复时间框");
  find(count_, "重复次数框");
  find(delay_, "关机延时框");
  find(closeAfter_, "关闭时间框");
  find(content_, "提醒内容框");
  find(sound_, "提醒音乐框");
  find(program_, "提醒程序框");
  find(web_, "提醒网页框");
  find(protect_, "添加密码选择框");
  find(force_, "强制执行选择框");
  find(noPopup_, "弹出窗口选择框");
  find(workday_, "节假日框");
  find(workdayBox_, "节假日显示框");
  find(lateLimit_, "超时取消框");
  find(wake_, "唤醒电脑框");
  find(notify_, "桌面通知框");
  static const char *const kWeekdayBoxes[] = {"星期一框", "星期二框", "星期三框", "星期四框",
                                              "星期五框", "星期六框", "星期日框"};
  for (std::size_t i = 0; i < weekdays_.size(); ++i) find(weekdays_[i], kWeekdayBoxes[i]);

  // "锁定计算机" and "关闭显示器" are wider than the task box in the interface font; its drop
  // button follows it into the room before the next caption.
  QStringList tasks;
  for (int i = 0; i < task_->count(); ++i) tasks << task_->itemText(i);
  WidenToFit(taskBox_, tasks);
  // Two pixels to the right of the widened box, on the row's fixed y.
  Button("下拉按钮1")->move(taskBox_->geometry().right() + 2, 116);
  QStringList rules;
  // The rules are listed with item index equal to their code, which WorkdayRuleOf,
  // Chosen<WorkdayRule> and FitWorkdayChoices all rely on.
  for (int code = 0; code <= kLastWorkdayRule; ++code) {
    rules << WorkdayRuleText(WorkdayRuleOf(code));
  }
  workday_->addItems(rules);
  WidenToFit(workdayBox_, rules);
  Button("节假日下拉按钮")->move(workdayBox_->geometry().right() + 2, 138);
  lateLimit_->setAlignment(Qt::AlignCenter);
  notify_->setToolTip(QStringLiteral("用桌面通知代替提醒窗口显示；没有通知服务时仍用提醒窗口"));
  for (const char *picker : {"选择文件按钮1", "选择文件按钮2", "选择文件按钮3"}) {
    // The picker buttons lie inside the right end of their text boxes and are kept on top of them.
    Button(picker)->raise();
  }
  // A 16-pixel right margin keeps typed text clear of the 13-pixel picker. The web box has no
  // picker and no margin.
  for (LimitedTextBox *box : {content_, sound_, program_}) box->setTextMargins(0, 0, 16, 0);
  ConnectParts();
}

QAbstractButton *ReminderEditorPage::Button(const char *name) const {
  return findChild<QAbstractButton *>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

void ReminderEditorPage::ConnectParts() {
  const auto on = [this](const char *button, auto slot) {
    connect(Button(button), &QAbstractButton::clicked, this, slot);
  };
  // Opening the hidden lists.
  on("日期选择按钮1", [this] { OpenList(dateKind_, dateLabel_); });
  // The caption shows the date kind, so pressing it opens the same list as its drop button.
  connect(dateLabel_, &FaceLabel::Pressed, this, [this] { OpenList(dateKind_, dateLabel_); });
  on("日期选择按钮2", [this] { OpenList(timeKind_, timeLabel_); });
  connect(timeLabel_, &FaceLabel::Pressed, this, [this] { OpenList(timeKind_, timeLabel_); });
  on("下拉按钮", [this] { OpenList(mode_, modeBox_); });
  on("下拉按钮1", [this] { OpenList(task_, taskBox_); });
  connect(monthLabel_, &FaceLabel::Pressed, this, [this] {
    // The leap list opens only for a month with a leap twin, the state the blue or red caption
    // shows.
    if (mark_ != MonthMark::Plain) OpenList(leap_, monthLabel_);
  });
  connect(unitLabel_, &FaceLabel::Pressed, this, [this] {
    // The unit can be chosen only in loop mode, matching the blue unit caption.
    if (Chosen<ReminderMode>(mode_) == ReminderMode::Loop) OpenList(unit_, unitLabel_);
  });
  on("节假日下拉按钮", [this] { OpenList(workday_, workdayBox_); });

  // The change rules run on a user's choice only.
  connect(dateKind_, &QComboBox::activated, this, &ReminderEditorPage::DateKindChosen);
  connect(timeKind_, &QComboBox::activated, this, &ReminderEditorPage::TimeKindChosen);
  connect(mode_, &QComboBox::activated, this, &ReminderEditorPage::ModeChosen);
  connect(task_, &QComboBox::activated, this, &ReminderEditorPage::TaskChosen);
  connect(unit_, &QComboBox::activated, this, &ReminderEditorPage::UnitChosen);
  connect(leap_, &QComboBox::activated, this, &ReminderEditorPage::LeapChosen);
  connect(force_, &QAbstractButton::clicked, this, &ReminderEditorPage::ForceClicked);
  connect(workday_, &QComboBox::activated, this, &ReminderEditorPage::ShowWorkdayRule);
  // Whatever changes the mode, a user or a rule, the working-day choices follow it.
  connect(mode_, &QComboBox::currentIndexChanged, this, &ReminderEditorPage::FitWorkdayChoices);
  // Any task change, chosen or loaded, lets FitNotifyBox uncheck and disable notification for a
  // power task.
  connect(task_, &QComboBox::currentIndexChanged, this, &ReminderEditorPage::FitNotifyBox);
  for (GraphicCheckBox *box : weekdays_) {
    connect(box, &QAbstractButton::clicked, this,
            [this, box](bool checked) { WeekdayClicked(box, checked); });
  }

  // Enter walks the date and time boxes to the content, each box's text selected; leaving one
  // corrects them all, the time boxes only while they hold a clock time (a countdown may hold
  // any number of hours, minutes and seconds).
  const std::vector<LimitedTextBox *> chain = {year_, month_, day_, hour_, minute_, second_};
  for (std::size_t i = 0; i < chain.size(); ++i) {
    LimitedTextBox *box = chain[i];
    box->SetSelectAllOnRelease(true);
    box->setAlignment(Qt::AlignCenter);
    // The last time box hands Enter on to the content box, whose text is not selected.
    LimitedTextBox *next = i + 1 < chain.size() ? chain[i + 1] : content_;
    connect(box, &QLineEdit::returnPressed, this, [this, next] {
      next->setFocus();
      if (next != content_) next->selectAll();
    });
    // Entries 3 to 5 of the chain are the hour, minute and second boxes.
    const bool timeBox = i >= 3;
    connect(box, &LimitedTextBox::FocusLost, this, [this, timeBox] {
      if (!timeBox || Chosen<TimeKind>(timeKind_) == TimeKind::Clock) NormaliseDateTimeBoxes();
    });
  }

  // This button does not open a file dialog; it asks for the content to be edited elsewhere,
  // passing the current text.
  on("选择文件按钮1", [this] { emit ContentEditRequested(content_->text()); });
  on("选择文件按钮2", [this] { PickSound(); });
  on("选择文件按钮3", [this] { PickProgram(); });
  on("确定按钮", [this] { SaveReminderFromEditor(); });
  // Cancelling only asks for the list page; the boxes keep what was typed.
  on("取消按钮", [this] { emit ShowPageRequested(PageKey::List); });
}

void ReminderEditorPage::OpenList(QComboBox *list, QWidget *anchor) {
  // The menu deletes itself once closed, so a new one is built on each opening and reflects the
  // list's current state.
  auto *menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(list->objectName() + QStringLiteral("菜单"));
  for (int i = 0; i < list->count(); ++i) {
    QAction *item = menu->addAction(list->itemText(i));
    item->setCheckable(true);
    item->setChecked(i == list->currentIndex());
    // An entry the list marks as disabled, such as a working-day rule that does not fit the mode,
    // appears greyed out.
    item->setEnabled(Choosable(list, i));
    connect(item, &QAction::triggered, this, [this, list, i] { Choose(list, i); });
  }
  // The menu opens under the anchor's bottom-left corner.
  menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ReminderEditorPage::Choose(QComboBox *list, int index) {
  // A disabled entry cannot be chosen, as its menu item cannot be clicked.
  if (!Choosable(list, index)) return;
  list->setCurrentIndex(index);
  // setCurrentIndex alone does not emit activated, so it is emitted here to run the change rule
  // connected to the list, as a real pick would. Choosing 循环 from the mode menu sets index 5 and
  // runs ModeChosen.
  emit list->activated(index);
}

// ---- the boxes ----

DateTimeBoxTexts ReminderEditorPage::Boxes() const {
  return {year_->text(), month_->text(),  day_->text(),
          hour_->text(), minute_->text(), second_->text()};
}

void ReminderEditorPage::SetBoxes(const DateTimeBoxTexts &t) {
  // Rewriting an unchanged box would move its caret and drop its selection.
  const std::pair<LimitedTextBox *, const QString *> boxes[] = {
      {year_, &t.year}, {month_, &t.month},   {day_, &t.day},
      {hour_, &t.hour}, {minute_, &t.minute}, {second_, &t.second}};
  for (const auto &[box, value] : boxes) {
    if (box->text() != *value) box->setText(*value);
  }
}

// The numbers go in unpadded; callers normalise afterwards, which turns a month 3 into "03".
void ReminderEditorPage::SetDateBoxes(int year, int month, int day) {
  year_->setText(QString::number(year));
  month_->setText(QString::number(month));
  day_->setText(QString::number(day));
}

void ReminderEditorPage::SetTimeBoxes(int hour, int minute, int second) {
  hour_->setText(QString::number(hour));
  minute_->setText(QString::number(minute));
  second_->setText(QString::number(second));
}

// Used to lock the date while the time kind is a countdown.
void ReminderEditorPage::SetDateBoxesEnabled(bool enabled) {
  for (QWidget *box : {year_, month_, day_}) box->setEnabled(enabled);
}

void ReminderEditorPage::SetDateColour(const QColor &colour) {
  // Through Paint, so a disabled date box still takes the palette's disabled colour.
  for (QWidget *box : {year_, month_, day_}) Paint(box, QPalette::Text, colour);
}

void ReminderEditorPage::SetMark(MonthMark mark) {
  // mark_ is also read when the month caption is pressed, to decide whether the leap list may
  // open.
  mark_ = mark;
  Paint(monthLabel_, QPalette::WindowText,
        mark == MonthMark::Leap       ? kLeapChosen
        : mark == MonthMark::LeapTwin ? kChoosable
                                      : QColor(Qt::black));
}

void ReminderEditorPage::SetUnit(UnitEntry unit) {
  Select(unit_, unit);
  // The unit caption mirrors the list's text, "分" or "分~".
  unitLabel_->setText(unit_->currentText());
}

void ReminderEditorPage::ShowMode(ReminderMode mode) {
  Select(mode_, mode);
  // Select does not emit activated, so ModeChosen does not run, although FitWorkdayChoices still
  // follows through currentIndexChanged.
  modeBox_->setText(mode_->currentText());
}

QString ReminderEditorPage::ModeName() const { return mode_->currentText(); }

// ---- working days ----

namespace {

// The weekday number (1 Sunday … 7 Saturday) of a weekday box, the boxes Monday first.
int WeekdayOfBox(std::size_t box) { return static_cast<int>(box + 1) % 7 + 1; }

// The modes whose rules read the weekday filter txgl.
bool FiltersWeekdays(ReminderMode mode) {
  // In every other mode the weekday boxes are disabled, and SkippedWeekdays ignores them.
  return mode == ReminderMode::Daily || mode == ReminderMode::Loop;
}

}  // namespace

void ReminderEditorPage::FitWorkdayChoices() {
  const ReminderMode mode = Chosen<ReminderMode>(mode_);
  // A combo box's own model is a QStandardItemModel, so items can be disabled one by one.
  auto *rules = qobject_cast<QStandardItemModel *>(workday_->model());
  for (int code = 0; code < workday_->count(); ++code) {
    rules->item(code)->setEnabled(WorkdayRuleFits(WorkdayRuleOf(code), mode));
  }
  // A rule that no longer fits the mode falls back to None. Select emits no activated, so the
  // shown text is refreshed on the next line.
  if (!Choosable(workday_, workday_->currentIndex())) Select(workday_, WorkdayRule::None);
  ShowWorkdayRule();
  for (GraphicCheckBox *box : weekdays_) box->setEnabled(FiltersWeekdays(mode));
}

void ReminderEditorPage::ShowWorkdayRule() { workdayBox_->setText(workday_->currentText()); }

void ReminderEditorPage::ShowWorkdays(WorkdayRule rule, const QString &txgl) {
  Select(workday_, rule);
  const std::uint8_t skipped = WeekdayFilterMask(txgl);
  for (std::size_t i = 0; i < weekdays_.size(); ++i) {
    // Box i shows weekday (i+1)%7+1: box 0 (Monday) is 2, box 5 (Saturday) is 7, box 6 (Sunday) is
    // 1. A box is checked when its day is not filtered out.
    weekdays_[i]->setChecked(!WeekdayFiltered(skipped, WeekdayOfBox(i)));
  }
  // Enables the rules and weekday boxes for the current mode, and may drop the rule just shown to
  // None.
  FitWorkdayChoices();
}

QString ReminderEditorPage::SkippedWeekdays() const {
  if (!FiltersWeekdays(Chosen<ReminderMode>(mode_))) return {};
  QStringList skipped;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    // This is the inverse of the box mapping: weekday 1 (Sunday) gives box 6 and weekday 2
    // (Monday) gives box 0.
    const std::size_t box = static_cast<std::size_t>(weekday + 5) % 7;
    if (!weekdays_[box]->isChecked()) skipped << QString::number(weekday);
  }
  // Ascending weekday numbers joined by '-'. Unchecked Saturday and Sunday give "1-7", and all
  // seven checked give "".
  return skipped.join(QLatin1Char('-'));
}

void ReminderEditorPage::WeekdayClicked(GraphicCheckBox *box, bool checked) {
  if (checked || std::any_of(weekdays_.begin(), weekdays_.end(),
                             [](const GraphicCheckBox *b) { return b->isChecked(); })) {
    return;
  }
  // A reminder that skips every weekday would never fire: the last box stays checked.
  const QSignalBlocker quiet(box);
  box->setChecked(true);
  dialogs_.ShowNotice(QStringLiteral("至少要选择一天提醒！"));
}

void ReminderEditorPage::NormaliseDateTimeBoxes() {
  const NormalisedBoxes fixed = NormaliseDateTimeTexts(
      Boxes(), Chosen<DateKind>(dateKind_), Chosen<MonthEntry>(leap_) == MonthEntry::Leap,
      clock_.Now(), calendar_);
  SetBoxes(fixed.texts);
  Select(leap_, fixed.leap ? MonthEntry::Leap : MonthEntry::Plain);
  SetMark(fixed.mark);
}

// ---- delivery ----

void ReminderEditorPage::SetWakeCheck(WakeCheck check) {
  wakeCheck_ = std::move(check);
  FitWakeBox();
}

void ReminderEditorPage::FitWakeBox() {
  QString why;
  // The check may fill why with the reason waking is unavailable; an empty reason gets a general
  // tooltip.
  const bool available = wakeCheck_(&why);
  // A reminder stored to wake keeps its flag while waking is not available: the box shows it,
  // disabled, and a save writes it back unchanged.
  wake_->setEnabled(available);
  wake_->setToolTip(available ? QStringLiteral("到提醒时间时把电脑从睡眠中唤醒")
                              : (why.isEmpty() ? QStringLiteral("无法唤醒电脑。") : why));
}

void ReminderEditorPage::FitNotifyBox() {
  // For a power task the notification box is unchecked and disabled. Saving writes kShowInPopup
  // whenever the box is disabled.
  const bool power = IsPowerTask(Chosen<ReminderTask>(task_));
  if (power) notify_->setChecked(false);
  notify_->setEnabled(!power);
}

void ReminderEditorPage::ShowDelivery(int lateLimit, bool wake, bool notify) {
  lateLimit_->setText(QString::number(lateLimit));
  wake_->setChecked(wake);
  notify_->setChecked(notify);
  // The stored flags are set first, so the two fits can then override them, such as a stored
  // notification on a power task.
  FitWakeBox();
  FitNotifyBox();
}

// ---- reset and load ----

void ReminderEditorPage::RestoreSound() {
  const QString path = ReadText(settings_, settingkeys::kLastAddSound);
  // The remembered sound is used only while that file still exists.
  if (!path.isEmpty() && QFileInfo(path).isFile()) sound_->setText(path);
}

void ReminderEditorPage::ResetReminderEditor(bool fromCalendar) {
  // Fields the page has no box for come from the defaults and are carried into a save.
  record_ = NewReminderDefaults();
  const DateTime now = clock_.Now();
  year_->setText(QString::number(now.Year()));
  month_->setText(Two(now.Month()));
  day_->setText(Two(now.Day()));
  hour_->setText(Two(now.Hour()));
  minute_->setText(Two(now.Minute()));
  second_->setText(Two(now.Second()));
  // Index 0 of each list is the first entry of its enum: Gregorian, clock time, 一次, 提醒, 分 and the
  // plain month.
  for (QComboBox *list : {dateKind_, timeKind_, mode_, task_, unit_, leap_}) {
    list->setCurrentIndex(0);
  }
  SetMark(MonthMark::Plain);
  SetDateColour(Qt::black);
  Paint(unitLabel_, QPalette::WindowText, Qt::black);
  unitLabel_->setText(QStringLiteral("分"));
  dateLabel_->setText(QStringLiteral("提醒日期："));
  timeLabel_->setText(QStringLiteral("提醒时间："));
  modeBox_->setText(QStringLiteral("一次"));
  taskBox_->setText(QStringLiteral("提醒"));
  closeAfter_->setText(QStringLiteral("0"));
  delay_->setText(QString::number(record_.gjys));
  count_->setText(QStringLiteral("0"));
  repeat_->setText(QStringLiteral("0"));
  for (QLineEdit *box : {content_, sound_, program_, web_}) box->clear();
  for (GraphicCheckBox *box : {protect_, force_, noPopup_}) box->setChecked(false);
  // Also runs FitWorkdayChoices for the reset mode 一次.
  ShowWorkdays(WorkdayRule::None, QString());
  ShowDelivery(0, false, false);
  SetDateBoxesEnabled(true);

  if (!ReadFlag(settings_, settingkeys::kKeepAddSettings)) return;
  // Coming from the calendar, no stored list choice is restored. The rules only run once over the
  // defaults, and the last sound comes back.
  if (fromCalendar) {
    DateKindChosen();
    TimeKindChosen();
    ModeChosen();
    TaskChosen();
    RestoreSound();
    return;
  }
  RestoreSound();
  // The list choices are restored only while the lock's pending operation is Add.
  if (lock_.State().pendingOperation != LockOperation::Add) return;
  // A stored index outside a list selects its first item.
  auto restore = [](QComboBox *list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
  };
  // Each restore is followed by its rule, in this order: the date kind before the time kind,
  // because TimeKindChosen refuses a countdown with a lunar date, and the mode before the task,
  // because TaskChosen checks for loop mode.
  restore(dateKind_, ReadNumber(settings_, settingkeys::kLastAddDateKind));
  DateKindChosen();
  restore(timeKind_, ReadNumber(settings_, settingkeys::kLastAddTimeKind));
  TimeKindChosen();
  restore(mode_, ReadNumber(settings_, settingkeys::kLastAddMode));
  ModeChosen();
  restore(task_, ReadNumber(settings_, settingkeys::kLastAddTask));
  TaskChosen();
}

void ReminderEditorPage::PresetDate(DateTime date) {
  SetDateBoxes(date.Year(), date.Month(), date.Day());
  // Normalising clamps a day past the month's end and pads the boxes.
  NormaliseDateTimeBoxes();
}

void ReminderEditorPage::LoadReminderIntoEditor(int id) {
  ShowRecord(store_.LoadById(id));
  emit ShowPageRequested(PageKey::Modify);
}

void ReminderEditorPage::ShowPreparedRecord(const ReminderRecord &record) {
  ReminderRecord fresh = record;
  // With id 0 the save counts as an addition and stores a new reminder instead of changing the
  // original.
  fresh.id = 0;
  ShowRecord(fresh);
}

void ReminderEditorPage::ShowRecord(const ReminderRecord &record) {
  // record_ is the base the next save starts from, so fields without a box survive an edit.
  record_ = record;
  const ReminderRecord &r = record_;
  const DateTime at = r.ksdate;
  if (r.nltx == 1) {
    Select(dateKind_, DateKind::Lunar);
    dateLabel_->setText(dateKind_->currentText() + QStringLiteral("："));
    SetDateColour(kLunarDigits);
    const auto lunar = calendar_.ToLunar({at.Year(), at.Month(), at.Day()});
    // When the conversion gives nothing, the date boxes keep what they held.
    if (lunar) {
      SetDateBoxes(lunar->year, lunar->month, lunar->day);
      Select(leap_, lunar->leap ? MonthEntry::Leap : MonthEntry::Plain);
      // A non-leap month is marked Plain here; the normalise at the end sets LeapTwin when the
      // month has a leap twin.
      SetMark(lunar->leap ? MonthMark::Leap : MonthMark::Plain);
    }
  } else {
    SetDateColour(Qt::black);
    Select(dateKind_, DateKind::Gregorian);
    dateLabel_->setText(dateKind_->currentText() + QStringLiteral("："));
    SetDateBoxes(at.Year(), at.Month(), at.Day());
  }
  SetTimeBoxes(at.Hour(), at.Minute(), at.Second());
  const int mode = static_cast<int>(r.txfs);
  const int task = static_cast<int>(r.txrw);
  // A mode outside the list leaves the mode list as it was.
  if (mode >= 0 && mode < mode_->count()) ShowMode(r.txfs);
  ShowWorkdays(EffectiveWorkdayRule(r.jjgz, r.txfs), r.txgl);
  if (task >= 0 && task < task_->count()) {
    task_->setCurrentIndex(task);
    taskBox_->setText(task_->itemText(task));
  }
  // Any unit but FreshMinutes shows as plain minutes.
  SetUnit(r.cfdw == LoopUnit::FreshMinutes ? UnitEntry::FreshMinutes : UnitEntry::Minutes);
  content_->setText(r.txnr);
  program_->setText(r.txcx);
  sound_->setText(r.txyy);
  web_->setText(r.txwy);
  repeat_->setText(QString::number(r.cfsj));
  delay_->setText(QString::number(r.gjys));
  closeAfter_->setText(QString::number(r.gbsj));
  count_->setText(QString::number(r.xhcs));
  protect_->setChecked(r.txjm == 1);
  force_->setChecked(r.qzzx == 1);
  noPopup_->setChecked(r.txdz == 1);
  ShowDelivery(r.cqqx, r.hxdn == 1, r.tzfs == kShowAsNotification);
  Paint(unitLabel_, QPalette::WindowText,
        r.txfs == ReminderMode::Loop ? kChoosable : QColor(Qt::black));
  // Done last, so it pads the boxes and sets the leap list and mark from the calendar.
  NormaliseDateTimeBoxes();
}

// ---- change rules ----

void ReminderEditorPage::DateKindChosen() {
  const bool lunar = Chosen<DateKind>(dateKind_) == DateKind::Lunar;
  // A countdown date is not lunar. The kind goes back to Gregorian, and the label and boxes are
  // left untouched.
  if (Chosen<TimeKind>(timeKind_) == TimeKind::Countdown && lunar) {
    Select(dateKind_, DateKind::Gregorian);
    dialogs_.ShowNotice(QStringLiteral("倒计时提醒暂时不支持[农历日期]！"));
    return;
  }
  SetDateBoxesEnabled(true);
  // Lunar dates do not loop. Since ShowMode does not run ModeChosen, its side effects for 一次 are
  // made here: a black unit caption, minutes, and repeat 0. The date kind then goes back to
  // Gregorian.
  if (lunar && Chosen<ReminderMode>(mode_) == ReminderMode::Loop) {
    ShowMode(ReminderMode::Once);
    Paint(unitLabel_, QPalette::WindowText, Qt::black);
    SetUnit(UnitEntry::Minutes);
    repeat_->setText(QStringLiteral("0"));
    Select(dateKind_, DateKind::Gregorian);
    dialogs_.ShowNotice(QStringLiteral("提醒方式为[循环]时，不支持农历日期！"));
    return;
  }
  dateLabel_->setText(dateKind_->currentText() + QStringLiteral("："));
  if (lunar) {
    SetDateColour(kLunarDigits);
    // The Gregorian date the boxes hold, corrected first so that it names a day.
    const NormalisedBoxes gregorian =
        NormaliseDateTimeTexts(Boxes(), DateKind::Gregorian, false, clock_.Now(), calendar_);
    const auto converted = calendar_.ToLunar({LeadingNumber(gregorian.texts.year),
                                              LeadingNumber(gregorian.texts.month),
                                              LeadingNumber(gregorian.texts.day)});
    if (converted) {
      SetDateBoxes(converted->year, converted->month, converted->day);
      Select(leap_, converted->leap ? MonthEntry::Leap : MonthEntry::Plain);
      // The mark set here is provisional; the normalise below sets it again from the calendar.
      SetMark(converted->leap ? MonthMark::Leap : MonthMark::LeapTwin);
    }
  } else {
    SetDateColour(Qt::black);
    SetMark(MonthMark::Plain);
    const DateTime now = clock_.Now();
    // Going back to Gregorian gives today's date, not the Gregorian day of the lunar date shown.
    SetDateBoxes(now.Year(), now.Month(), now.Day());
  }
  modeBox_->setText(ModeName());
  NormaliseDateTimeBoxes();
}

void ReminderEditorPage::TimeKindChosen() {
  const bool countdown = Chosen<TimeKind>(timeKind_) == TimeKind::Countdown;
  if (IsCalendarMode(Chosen<ReminderMode>(mode_))) {
    Select(timeKind_, TimeKind::Clock);
    dialogs_.ShowNotice(QStringLiteral("倒计时提醒暂时只支持提醒方式为[一次]和[循环]！"));
    return;
  }
  if (Chosen<DateKind>(dateKind_) == DateKind::Lunar && countdown) {
    Select(timeKind_, TimeKind::Clock);
    dialogs_.ShowNotice(QStringLiteral("倒计时提醒暂时不支持[农历提醒]！"));
    return;
  }
  const DateTime now = clock_.Now();
  SetDateBoxes(now.Year(), now.Month(), now.Day());
  // A countdown keeps the date at today, locked, and starts its hours, minutes and seconds at
  // zero. A clock time gets the current time.
  if (countdown) {
    SetDateBoxesEnabled(false);
    for (QLineEdit *box : {hour_, minute_, second_}) box->setText(QStringLiteral("00"));
  } else {
    SetDateBoxesEnabled(true);
    SetTimeBoxes(now.Hour(), now.Minute(), now.Second());
  }
  NormaliseDateTimeBoxes();
  timeLabel_->setText(timeKind_->currentText() + QStringLiteral("："));
}

void ReminderEditorPage::ModeChosen() {
  const ReminderMode mode = Chosen<ReminderMode>(mode_);
  // Each mode change starts with a black unit caption and repeat 0; only loop mode with the 提醒
  // task changes them below.
  Paint(unitLabel_, QPalette::WindowText, Qt::black);
  repeat_->setText(QStringLiteral("0"));
  if (Chosen<TimeKind>(timeKind_) == TimeKind::Countdown && IsCalendarMode(mode)) {
    // ShowMode does not emit activated, so this rule does not run again for the mode it falls back
    // to.
    ShowMode(ReminderMode::Once);
    dialogs_.ShowNotice(QStringLiteral("倒计时提醒暂时只支持提醒方式为[一次]和[循环]"));
    return;
  }
  modeBox_->setText(mode_->currentText());
  if (mode != ReminderMode::Loop) {
    unitLabel_->setText(QStringLiteral("分"));
    // The fresh-minutes unit exists only for loops, so any other mode drops back to plain minutes
    // with a notice.
    if (Chosen<UnitEntry>(unit_) == UnitEntry::FreshMinutes) {
      SetUnit(UnitEntry::Minutes);
      dialogs_.ShowNotice(
          QStringLiteral("提醒方式为[%1]时,只支持默认重复时间单位[分]!").arg(ModeName()));
    }
    return;
  }
  if (Chosen<ReminderTask>(task_) == ReminderTask::Remind) {
    Paint(unitLabel_, QPalette::WindowText, kChoosable);
    // A new loop starts at a repeat of 1 rather than 0, which saving would refuse.
    repeat_->setText(QStringLiteral("1"));
    return;
  }
  // Loops allow only the 提醒 task. The mode falls back to 一次 and the rule runs again to apply that
  // mode's effects; the recursion stops because 一次 is not a loop.
  Select(mode_, ReminderMode::Once);
  ModeChosen();
  dialogs_.ShowNotice(QStringLiteral("循环提醒方式只支持提醒任务！"));
}

void ReminderEditorPage::TaskChosen() {
  const ReminderTask task = Chosen<ReminderTask>(task_);
  if (task != ReminderTask::Remind && Chosen<ReminderMode>(mode_) == ReminderMode::Loop) {
    dialogs_.ShowNotice(QStringLiteral("循环提醒方式只支持提醒任务！"));
    // The task goes back to 提醒, and ModeChosen re-applies the loop's caption colour and repeat of
    // 1.
    Select(task_, ReminderTask::Remind);
    ModeChosen();
    return;
  }
  taskBox_->setText(task_->currentText());
  if (IsForcibleTask(task)) {
    force_->setChecked(true);
    // A forcible task starts forced, with content such as "关机" followed by kForcedSuffix.
    content_->setText(task_->currentText() + kForcedSuffix);
    return;
  }
  force_->setChecked(false);
  // Choosing any other task replaces typed content: 关闭显示器 and 锁定计算机 name themselves, and 提醒
  // empties the box.
  content_->setText(task == ReminderTask::MonitorOff ? QStringLiteral("关闭显示器")
                    : task == ReminderTask::Lock     ? QStringLiteral("锁定计算机")
                                                     : QString());
}

void ReminderEditorPage::UnitChosen() {
  if (Chosen<ReminderMode>(mode_) == ReminderMode::Loop) {
    unitLabel_->setText(unit_->currentText());
    return;
  }
  if (Chosen<UnitEntry>(unit_) == UnitEntry::FreshMinutes) {
    // Outside loop mode a fresh-minutes pick is undone and only plain minutes remain.
    SetUnit(UnitEntry::Minutes);
    dialogs_.ShowNotice(
        QStringLiteral("提醒方式为[%1]时,只支持默认重复时间单位[分]!").arg(ModeName()));
  }
}

void ReminderEditorPage::LeapChosen() {
  // Reached only through the month caption, which opens the leap list only when the mark is not
  // Plain.
  SetMark(Chosen<MonthEntry>(leap_) == MonthEntry::Leap ? MonthMark::Leap : MonthMark::LeapTwin);
}

void ReminderEditorPage::ForceClicked(bool checked) {
  if (!IsForcibleTask(Chosen<ReminderTask>(task_))) {
    // The click already flipped the button: put it back.
    const QSignalBlocker quiet(force_);
    force_->setChecked(!checked);
    dialogs_.ShowNotice(QStringLiteral("强制执行选项只支持[关机]、[注销]、[重启]任务！"));
    return;
  }
  // Checking or unchecking rewrites the content as the task name with or without the suffix, so
  // any other typed content is lost.
  content_->setText(task_->currentText() + (checked ? kForcedSuffix : QString()));
}

void ReminderEditorPage::TakeEditedContent(const QString &text) { content_->setText(text); }

// A path longer than its box holds would be cut there and name another file: it is refused.
void ReminderEditorPage::TakePickedPath(LimitedTextBox *box, const QString &field,
                                        const QString &path) {
  // An empty path, which the file dialog gives when cancelled, changes nothing.
  if (path.isEmpty()) return;
  if (GbkByteCount(path) > kPathBytes) {
    dialogs_.ShowNotice(
        QStringLiteral("%1的文件路径不能超过%2个字节！").arg(field).arg(kPathBytes));
    return;
  }
  box->setText(path);
}

void ReminderEditorPage::PickSound() {
  TakePickedPath(
      sound_, QStringLiteral("提醒音乐"),
      pickFile_(QStringLiteral("选择提醒音乐"), QStringLiteral("音乐文件 (*.mp3 *.wav *.mid)")));
}

void ReminderEditorPage::PickProgram() {
  // Programs here carry no extension: the program filter shows every file.
  TakePickedPath(
      program_, QStringLiteral("提醒程序"),
      pickFile_(QStringLiteral("选择提醒程序"),
                QStringLiteral("程序文件 (*);;音乐文件 (*.mp3 *.wma *.wav *.mid);;所有文件 (*)")));
}

// ---- saving ----

bool ReminderEditorPage::SaveReminderFromEditor() {
  const ReminderMode mode = Chosen<ReminderMode>(mode_);
  // These two checks come before any box is touched, so a refused save leaves the boxes as typed.
  if (mode == ReminderMode::Loop && LeadingNumber(repeat_->text()) <= 0) {
    dialogs_.ShowNotice(QStringLiteral("循环提醒方式的重复时间必须大于0！"));
    return false;
  }
  if (LeadingNumber(lateLimit_->text()) > kMostLateLimitMinutes) {
    dialogs_.ShowNotice(
        QStringLiteral("超时取消的时间不能超过%1分钟（一年）！").arg(kMostLateLimitMinutes));
    return false;
  }
  if (Chosen<TimeKind>(timeKind_) == TimeKind::Countdown) {
    // The countdown offset becomes an absolute due time written back into the boxes: hours "1",
    // minutes "30" and seconds "0" give 5400 seconds from now, which may land on the next day.
    const qint64 seconds = qint64{LeadingNumber(hour_->text())} * 3600 +
                           qint64{LeadingNumber(minute_->text())} * 60 +
                           LeadingNumber(second_->text());
    const DateTime due = clock_.Now().AddSeconds(seconds);
    SetDateBoxes(due.Year(), due.Month(), due.Day());
    SetTimeBoxes(due.Hour(), due.Minute(), due.Second());
  }
  NormaliseDateTimeBoxes();

  ReminderRecord r = record_;
  const int year = LeadingNumber(year_->text());
  const int month = LeadingNumber(month_->text());
  const int day = LeadingNumber(day_->text());
  const int hour = LeadingNumber(hour_->text());
  const int minute = LeadingNumber(minute_->text());
  const int second = LeadingNumber(second_->text());
  // A record with no positive id has not been stored yet, so this save adds it, and the failure
  // message says which.
  const bool added = r.id <= 0;
  const QString failed =
      added ? QStringLiteral("添加提醒失败！") : QStringLiteral("修改提醒失败！");
  if (Chosen<DateKind>(dateKind_) == DateKind::Gregorian) {
    r.ksdate = DateTime::FromParts(year, month, day, hour, minute, second);
    r.nltx = 0;
  } else {
    const bool leap = Chosen<MonthEntry>(leap_) == MonthEntry::Leap;
    // The typed lunar date is converted to its Gregorian day; a lunar date that does not exist
    // stops the save with the failure message.
    const auto solar = calendar_.ToSolar({year, month, day, leap});
    if (!solar) {
      dialogs_.ShowNotice(failed);
      return false;
    }
    r.ksdate = DateTime::FromParts(solar->year, solar->month, solar->day, hour, minute, second);
    // Keeps the lunar date as typed, already padded by the normalise, joined by '-', with 1 or 0
    // for the leap month.
    r.nlsj = QStringLiteral("%1-%2-%3-%4")
                 .arg(year_->text(), month_->text(), day_->text())
                 .arg(leap ? 1 : 0);
    r.nltx = 1;
  }
  // The end moment starts equal to the start moment.
  r.jsdate = r.ksdate;
  r.txfs = mode;
  r.txrw = Chosen<ReminderTask>(task_);
  r.txlx = QString::fromUtf8(kPlainReminderKind);
  r.txbt = ReminderTitleOf(content_->text());
  r.txnr = content_->text();
  r.txyy = sound_->text();
  r.txcx = program_->text();
  r.txwy = web_->text();
  r.cfsj = LeadingNumber(repeat_->text());
  r.xhcs = LeadingNumber(count_->text());
  r.cfdw = Chosen<UnitEntry>(unit_) == UnitEntry::FreshMinutes ? LoopUnit::FreshMinutes
                                                               : LoopUnit::Minutes;
  r.gbsj = LeadingNumber(closeAfter_->text());
  r.gjys = LeadingNumber(delay_->text());
  r.txjm = protect_->isChecked() ? 1 : 0;
  r.qzzx = force_->isChecked() ? 1 : 0;
  r.txdz = noPopup_->isChecked() ? 1 : 0;
  r.cqqx = LeadingNumber(lateLimit_->text());
  r.hxdn = wake_->isChecked() ? 1 : 0;
  // A disabled notification box, as for a power task, always stores the popup form.
  r.tzfs = notify_->isEnabled() && notify_->isChecked() ? kShowAsNotification : kShowInPopup;
  r.jjgz = Chosen<WorkdayRule>(workday_);
  r.txgl = SkippedWeekdays();
  // Every save, an edit too, leaves the reminder not paused with its firing count set back to 0.
  r.txzt = kNotPaused;
  r.firings = 0;

  // The checks quellora-cli makes too; a rule between fields has its own message.
  if (const auto problem = CheckReminder(r, calendar_)) {
    // A rule between fields is shown as its own message; any other problem gets the generic
    // failure.
    dialogs_.ShowNotice(problem->IsRule() ? problem->rule : failed);
    return false;
  }
  if (!store_.Save(r)) {
    dialogs_.ShowNotice(failed);
    return false;
  }
  // record_ now holds the saved record, so the next save starts from it.
  record_ = r;
  emit Saved(r.id, added);
  emit ShowPageRequested(PageKey::List);
  // The remembered choices are written after the signals, and their outcome does not change the
  // result.
  WriteTextBestEffort(settings_, settingkeys::kLastAddSound, sound_->text());
  WriteNumberBestEffort(settings_, settingkeys::kLastAddTimeKind, timeKind_->currentIndex());
  WriteNumberBestEffort(settings_, settingkeys::kLastAddDateKind, dateKind_->currentIndex());
  WriteNumberBestEffort(settings_, settingkeys::kLastAddMode, mode_->currentIndex());
  WriteNumberBestEffort(settings_, settingkeys::kLastAddTask, task_->currentIndex());
  return true;
}

}  // namespace quellora
