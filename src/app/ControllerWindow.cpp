#include "app/ControllerWindow.h"

#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/WorkingSet.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace quellora {

ControllerWindow::ControllerWindow(Context context)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      c_(std::move(context)),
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
}

ControllerWindow::~ControllerWindow() {
  ending_ = true;
  reminderTimer_->stop();
  monitorTimer_->stop();
  // Every window of the program closes with the controller, whichever is open: the main window,
  // the message boxes (which ends their modal loops), the help and about windows and the rest.
  delete main_.data();
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (top != this && top->isVisible()) top->close();
  }
}

void ControllerWindow::StartTimers() {
  reminderTimer_->start();
  monitorTimer_->start();
}

void ControllerWindow::ReminderTick() {
  if (c_.seams.reminderTick) c_.seams.reminderTick();
}

void ControllerWindow::WithReminderTickStopped(const std::function<void()> &change) {
  reminderTimer_->stop();
  change();
  ReminderTick();
  if (!ending_) reminderTimer_->start(1000);
}

void ControllerWindow::MonitorTick() {
  const QString section = QStringLiteral("cx");
  const QString key = QStringLiteral("yyx");
  if (c_.settings->ReadSetting(section, key) == u"1") {
    if (main_ == nullptr) {
      CreateMainWindow()->show();
      Trace(QStringLiteral("main-window-shown"));
    } else if (main_->isHidden()) {
      // A second start only makes the window visible; it does not pull it to the front.
      main_->setWindowState(main_->windowState() & ~Qt::WindowMinimized);
      main_->show();
      Trace(QStringLiteral("main-window-shown"));
    }
    c_.settings->WriteSetting(section, key, QStringLiteral("0"));
  }
  if (c_.seams.monitorTick) c_.seams.monitorTick();
}

LockFlags ControllerWindow::ReadLockFlags() const {
  const QString s = QStringLiteral("gjsz");
  LockFlags flags;
  flags.add = c_.settings->ReadSetting(s, QStringLiteral("mmtjxz")) == u"1";
  flags.modify = c_.settings->ReadSetting(s, QStringLiteral("mmxgxz")) == u"1";
  flags.remove = c_.settings->ReadSetting(s, QStringLiteral("mmscxz")) == u"1";
  return flags;
}

MainWindow *ControllerWindow::CreateMainWindow() {
  MainWindow::Hooks hooks;
  hooks.flags = [this] { return ReadLockFlags(); };
  hooks.endProgram = [this] { EndProgram(); };
  hooks.showMainWindow = [this] {
    if (main_ != nullptr && main_->isHidden()) ShowMainWindow(1);
  };
  hooks.openHelp = [this] { OpenHelp(); };
  hooks.toggleDesktopClock = c_.seams.toggleDesktopClock;
  hooks.pageOpened = c_.seams.pageOpened;
  hooks.refreshRunningTime = c_.seams.refreshRunningTime;
  hooks.forgetPendingBackup = c_.seams.forgetPendingBackup;
  hooks.initialPassword = c_.initialPassword;
  main_ = new MainWindow(*c_.lock, *c_.dialogs, *c_.reminders, std::move(hooks));
  if (c_.seams.installPages) c_.seams.installPages(*main_);
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    main_->move(screen->availableGeometry().center() - main_->rect().center());
  }
  main_->ChooseFirstPage(c_.home);
  if (c_.lock->State().loggedIn) main_->SetLoggedInTitle(true);
  TrimWorkingSet();
  return main_;
}

void ControllerWindow::ShowMainWindow(int state) {
  if (main_ == nullptr) {
    CreateMainWindow()->show();
    Trace(QStringLiteral("main-window-shown"));
    return;
  }
  main_->show();
  Qt::WindowStates states = main_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == 2) states |= Qt::WindowMinimized;
  main_->setWindowState(states);
  main_->show();
  main_->raise();
  main_->activateWindow();
  Trace(QStringLiteral("main-window-shown"));
}

AboutWindow *ControllerWindow::ShowSplash() {
  about_ = new AboutWindow(kProgramVersion405, true, [this] { ShowMainWindow(0); });
  about_->show();
  Trace(QStringLiteral("splash-shown"));
  return about_;
}

AboutWindow *ControllerWindow::ShowAbout() {
  if (about_ != nullptr) {
    about_->ClearSplashMode();
  } else {
    about_ = new AboutWindow(kProgramVersion405, false, nullptr);
  }
  about_->show();
  about_->raise();
  return about_;
}

void ControllerWindow::OpenHelp() {
  if (help_ == nullptr) help_ = new HelpWindow;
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
  c_.lock->Logout();
  if (main_ != nullptr) main_->Commands().Logout();
}

void ControllerWindow::MenuExit() {
  if (main_ == nullptr) CreateMainWindow();
  main_->Commands().MenuExit();
}

void ControllerWindow::EndProgram() {
  if (ending_) return;
  ending_ = true;
  reminderTimer_->stop();
  monitorTimer_->stop();
  if (c_.leaveEventLoop) {
    c_.leaveEventLoop();
  } else {
    deleteLater();
  }
}

void ControllerWindow::Trace(const QString &event) const {
  if (c_.trace) c_.trace(event);
}

}  // namespace quellora
