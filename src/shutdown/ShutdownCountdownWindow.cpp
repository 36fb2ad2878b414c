/*
 * Shows the countdown window and keeps at most one such window at a time for the reminder tick and
 * the automatic shutdown. Open starts the window's one-second timer and the shared BackupCountdown
 * from the same inputs, and hands the backup a check of whether this window is still visible. At
 * zero the window stops both counts and has the actor act with the closing note; a password cancel
 * stops both counts and closes. Any other close stops only the window's timer, so the backup
 * carries on and acts by itself. The control tracks the window through a QPointer, which clears
 * once the window deletes itself after closing.
 */
#include "shutdown/ShutdownCountdownWindow.h"

#include "dialogs/DialogService.h"
#include "lock/PasswordLock.h"
#include "shutdown/BackupCountdown.h"
#include "widgets/FormParts.h"
#include "widgets/GraphicButton.h"
#include "widgets/PasswordBox.h"
#include "widgets/WindowChrome.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace quellora {
namespace {

// The lock's password limit, counted in GBK bytes.
constexpr int kPasswordBytes = 32;

// The label is parented to the given widget, which then owns it.
QLabel *Label(const QString &text, QWidget *parent, const QRect &geometry,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto *label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  return label;
}

}  // namespace

ShutdownCountdown::ShutdownCountdown(const Wiring &wiring, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      wiring_(wiring),
      timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("ShutdownCountdown"));
  // Closing deletes the window, which clears the control's QPointer to it.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
  chrome_ = new WindowChrome(this, QStringLiteral("提示"));

  announcement_ = Label(QString(), this, QRect(16, 36, 150, 24), Qt::AlignRight | Qt::AlignVCenter);
  announcement_->setObjectName(QStringLiteral("标签1"));
  seconds_ = Label(QStringLiteral("20"), this, QRect(168, 36, 40, 24), Qt::AlignCenter);
  seconds_->setObjectName(QStringLiteral("标签2"));
  QFont big = seconds_->font();
  big.setBold(true);
  big.setPixelSize(16);
  seconds_->setFont(big);
  Label(QStringLiteral("秒"), this, QRect(210, 36, 20, 24));

  Label(QStringLiteral("密码："), this, QRect(16, 72, 44, 22), Qt::AlignRight | Qt::AlignVCenter);
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("密码框"));
  MakePasswordBox(password_, kPasswordBytes);
  password_->setGeometry(62, 72, 104, 22);
  connect(password_, &QLineEdit::returnPressed, this, &ShutdownCountdown::Cancel);

  auto *cancel = new GraphicButton(QStringLiteral("图形按钮1"), QStringLiteral("取消"), this);
  SetTag(cancel, QStringLiteral("T取消图标取消"));
  cancel->setGeometry(174, 71, 58, 24);
  connect(cancel, &QAbstractButton::clicked, this, &ShutdownCountdown::Cancel);

  auto *hint =
      Label(QStringLiteral("初始密码：") + wiring_.initialPassword, this, QRect(62, 106, 170, 20));
  hint->setObjectName(QStringLiteral("初始密码标签"));

  auto *close = new GraphicButton(QStringLiteral("关闭按钮"), QString(), this, ChromeIcon::Close);
  SetTag(close, QStringLiteral("X关闭"));
  close->setFixedSize(WindowChrome::kTitleButtonSize, WindowChrome::kTitleButtonSize);
  chrome_->PlaceTitleButton(close, 1);
  connect(close, &QAbstractButton::clicked, this, &ShutdownCountdown::Cancel);

  timer_->setObjectName(QStringLiteral("关机时钟"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &ShutdownCountdown::Tick);
  chrome_->SetChromePainter(&chrome_->Painter());

  // Centres the window on the screen's free area. For a 1920 x 1040 area at the origin, the centre
  // is (959, 519) and the window's own centre is (122, 74), so it moves to (837, 445).
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void ShutdownCountdown::Open(const CountdownInputs &inputs) {
  inputs_ = inputs;
  chrome_->SetTitle(QStringLiteral("提示"));
  if (const QString text = AnnouncementOf(inputs.action); !text.isEmpty()) {
    announcement_->setText(text);
  }
  // The window is skinned as it first shows.
  show();
  raise();
  activateWindow();
  count_ = inputs.seconds;
  // The backup's check holds a guarded pointer, so asking after the window is deleted gives false
  // instead of touching the deleted widget.
  QPointer<ShutdownCountdown> self(this);
  wiring_.backup.Start(inputs, [self] { return self != nullptr && self->isVisible(); });
  timer_->start();
  ShowCount();
  password_->setFocus();
}

void ShutdownCountdown::ShowCount() { seconds_->setText(QString::number(count_)); }

void ShutdownCountdown::Tick() {
  --count_;
  ShowCount();
  // Example: Open with 20 seconds shows 20, and the twentieth tick brings the count to 0 and acts.
  if (count_ > 0) return;
  // Both counts stop before the action, so neither acts a second time while the program ends.
  timer_->stop();
  wiring_.backup.Stop();
  // The actor runs before close() and with markClosing true, unlike the action the backup count
  // takes on its own.
  wiring_.actor.Act(inputs_, true);
  close();
}

void ShutdownCountdown::Cancel() {
  const LockState &state = wiring_.lock.State();
  // A login that has already accepted the password skips the box; otherwise the typed text must
  // pass the lock's check.
  if (!(state.loggedIn && state.passwordAccepted) &&
      !wiring_.lock.CheckPassword(password_->text())) {
    // The count goes on under the message and may end with this window gone.
    QPointer<ShutdownCountdown> self(this);
    wiring_.dialogs.ShowNotice(QStringLiteral("密码错误！"));
    if (self != nullptr && isVisible()) {
      activateWindow();
      password_->setFocus();
      password_->selectAll();
    }
    return;
  }
  timer_->stop();
  wiring_.backup.Stop();
  close();
}

void ShutdownCountdown::closeEvent(QCloseEvent *event) {
  // Closed by any other way the window stops counting; the backup count then acts.
  timer_->stop();
  QWidget::closeEvent(event);
}

ShutdownCountdownControl::ShutdownCountdownControl(const ShutdownCountdown::Wiring &wiring)
    : wiring_(wiring) {}

// Deletes a window that is still alive when the control goes; deleting a null pointer does
// nothing.
ShutdownCountdownControl::~ShutdownCountdownControl() { delete window_.data(); }

// A window that is closed but still waiting for deletion is not visible, so it no longer counts as
// open.
bool ShutdownCountdownControl::IsOpen() const { return window_ != nullptr && window_->isVisible(); }

ReminderTask ShutdownCountdownControl::Action() const { return inputs_.action; }

void ShutdownCountdownControl::Start(ReminderTask action, int seconds, bool forced) {
  // A countdown already on screen is kept as it is; Restart is the call that replaces its inputs.
  if (IsOpen()) return;
  inputs_ = CountdownInputs{action, seconds, forced};
  // A window closed a moment ago may still wait for its deletion; a new one takes its place.
  if (window_ != nullptr) window_->deleteLater();
  window_ = new ShutdownCountdown(wiring_);
  window_->Open(inputs_);
}

void ShutdownCountdownControl::Restart(ReminderTask action, int seconds, bool forced) {
  if (!IsOpen()) {
    Start(action, seconds, forced);
    return;
  }
  inputs_ = CountdownInputs{action, seconds, forced};
  // Open on the visible window sets both counts to the new seconds and restarts both timers.
  window_->Open(inputs_);
}

}  // namespace quellora
