#include "app/Application.h"

#include "app/ControllerWindow.h"
#include "app/DisplayPlatform.h"
#include "app/InstallRecord.h"
#include "app/ProgramData.h"
#include "app/ProgramDataSets.h"
#include "app/StartupOptions.h"
#include "app/StartupSteps.h"
#include "app/ToolkitTranslations.h"
#include "calendar/CalendarPage.h"
#include "calendar/DesktopClock.h"
#include "calendar/TodayWindow.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "contacts/AddressBookPage.h"
#include "db/DatabaseFiles.h"
#include "dbus/ReminderBusService.h"
#include "dialogs/ContentViewerWindow.h"
#include "dialogs/QtFileDialogs.h"
#include "dialogs/WidgetDialogService.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/BackupRestorePanel.h"
#include "maintenance/ConversionPage.h"
#include "notebook/NotebookPage.h"
#include "platform/DesktopShellOpener.h"
#include "platform/LinuxSingleInstance.h"
#include "platform/LinuxWorkingSet.h"
#include "platform/LogindPowerControl.h"
#include "platform/MonitorPower.h"
#include "platform/PosixTerminationSignals.h"
#include "platform/SdlSoundPlayer.h"
#include "platform/SystemLoginBus.h"
#include "platform/Uptime.h"
#include "platform/X11HotKey.h"
#include "platform/X11IdleTime.h"
#include "platform/XdgAutostart.h"
#include "reminders/CountdownControl.h"
#include "reminders/ReminderTick.h"
#include "reminderui/ReminderEditorPage.h"
#include "reminderui/ReminderListAccess.h"
#include "reminderui/ReminderListPage.h"
#include "reminderui/ReminderPopup.h"
#include "reminderui/StarPainter.h"
#include "settings/IconSwitch.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsFlags.h"
#include "settings/SettingsStore.h"
#include "settingsui/SettingsPage.h"
#include "settingsui/TrayIcon.h"
#include "shutdown/AutoShutdownRows.h"
#include "shutdown/AutomaticShutdown.h"
#include "shutdown/BackupCountdown.h"
#include "shutdown/ShutdownCountdownWindow.h"
#include "skin/SkinPage.h"
#include "skin/SkinService.h"
#include "skin/SkinStore.h"
#include "widgets/GraphicButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <memory>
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

// The interface font, and the serif face the older forms ask for by its Windows name. Without
// naming the SC faces Qt picks the Japanese variant of the CJK fonts.
void SetUpFonts() {
  QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(12);
  QApplication::setFont(font);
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

// The menu commands that act on the controller's windows.
void ConnectTray(TrayIcon &tray, ControllerWindow *controller) {
  QObject::connect(&tray, &TrayIcon::MainWindowRequested, controller,
                   [controller] { controller->ShowMainWindow(MainWindowState::Normal); });
  QObject::connect(&tray, &TrayIcon::CalendarRequested, controller, [controller] {
    if (controller->Main() == nullptr) {
      controller->ShowMainWindow(MainWindowState::Normal);
      controller->Main()->OpenCalendar();
      return;
    }
    controller->Main()->OpenCalendar();
    if (controller->Main()->isHidden()) controller->ShowMainWindow(MainWindowState::Restored);
  });
  QObject::connect(&tray, &TrayIcon::AddReminderRequested, controller, [controller] {
    if (controller->Main() == nullptr) {
      controller->ShowMainWindow(MainWindowState::Normal);
      controller->Main()->Commands().Add();
      return;
    }
    controller->Main()->Commands().Add();
    // Brought up to be used, so not minimised.
    if (controller->Main()->isHidden()) controller->ShowMainWindow(MainWindowState::Restored);
  });
  QObject::connect(&tray, &TrayIcon::HelpRequested, controller, &ControllerWindow::ToggleHelp);
  QObject::connect(&tray, &TrayIcon::AboutRequested, controller, &ControllerWindow::ShowAbout);
  QObject::connect(&tray, &TrayIcon::LogoutRequested, controller, &ControllerWindow::Logout);
  QObject::connect(&tray, &TrayIcon::ExitRequested, controller, &ControllerWindow::MenuExit);
}

// The settings as start-up reads them: the flags (writing the defaults of a first start) and
// the autostart entry brought up to date when the program moved.
void ApplySettingsAtStart(SettingsFlags &flags, Autostart &autostart) {
  flags.ReadAtStart();
  autostart.RefreshEntry();
}

}  // namespace

