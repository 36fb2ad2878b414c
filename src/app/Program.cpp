#include "app/Program.h"

#include "app/InstallRecord.h"
#include "app/ProgramPages.h"
#include "common/PasswordDigest.h"
#include "platform/MonitorPower.h"
#include "reminderui/ReminderListPage.h"
#include "reminderui/StarPainter.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "skin/SkinStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace quellora {
namespace {

constexpr int kEndAfterPowerRequestMs = 3000;

// Tests and the start-up benchmark learn what the program showed from this file.
std::function<void(const QString &)> TraceToFileFromEnvironment() {
  const QString path = qEnvironmentVariable("QUELLORA_TRACE_FILE");
  if (path.isEmpty()) return nullptr;
  return [path](const QString &event) {
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
      file.write(
          QStringLiteral("%1 %2\n").arg(event).arg(QDateTime::currentMSecsSinceEpoch()).toUtf8());
    }
  };
}

// A first start (or a new version) records itself and writes the built-in skins; a lost skin
// file brings all three back, and the choice back to the one surely there. Skins that cannot be
// written are not told about here: loading the chosen skin repairs its files again, or falls back
// to the program's own copy and says so.
void CheckInstall(SettingsStore &settings, const HomePaths &paths) {
  QSettings registry(QStringLiteral("Kelvane"), QStringLiteral("quelra"));
  if (!InstallIsCurrent(registry, settings)) {
    RecordInstall(registry, settings, QCoreApplication::applicationDirPath());
    static_cast<void>(WriteBuiltInSkins(paths.skinDir));
  } else if (!QFileInfo::exists(PurpleSkinFile(paths))) {
    static_cast<void>(WriteBuiltInSkins(paths.skinDir));
    WriteTextBestEffort(settings, settingkeys::kSkinName,
                        QString::fromUtf8(kFirstBuiltInSkin.name));
  }
}

// A desktop without a secret store: the password of this sync only, kept in memory.
std::optional<QString> AskSyncPassword(const QString &why) {
  bool ok = false;
  const QString password =
      QInputDialog::getText(nullptr, QStringLiteral("同步"), why + QStringLiteral("\n\n密码："),
                            QLineEdit::Password, QString(), &ok);
  if (!ok) return std::nullopt;
  return password;
}

}  // namespace

