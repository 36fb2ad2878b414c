/*
 * Runs the program from a frameless tool window that owns the main, about and help windows and two
 * one-second timers. The reminder timer only emits ReminderTickDue. The monitor timer emits
 * AutomaticShutdownDue, then shows the main window when a second copy asked for it by socket or by
 * a settings flag. Neither timer runs until StartTimers is called. EndProgram stops both once,
 * guarded by ending_, and either leaves the event loop or deletes the controller later; the
 * destructor then closes every other visible top-level window.
 */
#include "app/ControllerWindow.h"

#include "app/MainWindow.h"
#include "app/ProgramVersion.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/HelpWindow.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/WorkingSet.h"
#include "reminderui/StarPainter.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace quellora {

ControllerWindow::ControllerWindow(Context context)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      context_(std::move(context)),
      reminderTimer_(new QTimer(this)),
      monitorTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("ControllerWindow"));
  resize(kWidth, kHeight);
  reminderTimer_->setObjectName(QStringLiteral("提醒时钟"));
  reminderTimer_->setInterval(1000);
  connect(reminderTimer_, &QTimer::timeout, this, &ControllerWindow::ReminderTick);
  monitorTimer_->setObjectName(QStringLiteral("监视时钟"));
  monitorTimer_->setInterval(1000);
  connect(monitorTimer_, &QTimer::timeout, this, &ControllerWindow::MonitorTick);
  // The QPointer lets a termination signal that arrives after the controller is gone do nothing;
  // the destructor also unregisters the callback.
  if (context_.termination != nullptr) {
    QPointer<ControllerWindow> self(this);
    context_.termination->OnTermination([self] {
      if (self != nullptr) self->EndProgram();
    });
  }
}

ControllerWindow::~ControllerWindow() {
  // Set first so that a MonitorTick or WithReminderTickStopped running during teardown neither
  // shows windows nor restarts the timer.
  ending_ = true;
  if (context_.termination != nullptr) context_.termination->OnTermination(nullptr);
  reminderTimer_->stop();
  monitorTimer_->stop();
  // Every window of the program closes with the controller, whichever is open: the main window,
  // the message boxes (which ends their modal loops), the help and about windows and the rest.
  delete main_.data();
  // Hidden windows are left alone, and the controller itself is skipped because it is being
  // destroyed.
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (top != this && top->isVisible()) top->close();
  }
}

void ControllerWindow::StartTimers() {
  reminderTimer_->start();
  monitorTimer_->start();
}

void ControllerWindow::ReminderTick() { emit ReminderTickDue(); }

// Does nothing before StartTimers or after EndProgram, since only a running timer allows the tick.
void ControllerWindow::ReminderTickNow() {
  if (reminderTimer_->isActive()) ReminderTick();
}

// With the timer stopped, no tick sees the store halfway through the change. The extra tick
// straight after makes the change take effect at once, and the timer restarts only if the program
// is not ending.
void ControllerWindow::WithReminderTickStopped(const std::function<void()> &change) {
  reminderTimer_->stop();
  change();
  ReminderTick();
  if (!ending_) reminderTimer_->start(1000);
}

void ControllerWindow::MonitorTick() {
  // Emitted even while ending; only the show-request check below stops.
  emit AutomaticShutdownDue();
  if (ending_) return;
  // Without a single-instance object only the settings flag can ask for the window.
  const bool bySocket = context_.instance != nullptr && context_.instance->TakeShowRequests();
  const bool byFlag = ReadFlag(context_.settings, settingkeys::kSecondCopySignal);
  // A window that is already visible and not minimised is left as it is, but the flag is still
  // cleared below, so one request acts at most once.
  if (bySocket || byFlag) {
    if (main_ == nullptr) {
      CreateMainWindow()->show();
      KeepModalBoxOnTop();
      Trace(QStringLiteral("main-window-shown"));
    } else if (main_->isHidden() || main_->isMinimized()) {
      // A second start brings the window back as the user left it before hiding or minimising
      // it; minimised, it stays out of sight where no notification area holds the program.
      main_->setWindowState(main_->windowState() & ~Qt::WindowMinimized);
      main_->show();
      main_->raise();
      main_->activateWindow();
      KeepModalBoxOnTop();
      Trace(QStringLiteral("main-window-shown"));
    }
    if (byFlag) WriteFlagBestEffort(context_.settings, settingkeys::kSecondCopySignal, false);
  }
}

