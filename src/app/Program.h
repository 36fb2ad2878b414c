#pragma once

#include "app/ControllerWindow.h"
#include "app/MainWindow.h"
#include "app/ProgramData.h"
#include "app/ProgramDataSets.h"
#include "app/ProgramSync.h"
#include "app/WorkdayNoticeTimer.h"
#include "calendar/CalendarPainter.h"
#include "calendar/DesktopClock.h"
#include "calendar/TodayWindow.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "contacts/ContactStore.h"
#include "dbus/ReminderBusService.h"
#include "dialogs/ContentViewerWindow.h"
#include "dialogs/QtFileDialogs.h"
#include "dialogs/WidgetDialogService.h"
#include "interchange/HolidayImport.h"
#include "lock/PasswordLock.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/OldDataConversion.h"
#include "notebook/NotebookStore.h"
#include "platform/DesktopShellOpener.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/KeychainSecretStore.h"
#include "platform/LinuxClockChangeWatch.h"
#include "platform/LinuxWorkingSet.h"
#include "platform/LogindPowerControl.h"
#include "platform/LogindSleepWatch.h"
#include "platform/PosixTerminationSignals.h"
#include "platform/SdlSoundPlayer.h"
#include "platform/SystemLoginBus.h"
#include "platform/TimerfdWakeAlarm.h"
#include "platform/Uptime.h"
#include "platform/X11HotKey.h"
#include "platform/X11IdleTime.h"
#include "platform/XdgAutostart.h"
#include "reminders/LastCheckRecord.h"
#include "reminders/PopupReminders.h"
#include "reminders/ReminderNotifications.h"
#include "reminders/ReminderTick.h"
#include "reminders/TickNudges.h"
#include "reminders/TickPause.h"
#include "reminders/WakeAlarmPlanner.h"
#include "reminderui/ReminderListModel.h"
#include "reminderui/ReminderPopup.h"
#include "settings/IconSwitch.h"
#include "settings/SettingsFlags.h"
#include "settingsui/TrayIcon.h"
#include "shutdown/AutomaticShutdown.h"
#include "shutdown/BackupCountdown.h"
#include "shutdown/CountdownActions.h"
#include "shutdown/ShutdownCountdownWindow.h"
#include "skin/SkinService.h"

#include <QStringList>

#include <functional>

namespace quellora {

class SettingsStore;
class SingleInstance;

// The running program: every program-wide service, each a member made once in the order declared
// below, so that a member is handed only the ones declared before it. The controller comes last;
// it is destroyed first, closing every window while the services the pages use still stand. The
// few callbacks that reach the controller (the today window's calendar, the bus's main window,
// the countdown's end) and the reminder tick's pause run only from the event loop, once the
// program is whole. The main window's pages are built by InstallPages (ProgramPages.h) whenever
// the controller makes a main window, which it also does only from the event loop.
class Program final : public MainWindowPages, public TickPause {
 public:
  // `settings` and `instance` are the home's, claimed before the application existed;
  // `problems` are the start-up's messages so far, shown once the message loop runs.
  Program(const HomePaths &paths, SettingsStore &settings, SingleInstance &instance,
          QStringList problems);
  ~Program() override;
  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;

  // The start: the splash (unless started by autostart), the data files opened, the bus service,
  // the timers and the windows remembered from the last run. The start-up messages wait for the
  // message loop.
  void Start(bool autostart);
  // A signal during start-up has already ended the program.
  bool Ending() const { return controller_.Ending(); }

  // MainWindowPages
  ReminderListAccess &InstallPages(MainWindow &window) override;
  // TickPause: the controller's reminder tick.
  void WithTickStopped(const std::function<void()> &change) override;

 private:
  friend ReminderListAccess &InstallPages(Program &program, MainWindow &window);

  // Parts of the constructor: the skin and the install check, then the connections between the
  // members, all made.
  void LoadSkin();
  void ConnectTray();
  void ConnectWindows();
  void RunTick();
  void ReloadAfterSync();
  void ShowProblemsLater();
  void Trace(const QString &event) const;