Program::Program(const HomePaths &paths, SettingsStore &settings, SingleInstance &instance,
                 QStringList problems)
    : paths_(paths),
      settings_(settings),
      instance_(instance),
      problems_(std::move(problems)),
      trace_(TraceToFileFromEnvironment()),
      initialPassword_(ReadText(settings, settingkeys::kInitialPassword)),
      data_(clock_),
      flags_(settings_),
      autostart_(QCoreApplication::applicationFilePath(), paths_.home),
      power_(loginBus_, &MonitorOffIfX11),
      tray_(TrayIcon::Wiring{settings_, power_, sound_, &workingSet_}),
      icon_(settings_, hotKey_, tray_),
      lock_(data_),
      viewers_(ContentReaderAccess{
                   [this](int id) { return data_.Reminders().IsProtected(id); },
                   [this](int id) { return data_.Reminders().ContentOf(id); },
                   [this] { return lock_.State().loggedIn; },
                   [this](const QString &password) { return lock_.CheckPassword(password); }},
               dialogs_),
      popup_(ReminderPopup::Services{.entries = popupReminders_,
                                     .store = data_.Reminders(),
                                     .sound = sound_,
                                     .shell = shell_,
                                     .lock = lock_,
                                     .dialogs = dialogs_,
                                     .settings = settings_,
                                     .rowIcons = reminderRows_,
                                     .clock = clock_}),
      notices_({.notifier = notifier_,
                .store = data_.Reminders(),
                .rowIcons = reminderRows_,
                .sound = sound_,
                .shell = shell_}),
      notebookStore_(data_.Shared().notebookConnection, data_.Shared().notebookRecordset, clock_),
      contactStore_(data_.Shared().addressBookConnection, data_.Shared().addressBookRecordset,
                    clock_),
      todayWindow_(
          TodayWindowServices{.store = data_.Reminders(),
                              .clock = clock_,
                              .settings = settings_,
                              .dialogs = dialogs_,
                              .workdays = data_.Workdays(),
                              .openReader = [this](int id) { viewers_.OpenContentReader(id); },
                              .openCalendar =
                                  [this] {
                                    controller_.ShowMainWindow(MainWindowState::Restored);
                                    if (MainWindow *main = controller_.Main())
                                      main->Commands().Calendar();
                                  },
                              .trimWorkingSet = [this] { workingSet_.Trim(); },
                              .statusIcon = [](RowIcon star) { return QIcon(StarPicture(star)); },
                              .trayIconArea = [this] { return tray_.Geometry(); }}),
      desktopClock_(DesktopClockServices{
          .clock = clock_,
          .settings = settings_,
          .pictures =
              [this] {
                return std::pair{
                    skins_.Painter().SkinPicture(QStringLiteral("时钟面板")).toImage(),
                    skins_.Painter().SkinPicture(QStringLiteral("时钟数字")).toImage()};
              },
          .trayIconArea = [this] { return tray_.Geometry(); }}),
      calendarPainter_(data_.Calendar(), data_.Workdays(), clock_),
      workdayNotice_({clock_, data_.Reminders(), data_.Workdays(), settings_, dialogs_}),
      holidayImport_(paths_.holidaysFile, data_.Workdays()),
      dataSets_(data_, paths_, *this),
      backupRestore_(dataSets_, dialogs_, fileDialogs_, clock_),
      conversion_(paths_.home, data_.Reminders(), data_.Shared(), data_.Calendar(), clock_,
                  dataSets_, dialogs_, fileDialogs_),
      // A shut-down or restart ends the program a few seconds after it was asked for, so that
      // the request reaches the login manager (it is sent from the bus's own thread, and a reply
      // may decide a second request) before the connection goes; a shut-down that does go ahead
      // ends the program sooner through its signal.
      countdownActor_(power_, settings_,
                      [this] {
                        QTimer::singleShot(kEndAfterPowerRequestMs, &controller_,
                                           &ControllerWindow::EndProgram);
                      }),
      countdownBackup_(countdownActor_),
      countdown_(ShutdownCountdown::Wiring{lock_, dialogs_, countdownActor_, countdownBackup_,
                                           initialPassword_}),
      automaticShutdown_(settings_, uptime_, &idleTime_, countdown_, power_),
      lastCheck_(paths_.dataDir + QStringLiteral("/last-check")),
      tick_(ReminderTick::Wiring{.store = data_.Reminders(),
                                 .popupReminders = popupReminders_,
                                 .popup = popup_,
                                 .rowIcons = reminderRows_,
                                 .countdown = countdown_,
                                 .power = power_,
                                 .sound = sound_,
                                 .shell = shell_,
                                 .clock = clock_,
                                 .notices = &notices_}),
      wakePlanner_(wakeAlarm_, data_.Reminders(), clock_),
      nudges_({.sleep = sleepWatch_,
               .clockChanges = clockChanges_,
               .runTick =
                   [this] {
                     controller_.ReminderTickNow();
                     static_cast<void>(wakePlanner_.Plan());
                   },
               .lastCheck = lastCheck_}),
      sync_({.settings = settings_,
             .secrets = secrets_,
             .dialogs = dialogs_,
             .workdays = data_.Workdays(),
             .clock = clock_,
             .reminderFile = paths_.reminderDb,
             .askPassword = &AskSyncPassword,
             .makeRemote = nullptr,
             .reload = [this] { ReloadAfterSync(); },
             .showSummary = [this](const QString &summary) { tray_.SetSyncSummary(summary); },
             .timing = {}}),
      busService_(ReminderBusWiring{
          .store = data_.Reminders(),
          .calendar = data_.Calendar(),
          .clock = clock_,
          .home = paths_.home,
          .showMainWindow = [this] { controller_.ShowMainWindow(MainWindowState::Normal); },
          .openTodayWindow = [this] { todayWindow_.Open(); },
          .sync = [this](auto done) { sync_.SyncAndReport(std::move(done)); }}),
      // Leaving every loop first, then destroying the controller, keeps a handler that opened a
      // modal box from returning into a window that is already gone.
      controller_({.settings = settings_,
                   .lock = lock_,
                   .dialogs = dialogs_,
                   .pages = *this,
                   .home = paths_.home,
                   .initialPassword = initialPassword_,
                   .workingSet = &workingSet_,
                   .termination = &termination_,
                   .instance = &instance_,
                   .trace = trace_,
                   .leaveEventLoop = [] { QCoreApplication::exit(0); }}) {
  LoadSkin();
  automaticShutdown_.LoadSettings();
  ConnectTray();
  ConnectWindows();
}