LockFlags ControllerWindow::PasswordFlags() const {
  LockFlags flags;
  flags.add = ReadFlag(context_.settings, settingkeys::kPasswordToAdd);
  flags.modify = ReadFlag(context_.settings, settingkeys::kPasswordToModify);
  flags.remove = ReadFlag(context_.settings, settingkeys::kPasswordToDelete);
  return flags;
}

// Only a hidden window is brought back; a missing or visible one is left untouched.
void ControllerWindow::ShowHiddenMainWindow() {
  if (main_ != nullptr && main_->isHidden()) ShowMainWindow(MainWindowState::Restored);
}

void ControllerWindow::KeepModalBoxOnTop() {
  // Without a window manager nothing keeps a box above a window mapped after it, and the box
  // would block that window unseen.
  if (QWidget *box = QApplication::activeModalWidget()) {
    box->raise();
    box->activateWindow();
  }
}

// Centred on the primary screen's free area: free area 0–1919 by 0–1039 and an 800×600 window give
// centres (959,519) and (399,299), so it moves to (560,220).
MainWindow *ControllerWindow::CreateMainWindow() {
  main_ = new MainWindow(context_.lock, context_.dialogs, context_.pages, *this,
                         context_.initialPassword);
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    main_->move(screen->availableGeometry().center() - main_->rect().center());
  }
  main_->ChooseFirstPage(context_.home);
  if (context_.lock.State().loggedIn) main_->SetLoggedInTitle(true);
  if (context_.workingSet != nullptr) context_.workingSet->Trim();
  return main_;
}

// A newly created window ignores state. For an existing one, the minimised and maximised bits are
// cleared and only Minimised sets one back, so Normal and Restored behave alike here.
void ControllerWindow::ShowMainWindow(MainWindowState state) {
  if (main_ == nullptr) {
    CreateMainWindow()->show();
    KeepModalBoxOnTop();
    Trace(QStringLiteral("main-window-shown"));
    return;
  }
  main_->show();
  Qt::WindowStates states = main_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == MainWindowState::Minimised) states |= Qt::WindowMinimized;
  main_->setWindowState(states);
  main_->show();
  main_->raise();
  main_->activateWindow();
  KeepModalBoxOnTop();
  Trace(QStringLiteral("main-window-shown"));
}

AboutWindow *ControllerWindow::ShowSplash() {
  about_ =
      new AboutWindow(kProgramVersion, true, [this] { ShowMainWindow(MainWindowState::Normal); });
  about_->show();
  Trace(QStringLiteral("splash-shown"));
  return about_;
}

// Reuses the splash window by turning its splash mode off, so only one about window exists.
AboutWindow *ControllerWindow::ShowAbout() {
  if (about_ != nullptr) {
    about_->ClearSplashMode();
  } else {
    about_ = new AboutWindow(kProgramVersion, false, nullptr);
  }
  about_->show();
  about_->raise();
  return about_;
}

void ControllerWindow::OpenHelp() {
  if (help_ == nullptr) help_ = new HelpWindow(StarPictures());
  help_->show();
  help_->raise();
}

void ControllerWindow::ToggleHelp() {
  if (help_ != nullptr) {
    help_->BeginClose();
    return;
  }
  OpenHelp();
}

void ControllerWindow::Logout() {
  context_.lock.Logout();
  if (main_ != nullptr) main_->Commands().Logout();
}

// A main window is created if needed, but not shown, because the exit command runs through its
// commands.
void ControllerWindow::MenuExit() {
  if (main_ == nullptr) CreateMainWindow();
  main_->Commands().MenuExit();
}

void ControllerWindow::EndProgram() {
  if (ending_) return;
  ending_ = true;
  reminderTimer_->stop();
  monitorTimer_->stop();
  // With leaveEventLoop the controller outlives the loop and its owner deletes it; without one it
  // deletes itself from the loop.
  if (context_.leaveEventLoop) {
    context_.leaveEventLoop();
  } else {
    deleteLater();
  }
}

void ControllerWindow::Trace(const QString &event) const {
  if (context_.trace) context_.trace(event);
}

}  // namespace quellora
