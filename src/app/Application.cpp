#include "app/Application.h"

#include "app/ControllerWindow.h"
#include "app/InstallRecord.h"
#include "app/ProgramData.h"
#include "app/ReminderListAccess.h"
#include "app/StartupOptions.h"
#include "app/StartupSteps.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "contacts/AddressBookPage.h"
#include "db/DatabaseFiles.h"
#include "dialogs/WidgetDialogService.h"
#include "notebook/NotebookPage.h"
#include "platform/DesktopShellOpener.h"
#include "platform/LinuxSingleInstance.h"
#include "platform/LinuxWorkingSet.h"
#include "platform/LogindPowerControl.h"
#include "platform/MonitorPower.h"
#include "platform/PosixTerminationSignals.h"
#include "platform/SdlSoundPlayer.h"
#include "platform/SystemLoginBus.h"
#include "reminders/ReminderPopup.h"
#include "reminders/ReminderTick.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "shutdown/CountdownControl.h"
#include "skin/SkinPage.h"
#include "skin/SkinService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPointer>
#include <QSettings>

#include <cstdio>

namespace quellora {
namespace {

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
// file brings all three back, and the choice back to the one surely there.
void CheckInstall(SettingsStore &settings, const HomePaths &paths) {
  QSettings registry(QStringLiteral("Kelvane"), QStringLiteral("quelra"));
  if (!InstallIsCurrent(registry, settings)) {
    RecordInstall(registry, settings, QCoreApplication::applicationDirPath());
    WriteBuiltInSkins(paths.skinDir);
  } else if (!QFileInfo::exists(PurpleSkinFile(paths))) {
    WriteBuiltInSkins(paths.skinDir);
    WriteText(settings, settingkeys::kSkinName, QStringLiteral("紫色"));
  }
}

// Stands in for the shutdown countdown window until it is built: no countdown ever opens, so
// shut-down, log-off, restart and lock reminders do nothing.
class NullCountdownControl final : public CountdownControl {
 public:
  bool IsOpen() const override { return false; }
  ReminderTask Action() const override { return ReminderTask::Remind; }
  void Start(ReminderTask, int, bool) override {}
  void Restart(ReminderTask, int, bool) override {}
};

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

  // One copy per home. A second copy leaves its signal for the first and goes; the first sees it
  // within a second and shows its main window.
  LinuxSingleInstance instance;
  if (!ClaimHome(instance, settings, paths.home, problems)) return 0;
  // What a copy killed in mid-write left; no other copy can be writing now.
  RemoveLeftoverTempFiles(paths);

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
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
  skins.LoadFile(ChooseSkinFile(settings, paths));
  skins.SkinWindowsAsTheyShow();

  WidgetDialogService dialogs;
  dialogs.SetChromePainter(skins.Chrome());
  PasswordLock lock(data);

  // The services of fired reminders, made once; none of them opens anything before it is used.
  SdlSoundPlayer sound;
  DesktopShellOpener shell;
  SystemLoginBus loginBus;
  LogindPowerControl power(loginBus, &MonitorOffIfX11);
  NullCountdownControl countdown;
  PopupReminders popupReminders;
  EmptyReminderList reminderList;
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

  ControllerWindow::Context context;
  context.settings = &settings;
  context.lock = &lock;
  context.dialogs = &dialogs;
  context.reminders = &reminderList;
  context.workingSet = &workingSet;
  context.termination = &termination;
  context.home = paths.home;
  context.initialPassword = initialPassword;
  // The notebook and address-book pages work through the program-wide cursors of their files.
  NotebookStore notebookStore(data.Shared().notebookConnection, data.Shared().notebookRecordset,
                              clock);
  ContactStore contactStore(data.Shared().addressBookConnection, data.Shared().addressBookRecordset,
                            clock);
  context.installPages = [&](MainWindow &window) {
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
    window.InstallPage(new SkinPage(std::move(wiring), &window));
  };
  const auto trace = TraceToFileFromEnvironment();
  context.trace = trace;
  // Leaving every loop first, then destroying the controller, keeps a handler that opened a modal
  // box from returning into a window that is already gone.
  context.leaveEventLoop = [] { QCoreApplication::exit(0); };
  QPointer<ControllerWindow> controller = new ControllerWindow(std::move(context));
  QObject::connect(controller, &QObject::destroyed, &app, [] { QCoreApplication::exit(0); });
  QObject::connect(controller, &ControllerWindow::ReminderTickDue, &app, [&tick] { tick.Run(); });

  if (!options.autostart) controller->ShowSplash();
  // The digest only goes into templates of missing files; computing it costs the crypto
  // library's start-up, which an ordinary start does without.
  const bool anyMissing = !QFileInfo::exists(paths.reminderDb) ||
                          !QFileInfo::exists(paths.addressBookDb) ||
                          !QFileInfo::exists(paths.notebookDb);
  problems << data.Open(paths, anyMissing ? PasswordDigest(initialPassword) : QString());
  if (trace) trace(QStringLiteral("reminders-loaded %1").arg(data.Reminders().Records().size()));
  for (const QString &message : problems) {
    if (controller == nullptr || controller->Ending()) break;
    if (trace) trace(QStringLiteral("notice ") + message);
    dialogs.ShowNotice(message);
  }
  if (controller != nullptr) controller->StartTimers();
  workingSet.Trim();
  if (trace) trace(QStringLiteral("started"));

  // A signal during start-up (while a message box was up) has already ended the program.
  if (controller != nullptr && !controller->Ending()) QApplication::exec();
  delete controller.data();
  return 0;
}

}  // namespace quellora
