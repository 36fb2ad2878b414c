#pragma once

#include "reminders/CountdownControl.h"
#include "shutdown/CountdownActions.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

namespace quellora {

class BackupCountdown;
class DialogService;
class PasswordLock;
class WindowChrome;

// The small window that announces a shut-down, log-off, restart or lock, counts the seconds down
// and acts at zero; the password cancels it. The controller's backup count runs beside it.
class ShutdownCountdown : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 246;
  static constexpr int kHeight = 150;

  // Everything the window works with; all must outlive it.
  struct Wiring {
    PasswordLock &lock;
    DialogService &dialogs;
    CountdownActor &actor;
    BackupCountdown &backup;
    // Shown as the hint below the password box.
    QString initialPassword;
  };

  explicit ShutdownCountdown(const Wiring &wiring, QWidget *parent = nullptr);

  // The opening steps: the announcement, both counts from `inputs.seconds`, both timers, the
  // seconds shown and the focus in the password box. Run again on an open window, they count
  // again from the start with the new inputs.
  void Open(const CountdownInputs &inputs);
  const CountdownInputs &Inputs() const { return inputs_; }
  int Count() const { return count_; }
  // One second of the window's 关机时钟.
  void Tick();
  // 图形按钮1 and 关闭按钮: with the password (or a login that already accepted it) both counts
  // stop and the window closes; otherwise "密码错误！" and the count goes on.
  void Cancel();

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void ShowCount();

  Wiring wiring_;
  WindowChrome *chrome_;
  QLabel *announcement_;
  QLabel *seconds_;
  QLineEdit *password_;
  QTimer *timer_;
  CountdownInputs inputs_;
  int count_ = 0;
};

// The countdown as the reminder tick and the automatic shutdown start it: one window at a time,
// created when a countdown starts and gone when it ends.
class ShutdownCountdownControl final : public CountdownControl {
 public:
  explicit ShutdownCountdownControl(const ShutdownCountdown::Wiring &wiring);
  ~ShutdownCountdownControl() override;

  bool IsOpen() const override;
  ReminderTask Action() const override;
  void Start(ReminderTask action, int seconds, bool forced) override;
  void Restart(ReminderTask action, int seconds, bool forced) override;

  ShutdownCountdown *Window() const { return window_; }

 private:
  ShutdownCountdown::Wiring wiring_;
  QPointer<ShutdownCountdown> window_;
  CountdownInputs inputs_;
};

}  // namespace quellora