Program::~Program() {
  // The seconds evaluated since the last write are not looked at again by the next start.
  lastCheck_.Flush();
}

void Program::LoadSkin() {
  CheckInstall(settings_, paths_);
  if (const QString problem = skins_.LoadFile(ChooseSkinFile(settings_, paths_));
      !problem.isEmpty()) {
    problems_ << problem;
  }
  skins_.SkinWindowsAsTheyShow();
  dialogs_.SetChromePainter(skins_.Chrome());
  // Skinned before it first opens: skinning it as it shows would change its size after its
  // place on the screen was chosen, and a menu opened at the screen's corner would run off it.
  skins_.ApplyTo(tray_.Menu());
}

// The menu commands that act on the controller's windows, the today window and the clock.
void Program::ConnectTray() {
  ControllerWindow *controller = &controller_;
  QObject::connect(&tray_, &TrayIcon::MainWindowRequested, controller,
                   [controller] { controller->ShowMainWindow(MainWindowState::Normal); });
  // Acts on the main window, making it first when there is none; one made for it shows normally,
  // a hidden one is brought back, not minimised, as it was brought up to be used.
  const auto onMainWindow = [controller](void (*act)(MainWindow &)) {
    if (controller->Main() == nullptr) {
      controller->ShowMainWindow(MainWindowState::Normal);
      act(*controller->Main());
      return;
    }
    act(*controller->Main());
    if (controller->Main()->isHidden()) controller->ShowMainWindow(MainWindowState::Restored);
  };
  QObject::connect(&tray_, &TrayIcon::CalendarRequested, controller, [onMainWindow] {
    onMainWindow([](MainWindow &window) { window.OpenCalendar(); });
  });
  QObject::connect(&tray_, &TrayIcon::AddReminderRequested, controller, [onMainWindow] {
    onMainWindow([](MainWindow &window) { window.Commands().Add(); });
  });
  QObject::connect(&tray_, &TrayIcon::QuickAddRequested, controller, [onMainWindow] {
    onMainWindow([](MainWindow &window) {
      window.Commands().View();
      auto *list = qobject_cast<ReminderListPage *>(window.Frame(QStringLiteral("提醒框")));
      if (list != nullptr) list->FocusQuickAdd();
    });
  });
  QObject::connect(&tray_, &TrayIcon::HelpRequested, controller, &ControllerWindow::ToggleHelp);
  QObject::connect(&tray_, &TrayIcon::AboutRequested, controller, &ControllerWindow::ShowAbout);
  QObject::connect(&tray_, &TrayIcon::LogoutRequested, controller, &ControllerWindow::Logout);
  QObject::connect(&tray_, &TrayIcon::ExitRequested, controller, &ControllerWindow::MenuExit);
  QObject::connect(&tray_, &TrayIcon::TodayWindowRequested, &todayWindow_,
                   &TodayWindowHost::Toggle);
  // The clock and the tick of its menu item follow each other.
  QObject::connect(&tray_, &TrayIcon::ClockShownChanged, &desktopClock_, [this](bool shown) {
    if (shown != desktopClock_.IsOpen()) desktopClock_.Toggle();
  });
  QObject::connect(&desktopClock_, &DesktopClockHost::ShownChanged, &tray_, [this](bool shown) {
    if (shown != tray_.ClockTicked()) tray_.ToggleClock();
  });
  QObject::connect(&tray_, &TrayIcon::ClosePopupRequested, &tray_, [this] { popup_.Close(); });
}

// The controller's timers drive the automatic shutdown and the reminder tick; a change made over
// the bus reaches the reminder list and the today window.
void Program::ConnectWindows() {
  QObject::connect(&controller_, &ControllerWindow::AutomaticShutdownDue, &controller_,
                   [this] { automaticShutdown_.MonitorTick(); });
  QObject::connect(&controller_, &ControllerWindow::ReminderTickDue, &controller_,
                   [this] { RunTick(); });
  QObject::connect(&busService_, &ReminderBusService::RemindersChanged, &todayWindow_, [this] {
    // Until a main window shows them the rows stay empty: its list page fills them when made.
    if (controller_.Main() != nullptr) reminderRows_.FillFrom(data_.Reminders());
    todayWindow_.Refresh();
    wakePlanner_.PlanSoon();
  });
  QObject::connect(&dataSets_, &ProgramDataSets::RemindersReloaded, &controller_, [this] {
    wakePlanner_.PlanSoon();
    // A restore or a conversion goes to the server too (the sync merges what the file lost).
    if (!reloadingAfterSync_) sync_.LocalChange();
  });
  QObject::connect(&busService_, &ReminderBusService::RemindersChanged, &sync_,
                   &ProgramSync::LocalChange);
}

