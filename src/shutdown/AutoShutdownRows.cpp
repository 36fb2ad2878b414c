/*
 * Two fixed-layout rows that switch AutomaticShutdown's two rules. The first is a shut-down a
 * number of minutes after the computer started; the second is an action after a period without
 * input. The check boxes never hold state of their own. Each click handler asks AutomaticShutdown
 * to switch, then sets the box to what it reports, with signals blocked. While a rule is on, its
 * hour and minute boxes are disabled. A hidden combo box supplies the action list as a popup, and
 * a read-only line edit shows the chosen action. A one-second timer refreshes the running-time
 * label, but only while the rows are shown.
 */
#include "shutdown/AutoShutdownRows.h"

#include "dialogs/DialogService.h"
#include "platform/Uptime.h"
#include "shutdown/AutomaticShutdown.h"
#include "widgets/FormParts.h"
#include "widgets/GraphicButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>

namespace quellora {
namespace {

// Shown when the hour and minute boxes add up to less than one minute.
const QString kTooShort = QStringLiteral("时间必须大于0");

// Accepts at most two digits and allows an empty box. MinutesOfBoxes turns the pair into minutes.
QLineEdit *TimeBox(const QString &name, QWidget *parent, int x, int y) {
  auto *box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(x, y, 24, 20);
  box->setMaxLength(2);
  box->setAlignment(Qt::AlignCenter);
  box->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), box));
  return box;
}

QLabel *Text(const QString &text, QWidget *parent, const QRect &geometry) {
  auto *label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// Signals are blocked so that setting the tick from code starts no handler.
void SetTicked(GraphicCheckBox *box, bool ticked) {
  const QSignalBlocker quiet(box);
  box->setChecked(ticked);
}

}  // namespace

AutoShutdownRows::AutoShutdownRows(AutomaticShutdown &automatic, const Uptime &uptime,
                                   DialogService &dialogs, QWidget *parent)
    : QWidget(parent),
      automatic_(automatic),
      uptime_(uptime),
      dialogs_(dialogs),
      runningTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("自动关机行"));
  // Children are placed at fixed coordinates inside this 440 by 56 area.
  resize(kWidth, kHeight);

  // 计算机启动后 [时框5] 时 [分框5] 分自动关机   已运行：00:00:00
  uptimeBox_ =
      new GraphicCheckBox(QStringLiteral("启动关机选择框"), QStringLiteral("计算机启动后"), this);
  uptimeBox_->setGeometry(0, 2, 96, 20);
  uptimeHours_ = TimeBox(QStringLiteral("时框5"), this, 98, 2);
  Text(QStringLiteral("时"), this, QRect(124, 2, 14, 20));
  uptimeMinutes_ = TimeBox(QStringLiteral("分框5"), this, 138, 2);
  Text(QStringLiteral("分自动关机"), this, QRect(164, 2, 64, 20));
  Text(QStringLiteral("已运行："), this, QRect(240, 2, 50, 20));
  runningTime_ = Text(QStringLiteral("00:00:00"), this, QRect(290, 2, 90, 20));
  runningTime_->setObjectName(QStringLiteral("启动时间标签"));
  connect(uptimeBox_, &QAbstractButton::clicked, this, &AutoShutdownRows::ClickUptimeBox);

  // 鼠标键盘 [时框4] 时 [分框4] 分没操作自动执行：[关机样式框2][▼]
  idleBox_ =
      new GraphicCheckBox(QStringLiteral("动作检测选择框"), QStringLiteral("鼠标键盘"), this);
  idleBox_->setGeometry(0, 32, 72, 20);
  idleHours_ = TimeBox(QStringLiteral("时框4"), this, 74, 32);
  Text(QStringLiteral("时"), this, QRect(100, 32, 14, 20));
  idleMinutes_ = TimeBox(QStringLiteral("分框4"), this, 114, 32);
  Text(QStringLiteral("分没操作自动执行："), this, QRect(140, 32, 112, 20));
  actionFace_ = new QLineEdit(this);
  actionFace_->setObjectName(QStringLiteral("关机样式框2"));
  actionFace_->setReadOnly(true);
  actionFace_->setAlignment(Qt::AlignCenter);
  actionFace_->setGeometry(254, 32, 76, 20);
  dropButton_ = new GraphicButton(QStringLiteral("下拉按钮2"), QStringLiteral("▼"), this);
  SetTag(dropButton_, QStringLiteral("X下拉"));
  dropButton_->setGeometry(330, 32, 20, 20);
  // The list shows only as its popup; 关机样式框2 is its face.
  actions_ = new QComboBox(this);
  actions_->setObjectName(QStringLiteral("关机样式框3"));
  actions_->addItems({QStringLiteral("关机"), QStringLiteral("注销"), QStringLiteral("重启"),
                      QStringLiteral("关闭显示器"), QStringLiteral("锁定计算机")});
  actions_->setGeometry(254, 32, 96, 20);
  // Never takes focus, since it is never shown itself.
  actions_->setFocusPolicy(Qt::NoFocus);
  actions_->hide();
  connect(idleBox_, &QAbstractButton::clicked, this, &AutoShutdownRows::ClickIdleBox);
  connect(dropButton_, &QAbstractButton::clicked, this, &AutoShutdownRows::DropActions);
  // activated fires only on a user choice, so SetUp's setCurrentIndex does not write the action
  // back.
  connect(actions_, &QComboBox::activated, this, &AutoShutdownRows::ChooseAction);

  runningTimer_->setObjectName(QStringLiteral("启动时间时钟"));
  runningTimer_->setInterval(1000);
  connect(runningTimer_, &QTimer::timeout, this, &AutoShutdownRows::ShowRunningTime);
  SetUp();
}

