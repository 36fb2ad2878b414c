#include "reminderui/ReminderEditorPage.h"

#include "common/Clock.h"
#include "common/Gbk.h"
#include "common/Numbers.h"
#include "dialogs/DialogService.h"
#include "lock/PasswordLock.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"
#include "reminderui/DropButton.h"
#include "settings/SettingKeys.h"
#include "widgets/GraphicButton.h"
#include "widgets/PageKeys.h"
#include "widgets/PageParts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>

namespace quellora {
namespace {

const QColor kLunarDigits(0x90, 0x00, 0xff);
const QColor kChoosable(0x00, 0x88, 0xff);
const QColor kLeapChosen(0xff, 0x00, 0x00);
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

// Captions on the editor read from the left.
QLabel *LeftCaption(const QString &text, QWidget *parent, const QRect &rect,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  return Caption(text, parent, rect, alignment);
}

QComboBox *HiddenList(const QString &name, const QStringList &items, QWidget *parent,
                      const QRect &rect) {
  auto *list = new QComboBox(parent);
  list->setObjectName(name);
  list->addItems(items);
  list->setGeometry(rect);
  list->hide();
  return list;
}

QString Two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

bool IsPowerTask(int task) { return task >= 1 && task <= 3; }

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
  pickFile_ = [this](const QString &caption, const QString &filter) {
    return QFileDialog::getOpenFileName(this, caption, QString(), filter);
  };
  Build();
  ResetReminderEditor(false);
}

void ReminderEditorPage::Build() {
  auto digits = [this](const char *name, int most, const QRect &rect) {
    LimitedTextBox *box = LimitedTextBox::Digits(QString::fromUtf8(name), this, most);
    box->setGeometry(rect);
    return box;
  };
  auto face = [this](const char *name, const QString &text, const QRect &rect) {
    auto *label = new FaceLabel(QString::fromUtf8(name), text, this);
    label->setGeometry(rect);
    return label;
  };
  auto drop = [this](const char *name, const QRect &rect) {
    auto *button = new DropButton(QString::fromUtf8(name), this);
    button->setGeometry(rect);
    return button;
  };
  auto check = [this](const char *name, const char *caption, int x, int y) {
    auto *box = new GraphicCheckBox(QString::fromUtf8(name), QString::fromUtf8(caption), this);
    box->setGeometry(x, y, box->sizeHint().width(), 15);
    return box;
  };
  auto text = [this](const char *name, int mostBytes, const QRect &rect) {
    auto *box = new LimitedTextBox(QString::fromUtf8(name), this, mostBytes);
    box->setGeometry(rect);
    return box;
  };
  auto readOnly = [this](const char *name, const QRect &rect) {
    auto *box = new QLineEdit(this);
    box->setObjectName(QString::fromUtf8(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setGeometry(rect);
    // A name longer than the box shows its start, not its end.
    connect(box, &QLineEdit::textChanged, box, [box] { box->setCursorPosition(0); });
    return box;
  };

  // Row 1: date kind and date.
  dateKind_ = HiddenList(QStringLiteral("日期选择框"),
                         {QStringLiteral("提醒日期"), QStringLiteral("农历日期")}, this,
                         QRect(7, 27, 74, 20));
  auto *dateDrop = drop("日期选择按钮1", QRect(6, 31, 13, 13));
  dateLabel_ = face("日期标签", QStringLiteral("提醒日期："), QRect(22, 30, 60, 16));
  year_ = digits("年框", 4, QRect(82, 28, 32, 16));
  LeftCaption(QStringLiteral("年"), this, QRect(116, 28, 14, 16));
  month_ = digits("月框", 2, QRect(132, 28, 22, 16));
  monthLabel_ = face("月标签", QStringLiteral("月"), QRect(154, 28, 16, 18));
  leap_ = HiddenList(QStringLiteral("闰月框"), {QStringLiteral("月"), QStringLiteral("闰月")}, this,
                     QRect(152, 27, 27, 20));
  day_ = digits("日框", 2, QRect(170, 28, 22, 16));
  LeftCaption(QStringLiteral("日"), this, QRect(194, 28, 14, 16));
  protect_ = check("添加密码选择框", "添加密码", 229, 29);

  // Row 2: time kind and time.
  timeKind_ = HiddenList(QStringLiteral("倒计时组合框"),
                         {QStringLiteral("提醒时间"), QStringLiteral("倒计时间")}, this,
                         QRect(7, 57, 74, 20));
  auto *timeDrop = drop("日期选择按钮2", QRect(6, 60, 13, 13));
  timeLabel_ = face("提醒时间标签", QStringLiteral("提醒时间："), QRect(22, 59, 60, 16));
  hour_ = digits("时框", 2, QRect(91, 57, 22, 16));
  LeftCaption(QStringLiteral("时"), this, QRect(115, 57, 14, 16));
  minute_ = digits("分框", 2, QRect(133, 57, 22, 16));
  LeftCaption(QStringLiteral("分"), this, QRect(157, 57, 14, 16));
  second_ = digits("秒框", 2, QRect(171, 57, 22, 16));
  LeftCaption(QStringLiteral("秒"), this, QRect(195, 57, 14, 16));
  force_ = check("强制执行选择框", "强制执行", 229, 56);
  noPopup_ = check("弹出窗口选择框", "不弹出提醒窗口", 325, 56);

  // Row 3: mode and repeats.
  LeftCaption(QStringLiteral("提醒方式："), this, QRect(22, 86, 58, 16));
  mode_ = HiddenList(QStringLiteral("提醒方式组合框"),
                     {QStringLiteral("一次"), QStringLiteral("每天"), QStringLiteral("每周"),
                      QStringLiteral("每月"), QStringLiteral("每年"), QStringLiteral("循环")},
                     this, QRect(80, 83, 63, 20));
  modeBox_ = readOnly("提醒方式框", QRect(80, 86, 54, 16));
  auto *modeDrop = drop("下拉按钮", QRect(135, 86, 15, 15));
  LeftCaption(QStringLiteral("重复时间："), this, QRect(176, 85, 58, 16));
  repeat_ = digits("重复时间框", 9, QRect(235, 85, 35, 16));
  unitLabel_ = face("重复单位标签", QStringLiteral("分"), QRect(272, 86, 25, 16));
  unit_ = HiddenList(QStringLiteral("单位组合框"), {QStringLiteral("分"), QStringLiteral("分~")},
                     this, QRect(258, 83, 30, 20));
  LeftCaption(QStringLiteral("重复次数："), this, QRect(312, 83, 58, 16));
  count_ = digits("重复次数框", 9, QRect(371, 83, 38, 16));
  LeftCaption(QStringLiteral("次"), this, QRect(411, 83, 14, 16));

  // Row 4: task and its seconds.
  LeftCaption(QStringLiteral("提醒任务："), this, QRect(22, 116, 58, 16));
  task_ = HiddenList(
      QStringLiteral("提醒任务组合框"),
      {QStringLiteral("提醒"), QStringLiteral("关机"), QStringLiteral("注销"),
       QStringLiteral("重启"), QStringLiteral("关闭显示器"), QStringLiteral("锁定计算机")},
      this, QRect(80, 113, 75, 20));
  taskBox_ = readOnly("提醒任务框", QRect(80, 116, 54, 16));
  // "锁定计算机" and "关闭显示器" are wider than the box in the interface font; its drop button
  // follows it into the room before the next caption.
  QStringList tasks;
  for (int i = 0; i < task_->count(); ++i) tasks << task_->itemText(i);
  WidenToFit(taskBox_, tasks);
  auto *taskDrop = drop("下拉按钮1", QRect(taskBox_->geometry().right() + 2, 116, 15, 15));
  LeftCaption(QStringLiteral("关机延时："), this, QRect(176, 116, 58, 16));
  delay_ = digits("关机延时框", 4, QRect(235, 116, 38, 16));
  LeftCaption(QStringLiteral("秒"), this, QRect(275, 116, 14, 16));
  LeftCaption(QStringLiteral("关闭窗口："), this, QRect(313, 116, 58, 16));
  closeAfter_ = digits("关闭时间框", 4, QRect(372, 116, 38, 16));
  LeftCaption(QStringLiteral("秒"), this, QRect(412, 116, 14, 16));

  // Rows 5–8: the texts.
  LeftCaption(QStringLiteral("提醒内容："), this, QRect(22, 143, 58, 16));
  content_ = text("提醒内容框", 0, QRect(81, 143, 367, 16));
  auto *editContent = drop("选择文件按钮1", QRect(434, 146, 13, 13));
  LeftCaption(QStringLiteral("提醒音乐："), this, QRect(22, 171, 58, 16));
  sound_ = text("提醒音乐框", kPathBytes, QRect(81, 171, 367, 16));
  auto *pickSound = drop("选择文件按钮2", QRect(434, 173, 13, 13));
  LeftCaption(QStringLiteral("提醒程序："), this, QRect(22, 200, 58, 16));
  program_ = text("提醒程序框", kPathBytes, QRect(81, 200, 367, 16));
  auto *pickProgram = drop("选择文件按钮3", QRect(435, 203, 13, 13));
  LeftCaption(QStringLiteral("提醒网页："), this, QRect(22, 230, 58, 16));
  web_ = text("提醒网页框", kPathBytes, QRect(81, 230, 367, 16));
  // The picker buttons sit inside the right end of their boxes.
  for (QWidget *w : {static_cast<QWidget *>(editContent), static_cast<QWidget *>(pickSound),
                     static_cast<QWidget *>(pickProgram)}) {
    w->raise();
  }
  for (LimitedTextBox *box : {content_, sound_, program_}) box->setTextMargins(0, 0, 16, 0);

  auto *ok = new GraphicButton(QStringLiteral("确定按钮"), QStringLiteral("确定"), this);
  ok->setGeometry(145, 264, 62, 24);
  SetTag(ok, QStringLiteral("T确定图标确定"));
  auto *cancel = new GraphicButton(QStringLiteral("取消按钮"), QStringLiteral("取消"), this);
  cancel->setGeometry(264, 264, 62, 24);
  SetTag(cancel, QStringLiteral("T取消图标取消"));

  // Opening the hidden lists.
  connect(dateDrop, &QAbstractButton::clicked, this,
          [=, this] { OpenList(dateKind_, dateLabel_); });
  connect(dateLabel_, &FaceLabel::Pressed, this, [this] { OpenList(dateKind_, dateLabel_); });
  connect(timeDrop, &QAbstractButton::clicked, this,
          [=, this] { OpenList(timeKind_, timeLabel_); });
  connect(timeLabel_, &FaceLabel::Pressed, this, [this] { OpenList(timeKind_, timeLabel_); });
  connect(modeDrop, &QAbstractButton::clicked, this, [this] { OpenList(mode_, modeBox_); });
  connect(taskDrop, &QAbstractButton::clicked, this, [this] { OpenList(task_, taskBox_); });
  connect(monthLabel_, &FaceLabel::Pressed, this, [this] {
    if (mark_ != MonthMark::Plain) OpenList(leap_, monthLabel_);
  });
  connect(unitLabel_, &FaceLabel::Pressed, this, [this] {
    if (mode_->currentIndex() == static_cast<int>(ReminderMode::Loop)) OpenList(unit_, unitLabel_);
  });

  // The change rules run on a user's choice only.
  connect(dateKind_, &QComboBox::activated, this, &ReminderEditorPage::DateKindChosen);
  connect(timeKind_, &QComboBox::activated, this, &ReminderEditorPage::TimeKindChosen);
  connect(mode_, &QComboBox::activated, this, &ReminderEditorPage::ModeChosen);
  connect(task_, &QComboBox::activated, this, &ReminderEditorPage::TaskChosen);
  connect(unit_, &QComboBox::activated, this, &ReminderEditorPage::UnitChosen);
  connect(leap_, &QComboBox::activated, this, &ReminderEditorPage::LeapChosen);
  connect(force_, &QAbstractButton::clicked, this, &ReminderEditorPage::ForceClicked);

  // Enter walks the date and time boxes to the content, each box's text selected; leaving one
  // corrects them all, the time boxes only while they hold a clock time (a countdown may hold
  // any number of hours, minutes and seconds).
  const std::vector<LimitedTextBox *> chain = {year_, month_, day_, hour_, minute_, second_};
  for (std::size_t i = 0; i < chain.size(); ++i) {
    LimitedTextBox *box = chain[i];
    box->SetSelectAllOnRelease(true);
    box->setAlignment(Qt::AlignCenter);
    LimitedTextBox *next = i + 1 < chain.size() ? chain[i + 1] : content_;
    connect(box, &QLineEdit::returnPressed, this, [this, next] {
      next->setFocus();
      if (next != content_) next->selectAll();
    });
    const bool timeBox = i >= 3;
    connect(box, &LimitedTextBox::FocusLost, this, [this, timeBox] {
      if (!timeBox || timeKind_->currentIndex() == 0) NormaliseDateTimeBoxes();
    });
  }

  connect(editContent, &QAbstractButton::clicked, this,
          [this] { emit ContentEditRequested(content_->text()); });
  connect(pickSound, &QAbstractButton::clicked, this, &ReminderEditorPage::PickSound);
  connect(pickProgram, &QAbstractButton::clicked, this, &ReminderEditorPage::PickProgram);
  connect(ok, &QAbstractButton::clicked, this, [this] { SaveReminderFromEditor(); });
  connect(cancel, &QAbstractButton::clicked, this,
          [this] { emit ShowPageRequested(pagekeys::kList); });
}

void ReminderEditorPage::OpenList(QComboBox *list, QWidget *anchor) {
  auto *menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(list->objectName() + QStringLiteral("菜单"));
  for (int i = 0; i < list->count(); ++i) {
    QAction *item = menu->addAction(list->itemText(i));
    item->setCheckable(true);
    item->setChecked(i == list->currentIndex());
    connect(item, &QAction::triggered, this, [this, list, i] { Choose(list, i); });
  }
  menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ReminderEditorPage::Choose(QComboBox *list, int index) {
  list->setCurrentIndex(index);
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

void ReminderEditorPage::SetDateBoxesEnabled(bool enabled) {
  for (QWidget *box : {year_, month_, day_}) box->setEnabled(enabled);
}

void ReminderEditorPage::SetDateColour(const QColor &colour) {
  for (QWidget *box : {year_, month_, day_}) Paint(box, QPalette::Text, colour);
}

void ReminderEditorPage::SetMark(MonthMark mark) {
  mark_ = mark;
  Paint(monthLabel_, QPalette::WindowText,
        mark == MonthMark::Leap       ? kLeapChosen
        : mark == MonthMark::LeapTwin ? kChoosable
                                      : QColor(Qt::black));
}

void ReminderEditorPage::SetUnit(int index) {
  unit_->setCurrentIndex(index);
  unitLabel_->setText(unit_->itemText(index));
}

void ReminderEditorPage::ShowMode(int mode) {
  mode_->setCurrentIndex(mode);
  modeBox_->setText(mode_->itemText(mode));
}

QString ReminderEditorPage::ModeName() const { return mode_->currentText(); }

void ReminderEditorPage::NormaliseDateTimeBoxes() {
  const NormalisedBoxes fixed =
      NormaliseDateTimeTexts(Boxes(), static_cast<DateKind>(dateKind_->currentIndex()),
                             leap_->currentIndex() == 1, clock_.Now(), calendar_);
  SetBoxes(fixed.texts);
  leap_->setCurrentIndex(fixed.leap ? 1 : 0);
  SetMark(fixed.mark);
}

// ---- reset and load ----

void ReminderEditorPage::RestoreSound() {
  const QString path = ReadText(settings_, settingkeys::kLastAddSound);
  if (!path.isEmpty() && QFileInfo(path).isFile()) sound_->setText(path);
}

void ReminderEditorPage::ResetReminderEditor(bool fromCalendar) {
  record_ = NewReminderDefaults();
  const DateTime now = clock_.Now();
  year_->setText(QString::number(now.Year()));
  month_->setText(Two(now.Month()));
  day_->setText(Two(now.Day()));
  hour_->setText(Two(now.Hour()));
  minute_->setText(Two(now.Minute()));
  second_->setText(Two(now.Second()));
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
  SetDateBoxesEnabled(true);

  if (!ReadFlag(settings_, settingkeys::kKeepAddSettings)) return;
  if (fromCalendar) {
    DateKindChosen();
    TimeKindChosen();
    ModeChosen();
    TaskChosen();
    RestoreSound();
    return;
  }
  RestoreSound();
  if (lock_.State().pendingOperation != lockkeys::kAdd) return;
  // A stored index outside a list selects its first item.
  auto restore = [](QComboBox *list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
  };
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
  NormaliseDateTimeBoxes();
}

void ReminderEditorPage::LoadReminderIntoEditor(int id) {
  record_ = store_.LoadById(id);
  const ReminderRecord &r = record_;
  const DateTime at = r.ksdate;
  if (r.nltx == 1) {
    dateKind_->setCurrentIndex(1);
    dateLabel_->setText(dateKind_->itemText(1) + QStringLiteral("："));
    SetDateColour(kLunarDigits);
    const auto lunar = calendar_.ToLunar({at.Year(), at.Month(), at.Day()});
    if (lunar) {
      SetDateBoxes(lunar->year, lunar->month, lunar->day);
      leap_->setCurrentIndex(lunar->leap ? 1 : 0);
      SetMark(lunar->leap ? MonthMark::Leap : MonthMark::Plain);
    }
  } else {
    SetDateColour(Qt::black);
    dateKind_->setCurrentIndex(0);
    dateLabel_->setText(dateKind_->itemText(0) + QStringLiteral("："));
    SetDateBoxes(at.Year(), at.Month(), at.Day());
  }
  SetTimeBoxes(at.Hour(), at.Minute(), at.Second());
  const int mode = static_cast<int>(r.txfs);
  const int task = static_cast<int>(r.txrw);
  if (mode >= 0 && mode < mode_->count()) ShowMode(mode);
  if (task >= 0 && task < task_->count()) {
    task_->setCurrentIndex(task);
    taskBox_->setText(task_->itemText(task));
  }
  SetUnit(r.cfdw == LoopUnit::FreshMinutes ? 1 : 0);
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
  Paint(unitLabel_, QPalette::WindowText,
        r.txfs == ReminderMode::Loop ? kChoosable : QColor(Qt::black));
  NormaliseDateTimeBoxes();
  emit ShowPageRequested(pagekeys::kModify);
}

// ---- change rules ----

void ReminderEditorPage::DateKindChosen() {
  const bool lunar = dateKind_->currentIndex() == 1;
  if (timeKind_->currentIndex() == 1 && lunar) {
    dateKind_->setCurrentIndex(0);
    dialogs_.ShowNotice(QStringLiteral("倒计时提醒暂时不支持[农历日期]！"));
    return;
  }
  SetDateBoxesEnabled(true);
  if (lunar && mode_->currentIndex() == static_cast<int>(ReminderMode::Loop)) {
    ShowMode(0);
    Paint(unitLabel_, QPalette::WindowText, Qt::black);
    SetUnit(0);
    repeat_->setText(QStringLiteral("0"));
    dateKind_->setCurrentIndex(0);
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
      leap_->setCurrentIndex(converted->leap ? 1 : 0);
      SetMark(converted->leap ? MonthMark::Leap : MonthMark::LeapTwin);
    }
  } else {
    SetDateColour(Qt::black);
    SetMark(MonthMark::Plain);
    const DateTime now = clock_.Now();
    SetDateBoxes(now.Year(), now.Month(), now.Day());
  }
  modeBox_->setText(ModeName());
  NormaliseDateTimeBoxes();
}

void ReminderEditorPage::TimeKindChosen() {
  const int mode = mode_->currentIndex();
  const bool countdown = timeKind_->currentIndex() == 1;
  if (mode >= 1 && mode <= 4) {
    timeKind_->setCurrentIndex(0);
    dialogs_.ShowNotice(QStringLiteral("倒计时提醒暂时只支持提醒方式为[一次]和[循环]！"));
    return;
  }
  if (dateKind_->currentIndex() == 1 && countdown) {
    timeKind_->setCurrentIndex(0);
    dialogs_.ShowNotice(QStringLiteral("倒计时提醒暂时不支持[农历提醒]！"));
    return;
  }
  const DateTime now = clock_.Now();
  SetDateBoxes(now.Year(), now.Month(), now.Day());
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
  const int mode = mode_->currentIndex();
  Paint(unitLabel_, QPalette::WindowText, Qt::black);
  repeat_->setText(QStringLiteral("0"));
  if (timeKind_->currentIndex() == 1 && mode >= 1 && mode <= 4) {
    ShowMode(0);
    dialogs_.ShowNotice(QStringLiteral("倒计时提醒暂时只支持提醒方式为[一次]和[循环]"));
    return;
  }
  modeBox_->setText(mode_->currentText());
  if (mode != static_cast<int>(ReminderMode::Loop)) {
    unitLabel_->setText(QStringLiteral("分"));
    if (unit_->currentIndex() == 1) {
      SetUnit(0);
      dialogs_.ShowNotice(
          QStringLiteral("提醒方式为[%1]时,只支持默认重复时间单位[分]!").arg(ModeName()));
    }
    return;
  }
  if (task_->currentIndex() == 0) {
    Paint(unitLabel_, QPalette::WindowText, kChoosable);
    repeat_->setText(QStringLiteral("1"));
    return;
  }
  mode_->setCurrentIndex(0);
  ModeChosen();
  dialogs_.ShowNotice(QStringLiteral("循环提醒方式只支持提醒任务！"));
}

void ReminderEditorPage::TaskChosen() {
  const int task = task_->currentIndex();
  if (task != 0 && mode_->currentIndex() == static_cast<int>(ReminderMode::Loop)) {
    dialogs_.ShowNotice(QStringLiteral("循环提醒方式只支持提醒任务！"));
    task_->setCurrentIndex(0);
    ModeChosen();
    return;
  }
  taskBox_->setText(task_->currentText());
  if (IsPowerTask(task)) {
    force_->setChecked(true);
    content_->setText(task_->currentText() + kForcedSuffix);
    return;
  }
  force_->setChecked(false);
  content_->setText(task == 4   ? QStringLiteral("关闭显示器")
                    : task == 5 ? QStringLiteral("锁定计算机")
                                : QString());
}

void ReminderEditorPage::UnitChosen() {
  if (mode_->currentIndex() == static_cast<int>(ReminderMode::Loop)) {
    unitLabel_->setText(unit_->currentText());
    return;
  }
  if (unit_->currentIndex() == 1) {
    SetUnit(0);
    dialogs_.ShowNotice(
        QStringLiteral("提醒方式为[%1]时,只支持默认重复时间单位[分]!").arg(ModeName()));
  }
}

void ReminderEditorPage::LeapChosen() {
  SetMark(leap_->currentIndex() == 1 ? MonthMark::Leap : MonthMark::LeapTwin);
}

void ReminderEditorPage::ForceClicked(bool checked) {
  const int task = task_->currentIndex();
  if (!IsPowerTask(task)) {
    // The click already flipped the button: put it back.
    const QSignalBlocker quiet(force_);
    force_->setChecked(!checked);
    dialogs_.ShowNotice(QStringLiteral("强制执行选项只支持[关机]、[注销]、[重启]任务！"));
    return;
  }
  content_->setText(task_->currentText() + (checked ? kForcedSuffix : QString()));
}

void ReminderEditorPage::TakeEditedContent(const QString &text) { content_->setText(text); }

// A path longer than its box holds would be cut there and name another file: it is refused.
void ReminderEditorPage::TakePickedPath(LimitedTextBox *box, const QString &field,
                                        const QString &path) {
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
  const int mode = mode_->currentIndex();
  if (mode == static_cast<int>(ReminderMode::Loop) && LeadingNumber(repeat_->text()) <= 0) {
    dialogs_.ShowNotice(QStringLiteral("循环提醒方式的重复时间必须大于0！"));
    return false;
  }
  if (timeKind_->currentIndex() == 1) {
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
  const bool added = r.id <= 0;
  const QString failed =
      added ? QStringLiteral("添加提醒失败！") : QStringLiteral("修改提醒失败！");
  if (dateKind_->currentIndex() == 0) {
    r.ksdate = DateTime::FromParts(year, month, day, hour, minute, second);
    r.nltx = 0;
  } else {
    const bool leap = leap_->currentIndex() == 1;
    const auto solar = calendar_.ToSolar({year, month, day, leap});
    if (!solar) {
      dialogs_.ShowNotice(failed);
      return false;
    }
    r.ksdate = DateTime::FromParts(solar->year, solar->month, solar->day, hour, minute, second);
    r.nlsj = QStringLiteral("%1-%2-%3-%4")
                 .arg(year_->text(), month_->text(), day_->text())
                 .arg(leap ? 1 : 0);
    r.nltx = 1;
  }
  r.jsdate = r.ksdate;
  r.txfs = static_cast<ReminderMode>(mode);
  r.txrw = static_cast<ReminderTask>(task_->currentIndex());
  r.txlx = QString::fromUtf8(kPlainReminderKind);
  r.txbt = ReminderTitleOf(content_->text());
  r.txnr = content_->text();
  r.txyy = sound_->text();
  r.txcx = program_->text();
  r.txwy = web_->text();
  r.cfsj = LeadingNumber(repeat_->text());
  r.xhcs = LeadingNumber(count_->text());
  r.cfdw = unit_->currentIndex() == 1 ? LoopUnit::FreshMinutes : LoopUnit::Minutes;
  r.gbsj = LeadingNumber(closeAfter_->text());
  r.gjys = LeadingNumber(delay_->text());
  r.txjm = protect_->isChecked() ? 1 : 0;
  r.qzzx = force_->isChecked() ? 1 : 0;
  r.txdz = noPopup_->isChecked() ? 1 : 0;
  r.txzt = 0;
  r.firings = 0;

  // The checks quellora-cli makes too; a rule between fields has its own message.
  if (const auto problem = CheckReminder(r, calendar_)) {
    dialogs_.ShowNotice(problem->IsRule() ? problem->rule : failed);
    return false;
  }
  if (!store_.Save(r)) {
    dialogs_.ShowNotice(failed);
    return false;
  }
  record_ = r;
  emit Saved(r.id, added);
  emit ShowPageRequested(pagekeys::kList);
  WriteTextBestEffort(settings_, settingkeys::kLastAddSound, sound_->text());
  WriteNumberBestEffort(settings_, settingkeys::kLastAddTimeKind, timeKind_->currentIndex());
  WriteNumberBestEffort(settings_, settingkeys::kLastAddDateKind, dateKind_->currentIndex());
  WriteNumberBestEffort(settings_, settingkeys::kLastAddMode, mode_->currentIndex());
  WriteNumberBestEffort(settings_, settingkeys::kLastAddTask, task_->currentIndex());
  return true;
}

}  // namespace quellora
