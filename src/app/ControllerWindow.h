#pragma once

#include "app/MainWindow.h"
#include "app/ProgramControl.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/HelpWindow.h"
#include "lock/PasswordLock.h"
#include "reminders/TickPause.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;

namespace quellora {

class DialogService;
class SettingsStore;
class SingleInstance;
class TerminationSignals;
class WorkingSet;

// How ShowMainWindow leaves an existing main window.
enum class MainWindowState { Normal, Restored, Minimised };

// The hidden window that lives for the whole run: it carries the program-wide timers, creates
// the main window on demand and brings it up, and ends the program by being destroyed, which
// closes every open window first.
class ControllerWindow : public QWidget, public ProgramControl, public TickPause {
  Q_OBJECT
 public:
  static constexpr int kWidth = 142;
  static constexpr int kHeight = 104;

  // What the controller works with; the references must outlive it.
  struct Context {
    SettingsStore &settings;
    PasswordLock &lock;
    DialogService &dialogs;
    // Puts the pages into each new main window and names its reminder list.
    MainWindowPages &pages;
    QString home;
    QString initialPassword;
    // Trimmed after a main window is made. Optional: may be null.
    WorkingSet *workingSet = nullptr;
    // A request to end the process from outside ends the program as 关闭 would after the
    // password: the orderly way. Optional: may be null.
    TerminationSignals *termination = nullptr;
    // Where second starts of the program ask for the main window, beside [cx] yyx. Optional: may
    // be null.
    SingleInstance *instance = nullptr;
    // Notes events for tests and measurements ("main-window-shown", …); may be unset.
    std::function<void(const QString &event)> trace{};
    // Leaves the message loop; the owner then destroys the controller. Unset, the controller
    // destroys itself once control is back in the event loop.
    std::function<void()> leaveEventLoop{};
  };

  explicit ControllerWindow(Context context);
  ~ControllerWindow() override;

  // 提醒时钟 and 监视时钟, both every second.
  void StartTimers();
  // One tick of 提醒时钟: ReminderTickDue.
  void ReminderTick();
  // The same at once, when the timer runs: not before the start, during a change of the data
  // files or while the program ends.
  void ReminderTickNow();
  // One tick of 监视时钟: AutomaticShutdownDue, then the second starts' requests.
  void MonitorTick();
  // Runs `change` with 提醒时钟 stopped (deleting, restoring, converting reminders), then runs one
  // reminder tick at once and restarts the timer.
  void WithReminderTickStopped(const std::function<void()> &change);
  // TickPause: the same.
  void WithTickStopped(const std::function<void()> &change) override {
    WithReminderTickStopped(change);
  }

  MainWindow *Main() const { return main_; }
  // Creates and shows the main window when it does not exist; otherwise makes it visible in
  // `state` and brings it to the front.
  void ShowMainWindow(MainWindowState state);
  // The start-up splash; after five ticks it opens the main window.
  AboutWindow *ShowSplash();
  // The menu command 关于: the about window without the splash behaviour.
  AboutWindow *ShowAbout();
  AboutWindow *About() const { return about_; }
  // Opens the help window, or fades it out when it is open (menu 帮助).
  void ToggleHelp();
  HelpWindow *Help() const { return help_; }
  void Logout();
  void MenuExit();
  bool Ending() const { return ending_; }

  // ProgramControl
  LockFlags PasswordFlags() const override;
  // Ends the program: the message loop is left (modal loops included, so no handler still on the
  // stack finds its window gone) and the controller is then destroyed.
  void EndProgram() override;
  void ShowHiddenMainWindow() override;
  // 帮助按钮: opens the help window (brings it up when open).
  void OpenHelp() override;

 signals:
  // Each second of 提醒时钟, and once at once after WithReminderTickStopped.
  void ReminderTickDue();
  // Each second of 监视时钟, before the second-copy signal is read: the automatic shut-down and
  // idle rules.
  void AutomaticShutdownDue();

 private:
  MainWindow *CreateMainWindow();
  // A window shown now lands above a message box that is up; the box belongs on top.
  void KeepModalBoxOnTop();
  void Trace(const QString &event) const;

  Context context_;
  QTimer *reminderTimer_;
  QTimer *monitorTimer_;
  QPointer<MainWindow> main_;
  QPointer<AboutWindow> about_;
  QPointer<HelpWindow> help_;
  bool ending_ = false;
};

}  // namespace quellora