// The uptime boxes are filled only while that rule is on; otherwise they keep what they had.
// Example: 90 minutes fills "1" and "30". The idle boxes are always filled. An out-of-range action
// leaves the combo as it is and the face empty.
void AutoShutdownRows::SetUp() {
  SetTicked(uptimeBox_, automatic_.UptimeShutdownOn());
  if (automatic_.UptimeShutdownOn()) {
    const int minutes = automatic_.UptimeShutdownMinutes();
    uptimeHours_->setText(QString::number(minutes / 60));
    uptimeMinutes_->setText(QString::number(minutes % 60));
    uptimeHours_->setEnabled(false);
    uptimeMinutes_->setEnabled(false);
  }
  const bool idleOn = automatic_.IdleActionOn();
  const int idleMinutes = automatic_.IdleMinutes();
  SetTicked(idleBox_, idleOn);
  idleHours_->setText(QString::number(idleMinutes / 60));
  idleMinutes_->setText(QString::number(idleMinutes % 60));
  idleHours_->setEnabled(!idleOn);
  idleMinutes_->setEnabled(!idleOn);
  const int action = static_cast<int>(automatic_.IdleAction());
  if (action >= 0 && action < actions_->count()) {
    actions_->setCurrentIndex(action);
    actionFace_->setText(actions_->itemText(action));
  }
}

// Example: boxes "0" and "30" give 30 minutes, so the rule turns on and the boxes lock. "0" and
// "0" give 0, so it is refused, a notice appears and the box stays unticked.
void AutoShutdownRows::ClickUptimeBox() {
  // The box does not change by itself: what it shows follows the option.
  if (automatic_.UptimeShutdownOn()) {
    automatic_.SwitchUptimeShutdownOff();
    uptimeHours_->setEnabled(true);
    uptimeMinutes_->setEnabled(true);
  } else if (automatic_.SwitchUptimeShutdownOn(
                 MinutesOfBoxes(uptimeHours_->text(), uptimeMinutes_->text()))) {
    uptimeHours_->setEnabled(false);
    uptimeMinutes_->setEnabled(false);
  } else {
    SetTicked(uptimeBox_, false);
    dialogs_.ShowNotice(kTooShort);
  }
  // Whatever branch ran, the tick ends up matching the rule's actual state.
  SetTicked(uptimeBox_, automatic_.UptimeShutdownOn());
}

void AutoShutdownRows::ClickIdleBox() {
  if (automatic_.IdleActionOn()) {
    automatic_.SwitchIdleActionOff();
    idleHours_->setEnabled(true);
    idleMinutes_->setEnabled(true);
  } else if (automatic_.SwitchIdleActionOn(MinutesOfBoxes(idleHours_->text(), idleMinutes_->text()),
                                           static_cast<IdleActionKind>(actions_->currentIndex()))) {
    idleHours_->setEnabled(false);
    idleMinutes_->setEnabled(false);
  } else {
    SetTicked(idleBox_, false);
    dialogs_.ShowNotice(kTooShort);
  }
  SetTicked(idleBox_, automatic_.IdleActionOn());
}

// While the idle rule is on, the action is locked like its time boxes.
void AutoShutdownRows::DropActions() {
  if (automatic_.IdleActionOn()) {
    dialogs_.ShowNotice(QStringLiteral("请先取消选中，再选择任务！"));
    return;
  }
  actions_->showPopup();
}

// Writes the choice straight away, even while the idle rule is off.
void AutoShutdownRows::ChooseAction(int index) {
  actionFace_->setText(actions_->itemText(index));
  automatic_.ChooseIdleAction(static_cast<IdleActionKind>(index));
}

void AutoShutdownRows::ShowRunningTime() {
  runningTime_->setText(RunningTimeText(uptime_.Milliseconds()));
}

// Refreshes at once so the label does not wait a second after showing, then ticks every second.
void AutoShutdownRows::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  ShowRunningTime();
  runningTimer_->start();
}

// Stops ticking while hidden, as nothing can be seen.
void AutoShutdownRows::hideEvent(QHideEvent *event) {
  runningTimer_->stop();
  QWidget::hideEvent(event);
}

}  // namespace quellora