// The sync wrote the reminder file from its own connection: the program loads it again as after
// a restore, with the tick stopped, and the list, the today window and the wake alarm follow.
void Program::ReloadAfterSync() {
  reloadingAfterSync_ = true;
  dataSets_.ChangeReminders([] {});
  reloadingAfterSync_ = false;
  todayWindow_.Refresh();
  Trace(QStringLiteral("sync-reloaded %1").arg(data_.Reminders().Count()));
}

// A delivery moves the delivered reminders on; a snooze or a cancelled repeat in the popup is
// caught by the plan once a minute.
void Program::RunTick() {
  const bool delivered = tick_.Run();
  lastCheck_.Note(tick_.LastEvaluated());
  if (delivered || tick_.LastEvaluated() / 60 != plannedMinute_) {
    plannedMinute_ = tick_.LastEvaluated() / 60;
    wakePlanner_.PlanSoon();
  }
}

void Program::Start(bool autostart) {
  if (!autostart) controller_.ShowSplash();
  // The digest only goes into templates of missing files; computing it costs the crypto
  // library's start-up, which an ordinary start does without.
  const bool anyMissing = !QFileInfo::exists(paths_.reminderDb) ||
                          !QFileInfo::exists(paths_.addressBookDb) ||
                          !QFileInfo::exists(paths_.notebookDb);
  problems_ << data_.Open(paths_, anyMissing ? PasswordDigest(initialPassword_) : QString());
  Trace(QStringLiteral("reminders-loaded %1").arg(data_.Reminders().Count()));
  QObject::connect(data_.HolidayWatch(), &HolidayFileWatch::Reloaded, &controller_, [this] {
    data_.Reminders().DayRulesChanged();
    todayWindow_.Refresh();
    Trace(QStringLiteral("holidays-reloaded"));
  });
  // Without a bus, or with the name held by a copy for another home, the program runs on
  // without it.
  if (!controller_.Ending()) {
    QString busProblem;
    const bool onBus = busService_.Register(QDBusConnection::sessionBus(), &busProblem);
    Trace(onBus ? QStringLiteral("bus-registered") : QStringLiteral("bus ") + busProblem);
    // The settings as start-up reads them: the flags (writing the defaults of a first start)
    // and the autostart entry brought up to date when the program moved.
    flags_.ReadAtStart();
    autostart_.RefreshEntry();
    if (const std::optional<qint64> last = lastCheck_.Read()) tick_.ResumeAfter(*last);
    controller_.StartTimers();
    nudges_.Watch();
    static_cast<void>(wakePlanner_.Plan());
    icon_.SetUpAtStart();
    desktopClock_.OpenIfRemembered();
    if (flags_.Flag(settingkeys::kShowTodayAtStart)) todayWindow_.Open();
    sync_.Start();
    // A start by autostart shows no window; without a notification area nothing would.
    if (autostart && !TrayIcon::AreaAvailable()) {
      controller_.ShowMainWindow(MainWindowState::Normal);
    }
  }
  workingSet_.Trim();
  Trace(QStringLiteral("started"));
  ShowProblemsLater();
}

// The start-up messages wait for a click from the message loop, with the reminders' tick and the
// bus service already running: after a start at log-in nothing may wait for the user.
void Program::ShowProblemsLater() {
  QTimer::singleShot(0, &controller_, [this] {
    for (const QString &message : std::as_const(problems_)) {
      if (controller_.Ending()) break;
      Trace(QStringLiteral("notice ") + message);
      dialogs_.ShowNotice(message);
    }
    if (!controller_.Ending()) workdayNotice_.Start();
  });
}

ReminderListAccess &Program::InstallPages(MainWindow &window) {
  return quellora::InstallPages(*this, window);
}

void Program::WithTickStopped(const std::function<void()> &change) {
  controller_.WithReminderTickStopped(change);
}

void Program::Trace(const QString &event) const {
  if (trace_) trace_(event);
}

}  // namespace quellora