int RunApplication(int argc, char *argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const StartupOptions options = ParseStartupOptions(arguments);
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "quellora: %s\n", qPrintable(options.error));
    return 2;
  }
  const HomePaths paths = PathsOf(ResolveHome(options.homeOption));
  // Nothing but a second copy ends the program: every other problem is shown once the windows
  // can show it, and the program runs on with what it can read.
  QStringList problems;
  QString error;
  if (!EnsureHomeFolders(paths, &error)) {
    problems << QStringLiteral("无法建立文件夹：%1").arg(error);
  }
  SettingsStore settings(paths.configFile);
  // The lock files are the program's own business; a clean exit leaves none in the home.
  const struct LockFileRemoval {
    SettingsStore &settings;
    ~LockFileRemoval() { settings.RemoveLockFile(); }
  } lockFileRemoval{settings};

  // One copy per home. A second copy signals the first and goes; the first sees it within a
  // second and brings up its main window.
  LinuxSingleInstance instance;
  if (!ClaimHome(instance, settings, paths.home, problems)) {
    for (const QString &problem : problems) {
      std::fprintf(stderr, "quellora: %s\n", qPrintable(problem));
    }
    return 0;
  }
  // What a copy killed in mid-write left; no other copy can be writing now.
  RemoveLeftoverTempFiles(paths);
  RemoveBackupLeftovers(paths);
  if (const QString message = RepairDamagedSettings(settings); !message.isEmpty()) {
    problems << message;
  }

  // Asked for through the environment, which is the one way before the application exists;
  // taken back at once, so that programs started by reminders choose their own.
  const QString platform = ChooseDisplayPlatform(CurrentDisplayEnvironment());
  if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform.toLatin1());
  QApplication app(argc, argv);
  if (!platform.isEmpty()) qunsetenv("QT_QPA_PLATFORM");
  QApplication::setQuitOnLastWindowClosed(false);
  // Lets a Wayland compositor match the windows to the installed launcher and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quellora.Quellora"));
  InstallToolkitTranslations(app);
  SetUpFonts();
  if (const QString message = ReadOnlyHomeMessage(paths); !message.isEmpty()) {
    problems.prepend(message);
  }

  const QString initialPassword = ReadText(settings, settingkeys::kInitialPassword);
  SystemClock clock;
  ProgramData data(clock);
  LinuxWorkingSet workingSet;
  PosixTerminationSignals termination;

  // Every window takes the skin as it first shows and again after each skin change.
  SkinService skins;
  CheckInstall(settings, paths);
  if (const QString problem = skins.LoadFile(ChooseSkinFile(settings, paths)); !problem.isEmpty()) {
    problems << problem;
  }
  skins.SkinWindowsAsTheyShow();

  WidgetDialogService dialogs;
  dialogs.SetChromePainter(skins.Chrome());

  SettingsFlags flags(settings);
  XdgAutostart autostart(QCoreApplication::applicationFilePath(), paths.home);
  SystemLoginBus loginBus;
  LogindPowerControl power(loginBus, &MonitorOffIfX11);
  SdlSoundPlayer sound;
  X11HotKey hotKey;
  TrayIcon tray({&settings, &power, &sound, &workingSet});
  IconSwitch icon(settings, hotKey, tray);
  // Skinned before it first opens: skinning it as it shows would change its size after its
  // place on the screen was chosen, and a menu opened at the screen's corner would run off it.
  skins.ApplyTo(tray.Menu());
  PasswordLock lock(data);
  ReminderListRelay reminderList;
  ContentViewers viewers(
      ContentReaderAccess{
          [&data](int id) { return data.Reminders().IsProtected(id); },
          [&data](int id) { return data.Reminders().ContentOf(id); },
          [&lock] { return lock.State().loggedIn; },
          [&lock](const QString &password) { return lock.CheckPassword(password); }},
      dialogs);
  QPointer<ControllerWindow> controller;

  // The services of fired reminders, made once; none of them opens anything before it is used.
  DesktopShellOpener shell;
  PopupReminders popupReminders;
  ReminderPopup::Services popupServices;
  popupServices.entries = &popupReminders;
  popupServices.store = &data.Reminders();
  popupServices.sound = &sound;
  popupServices.shell = &shell;
  popupServices.lock = &lock;
  popupServices.dialogs = &dialogs;
  popupServices.settings = &settings;
  popupServices.rowIcons = &reminderList;
  popupServices.clock = &clock;
  ReminderPopupHost popup(popupServices);
  reminderList.WatchPopup(&popup);

  ControllerWindow::Context context;
  context.settings = &settings;
  context.lock = &lock;
  context.dialogs = &dialogs;
  context.reminders = &reminderList;
  context.workingSet = &workingSet;
  context.termination = &termination;
  context.instance = &instance;
  context.home = paths.home;
  context.initialPassword = initialPassword;
  // The notebook and address-book pages work through the program-wide cursors of their files.
  NotebookStore notebookStore(data.Shared().notebookConnection, data.Shared().notebookRecordset,
                              clock);
  ContactStore contactStore(data.Shared().addressBookConnection, data.Shared().addressBookRecordset,
                            clock);
  // The today window, the calendar and the desktop clock; the tray menu and the list page reach
  // them through the two hosts.
  TodayWindowServices todayServices;
  todayServices.store = &data.Reminders();
  todayServices.clock = &clock;
  todayServices.settings = &settings;
  todayServices.dialogs = &dialogs;
  todayServices.trimWorkingSet = [&workingSet] { workingSet.Trim(); };
  todayServices.openReader = [&viewers](int id) { viewers.OpenContentReader(id); };
  todayServices.statusIcon = [](RowIcon star) { return QIcon(StarPicture(star)); };
  todayServices.trayIconArea = [&tray] { return tray.Geometry(); };
  todayServices.openCalendar = [&controller] {
    if (controller == nullptr) return;
    controller->ShowMainWindow(MainWindowState::Restored);
    if (MainWindow *main = controller->Main()) main->Commands().Calendar();
  };
  TodayWindowHost todayWindow(todayServices);
  DesktopClockServices clockServices;
  clockServices.clock = &clock;
  clockServices.settings = &settings;
  clockServices.pictures = [&skins] {
    return std::pair{skins.Painter().SkinPicture(QStringLiteral("时钟面板")).toImage(),
                     skins.Painter().SkinPicture(QStringLiteral("时钟数字")).toImage()};
  };
  clockServices.trayIconArea = [&tray] { return tray.Geometry(); };
  DesktopClockHost desktopClock(clockServices);
  CalendarPainter calendarPainter(data.Calendar(), clock);

  // Backup, restore and the conversion of old data reach the data sets through the controller,
  // which exists only once the context is handed over.
  QtFileDialogs fileDialogs;
  std::unique_ptr<ProgramDataSets> dataSets;
  std::unique_ptr<BackupRestore> backupRestore;
  std::unique_ptr<OldDataConversion> conversion;
  // The automatic shutdown acts through the countdown, which needs the controller.
  BootClockUptime uptime;
  X11IdleTime idleTime;
  std::unique_ptr<AutomaticShutdown> automaticShutdown;
  context.installPages = [&](MainWindow &window) {
    auto *editor = new ReminderEditorPage(data.Reminders(), data.Calendar(), clock, dialogs,
                                          settings, lock, &window);
    auto *listPage = new ReminderListPage(data.Reminders(), dialogs, editor, &window);
    window.InstallPage(listPage);
    window.InstallPage(editor);
    reminderList.Attach(listPage);
    listPage->SetPopupCheck([&popup] { return popup.IsOpen(); });
    QObject::connect(listPage, &QObject::destroyed,
                     [&reminderList] { reminderList.Attach(nullptr); });
    listPage->SetTickPause([&controller](const std::function<void()> &change) {
      if (controller != nullptr) {
        controller->WithReminderTickStopped(change);
      } else {
        change();
      }
    });
    QObject::connect(editor, &ReminderEditorPage::ShowPageRequested, &window,
                     &MainWindow::ShowPage);
    QObject::connect(listPage, &ReminderListPage::ModifyRequested, &window,
                     [&window] { window.Commands().Modify(); });
    QObject::connect(listPage, &ReminderListPage::ContentRequested, listPage,
                     [&viewers](int id) { viewers.OpenContentReader(id); });
    QObject::connect(editor, &ReminderEditorPage::ContentEditRequested, editor,
                     [&viewers, editor](const QString &text) {
                       viewers.OpenContentEditor(text,
                                                 [target = QPointer(editor)](const QString &t) {
                                                   if (target != nullptr)
                                                     target->TakeEditedContent(t);
                                                 });
                     });
    QObject::connect(listPage, &ReminderListPage::TodayLabelPressed, &todayWindow,
                     &TodayWindowHost::Toggle);
    QObject::connect(listPage, &ReminderListPage::RemindersChanged, &todayWindow,
                     &TodayWindowHost::Refresh);
    if (dataSets != nullptr) {
      QObject::connect(dataSets.get(), &ProgramDataSets::RemindersReloaded, listPage,
                       &ReminderListPage::FillList);
    }
    listPage->FillList();
    auto *calendarPage = new CalendarPage(
        calendarPainter,
        CalendarPage::Services{&data.Calendar(), &data.Reminders(), &clock, &todayWindow,
                               [&window, editor](int year, int month, int day) {
                                 window.Commands().Add();
                                 editor->ResetReminderEditor(true);
                                 editor->PresetDate(DateTime::FromParts(year, month, day, 0, 0, 0));
                               }},
        &window);
    window.InstallPage(calendarPage);
    QObject::connect(&window, &MainWindow::PageShown, calendarPage, [=](const QString &key) {
      if (key == pagekeys::kCalendar) calendarPage->Open();
    });
    QObject::connect(&window, &MainWindow::ClockButtonClicked, &desktopClock,
                     &DesktopClockHost::Toggle);
    auto *notebookPage = new NotebookPage(notebookStore, dialogs, clock, &window);
    auto *addressBookPage = new AddressBookPage(contactStore, dialogs, clock, &window);
    for (PageFrameWidget *page : {static_cast<PageFrameWidget *>(notebookPage),
                                  static_cast<PageFrameWidget *>(notebookPage->Editor()),
                                  static_cast<PageFrameWidget *>(addressBookPage),
                                  static_cast<PageFrameWidget *>(addressBookPage->Editor())}) {
      window.InstallPage(page);
    }
    QObject::connect(notebookPage, &NotebookPage::CaptionChanged, &window, &MainWindow::SetCaption);
    QObject::connect(addressBookPage, &AddressBookPage::CaptionChanged, &window,
                     &MainWindow::SetCaption);
    QObject::connect(&window, &MainWindow::PageShown, notebookPage, [=](const QString &key) {
      if (key == pagekeys::kNotebook) notebookPage->Open();
      if (key == pagekeys::kAddressBook) addressBookPage->Open();
    });
    SkinPage::Wiring wiring;
    wiring.settings = &settings;
    wiring.store = &skins.Store();
    wiring.painter = &skins.Painter();
    wiring.skinDir = paths.skinDir;
    wiring.reskinAll = [&skins] { skins.ReskinAll(); };
    wiring.showList = [&window] { window.ShowPage(pagekeys::kList); };
    wiring.notice = [&dialogs](const QString &message) { dialogs.ShowNotice(message); };
    window.InstallPage(new SkinPage(std::move(wiring), &window));

    auto *conversionPage = new ConversionPage(*conversion, dialogs, &window);
    window.InstallPage(conversionPage);
    QObject::connect(conversionPage, &ConversionPage::ListPageRequested, &window,
                     [&window] { window.ShowPage(pagekeys::kList); });
    // The row of backup buttons lies at the foot of the settings page.
    auto *settingsPage = new SettingsPage({&flags, &autostart, &icon, &skins.Painter()}, &window);
    window.InstallPage(settingsPage);
    auto *backupRow = new BackupRestorePanel(*backupRestore, settingsPage);
    settingsPage->PlaceBackupRow(backupRow);
    QObject::connect(&window, &MainWindow::PageShown, backupRow,
                     [backupRow] { backupRow->ForgetPendingRestore(); });
    settingsPage->PlaceShutdownRows(
        new AutoShutdownRows(*automaticShutdown, uptime, dialogs, settingsPage));
    QObject::connect(settingsPage, &SettingsPage::TodayOnTopChanged, &todayWindow,
                     &TodayWindowHost::SetOnTop);
    window.SetMinimiseHides([] { return TrayIcon::AreaAvailable(); });
  };
  const auto trace = TraceToFileFromEnvironment();
  context.trace = trace;
  // Leaving every loop first, then destroying the controller, keeps a handler that opened a modal
  // box from returning into a window that is already gone.
  context.leaveEventLoop = [] { QCoreApplication::exit(0); };
  controller = new ControllerWindow(std::move(context));
  dataSets = std::make_unique<ProgramDataSets>(data, paths, *controller);
  backupRestore = std::make_unique<BackupRestore>(*dataSets, dialogs, fileDialogs, clock);
  conversion =
      std::make_unique<OldDataConversion>(paths.home, data.Reminders(), data.Shared(),
                                          data.Calendar(), clock, *dataSets, dialogs, fileDialogs);
  QObject::connect(controller, &QObject::destroyed, &app, [] { QCoreApplication::exit(0); });
  ConnectTray(tray, controller);
  QObject::connect(&tray, &TrayIcon::TodayWindowRequested, &todayWindow, &TodayWindowHost::Toggle);
  // The clock and the tick of its menu item follow each other.
  QObject::connect(&tray, &TrayIcon::ClockShownChanged, &desktopClock, [&desktopClock](bool shown) {
    if (shown != desktopClock.IsOpen()) desktopClock.Toggle();
  });
  QObject::connect(&desktopClock, &DesktopClockHost::ShownChanged, &tray, [&tray](bool shown) {
    if (shown != tray.ClockTicked()) tray.ToggleClock();
  });

  // The shutdown countdown and the automatic actions. A shut-down or restart ends the program a
  // few seconds after it was asked for, so that the request reaches the login manager (it is
  // sent from the bus's own thread, and a reply may decide a second request) before the
  // connection goes; a shut-down that does go ahead ends the program sooner through its signal.
  CountdownActor countdownActor(power, settings, [controller] {
    if (controller != nullptr) {
      QTimer::singleShot(kEndAfterPowerRequestMs, controller, &ControllerWindow::EndProgram);
    }
  });
  // The backup count is the controller's 关机时钟.
  auto *countdownBackup = new BackupCountdown(countdownActor, controller);
  ShutdownCountdownControl countdown(ShutdownCountdown::Wiring{&lock, &dialogs, &countdownActor,
                                                               countdownBackup, initialPassword});
  automaticShutdown =
      std::make_unique<AutomaticShutdown>(settings, uptime, &idleTime, countdown, power);
  automaticShutdown->LoadSettings();
  QObject::connect(controller, &ControllerWindow::AutomaticShutdownDue, controller,
                   [&automaticShutdown] { automaticShutdown->MonitorTick(); });
  QObject::connect(&tray, &TrayIcon::ClosePopupRequested, &tray, [&popup] { popup.Close(); });

  ReminderTick::Wiring tickWiring;
  tickWiring.store = &data.Reminders();
  tickWiring.popupReminders = &popupReminders;
  tickWiring.popup = &popup;
  tickWiring.rowIcons = &reminderList;
  tickWiring.countdown = &countdown;
  tickWiring.power = &power;
  tickWiring.sound = &sound;
  tickWiring.shell = &shell;
  tickWiring.clock = &clock;
  ReminderTick tick(tickWiring);
  QObject::connect(controller, &ControllerWindow::ReminderTickDue, &app, [&tick] { tick.Run(); });

  if (!options.autostart) controller->ShowSplash();
  // The digest only goes into templates of missing files; computing it costs the crypto
  // library's start-up, which an ordinary start does without.
  const bool anyMissing = !QFileInfo::exists(paths.reminderDb) ||
                          !QFileInfo::exists(paths.addressBookDb) ||
                          !QFileInfo::exists(paths.notebookDb);
  problems << data.Open(paths, anyMissing ? PasswordDigest(initialPassword) : QString());
  if (trace) trace(QStringLiteral("reminders-loaded %1").arg(data.Reminders().Count()));
  // quellora-cli and the desktop's key bindings reach the program over the session bus. Without
  // a bus, or with the name held by a copy for another home, the program runs on without it.
  ReminderBusWiring busWiring;
  busWiring.store = &data.Reminders();
  busWiring.calendar = &data.Calendar();
  busWiring.home = paths.home;
  busWiring.showMainWindow = [&controller] {
    if (controller != nullptr) controller->ShowMainWindow(MainWindowState::Normal);
  };
  busWiring.openTodayWindow = [&todayWindow] { todayWindow.Open(); };
  ReminderBusService busService(std::move(busWiring));
  QObject::connect(&busService, &ReminderBusService::RemindersChanged, &todayWindow,
                   [&reminderList, &todayWindow] {
                     reminderList.ReloadRows();
                     todayWindow.Refresh();
                   });
  if (controller != nullptr && !controller->Ending()) {
    QString busProblem;
    const bool onBus = busService.Register(QDBusConnection::sessionBus(), &busProblem);
    if (trace)
      trace(onBus ? QStringLiteral("bus-registered") : QStringLiteral("bus ") + busProblem);
    ApplySettingsAtStart(flags, autostart);
    controller->StartTimers();
    icon.SetUpAtStart();
    desktopClock.OpenIfRemembered();
    if (flags.Flag(settingkeys::kShowTodayAtStart)) todayWindow.Open();
    // A start by autostart shows no window; without a notification area nothing would.
    if (options.autostart && !TrayIcon::AreaAvailable()) {
      controller->ShowMainWindow(MainWindowState::Normal);
    }
  }
  workingSet.Trim();
  if (trace) trace(QStringLiteral("started"));

  // The start-up messages wait for a click from the message loop, with the reminders' tick and
  // the bus service already running: after a start at log-in nothing may wait for the user.
  QTimer::singleShot(0, controller, [&] {
    for (const QString &message : std::as_const(problems)) {
      if (controller == nullptr || controller->Ending()) break;
      if (trace) trace(QStringLiteral("notice ") + message);
      dialogs.ShowNotice(message);
    }
  });
  // A signal during start-up has already ended the program.
  if (controller != nullptr && !controller->Ending()) QApplication::exec();
  delete controller.data();
  return 0;
}

}  // namespace quellora