  // What start-up found before the program existed.
  const HomePaths paths_;
  SettingsStore &settings_;
  SingleInstance &instance_;
  QStringList problems_;
  // Tests and the start-up benchmark learn what the program showed from this; may be unset.
  const std::function<void(const QString &)> trace_;
  const QString initialPassword_;

  // The foundations: time, the data files (opened by Start), the desktop's services.
  SystemClock clock_;
  ProgramData data_;
  LinuxWorkingSet workingSet_;
  PosixTerminationSignals termination_;
  // Every window takes the skin as it first shows and again after each skin change.
  SkinService skins_;
  WidgetDialogService dialogs_;
  SettingsFlags flags_;
  XdgAutostart autostart_;
  SystemLoginBus loginBus_;
  LogindPowerControl power_;
  SdlSoundPlayer sound_;
  X11HotKey hotKey_;
  TrayIcon tray_;
  IconSwitch icon_;
  PasswordLock lock_;

  // The reminder list's rows for the whole run: the tick, the popup and the bus service keep
  // them up to date; each main window's list page shows them.
  ReminderListModel reminderRows_;
  ContentViewers viewers_;
  // The services of fired reminders; none of them opens anything before it is used.
  DesktopShellOpener shell_;
  PopupReminders popupReminders_;
  ReminderPopupHost popup_;
  // Reminders set to show as desktop notifications, where the desktop has a server with buttons.
  FreedesktopNotifier notifier_;
  ReminderNotifications notices_;

  // The pages' own stores over the program-wide cursors of their files, and the windows beside
  // the main window that the tray menu and the pages open.
  NotebookStore notebookStore_;
  ContactStore contactStore_;
  TodayWindowHost todayWindow_;
  DesktopClockHost desktopClock_;
  CalendarPainter calendarPainter_;
  // Tells the user in December when next year's holiday arrangements are missing.
  WorkdayNoticeTimer workdayNotice_;

  // Backup, restore and the conversion of old data; they reach the reminder tick through this
  // object (TickPause). The settings page's import of holiday tables.
  QtFileDialogs fileDialogs_;
  HolidayImporter holidayImport_;
  ProgramDataSets dataSets_;
  BackupRestore backupRestore_;
  OldDataConversion conversion_;

  // The shutdown countdown, the automatic actions and the tick that starts them.
  BootClockUptime uptime_;
  X11IdleTime idleTime_;
  CountdownActor countdownActor_;
  BackupCountdown countdownBackup_;
  ShutdownCountdownControl countdown_;
  AutomaticShutdown automaticShutdown_;
  // The last second the tick evaluated, kept so that the next start makes up what fell due
  // while the program was not running.
  LastCheckRecord lastCheck_;
  ReminderTick tick_;
  // The system's wake alarm, kept on the next reminder that wakes the computer: planned again
  // after every change of the reminders, each delivery, each minute and before each sleep.
  TimerfdWakeAlarm wakeAlarm_;
  WakeAlarmPlanner wakePlanner_;
  qint64 plannedMinute_ = 0;  // the minute of the last plan the tick asked for
  // Sleep, a set clock and a new time zone run the tick at once (through the controller, which
  // knows whether it may run) and plan the wake alarm again; without logind or a clock watch the
  // timer catches up as before.
  LogindSleepWatch sleepWatch_;
  LinuxClockChangeWatch clockChanges_;
  TickNudges nudges_;

  // The reminders kept in step with a calendar account, its password in the desktop's secret
  // store; the sync runs on a thread of its own and reloads the list after it changed reminders.
  KeychainSecretStore secrets_;
  ProgramSync sync_;
  bool reloadingAfterSync_ = false;

  // quellora-cli and the desktop's key bindings reach the program over the session bus.
  ReminderBusService busService_;

  // The hidden window with the program-wide timers; it makes the main window on demand.
  ControllerWindow controller_;
};

}  // namespace quellora
