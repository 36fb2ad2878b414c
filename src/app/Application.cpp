#include "app/Application.h"

#include "app/ControllerWindow.h"
#include "app/InstallRecord.h"
#include "app/InstanceLock.h"
#include "app/ProgramData.h"
#include "app/ReminderListAccess.h"
#include "app/SeamLockDigestFiles.h"
#include "app/SignalBridge.h"
#include "app/StartupOptions.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "dialogs/WidgetDialogService.h"
#include "dialogs/WorkingSet.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "skin/SkinPage.h"
#include "skin/SkinService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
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
void CheckInstall(SettingsStore &settings, const HomePaths &paths, const StartupSeams &seams) {
  QSettings registry(QStringLiteral("Kelvane"), QStringLiteral("quelra"));
  if (!InstallIsCurrent(registry, settings)) {
    RecordInstall(registry, settings, QCoreApplication::applicationDirPath());
    if (seams.writeBuiltInSkins) seams.writeBuiltInSkins(paths);
  } else if (seams.writeBuiltInSkins && !QFileInfo::exists(PurpleSkinFile(paths))) {
    seams.writeBuiltInSkins(paths);
    settings.WriteSetting(QStringLiteral("pf"), QStringLiteral("pfys"), QStringLiteral("紫色"));
  }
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
  QString error;
  if (!EnsureHomeFolders(paths, &error)) {
    std::fprintf(stderr, "quellora: %s\n", qPrintable(error));
    return 1;
  }
  SettingsStore settings(paths.configFile);

  // One copy per home. A second copy leaves its signal for the first and goes; the first sees it
  // within a second and shows its main window.
  InstanceLock instance(QDir(paths.home).filePath(QStringLiteral(".quellora.lock")));
  if (!instance.Held()) {
    if (!instance.HeldByAnother()) {
      std::fprintf(stderr, "quellora: %s\n", qPrintable(instance.Error()));
      return 1;
    }
    settings.WriteSetting(QStringLiteral("cx"), QStringLiteral("yyx"), QStringLiteral("1"));
    return 0;
  }

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  SetUpFonts();

  const QString initialPassword = ReadText(settings, settingkeys::kInitialPassword);
  SystemClock clock;
  ProgramData data(clock);
  SeamLockDigestFiles digestFiles;
  data.WireLockDigests(digestFiles);

  StartupSeams seams;
  seams.openDatabases = [&] {
    // The digest only goes into templates of missing files; computing it costs the crypto
    // library's start-up, which an ordinary start does without.
    const bool anyMissing = !QFileInfo::exists(paths.reminderDb) ||
                            !QFileInfo::exists(paths.addressBookDb) ||
                            !QFileInfo::exists(paths.notebookDb);
    return data.Open(paths, anyMissing ? PasswordDigest(initialPassword) : QString());
  };
  // Every window takes the skin as it first shows; the main window also gets its skin page.
  SkinService skins;
  seams.writeBuiltInSkins = [](const HomePaths &home) { WriteBuiltInSkins(home.skinDir); };
  seams.loadSkin = [&skins](const QString &file) {
    // The splash is already up in the built-in skin.
    if (skins.LoadFile(file) != SkinLoadResult::Unreadable) skins.ReskinAll();
  };
  skins.SkinWindowsAsTheyShow([&](QWidget *window) {
    auto *main = qobject_cast<MainWindow *>(window);
    if (main == nullptr) return;
    SkinPage::Wiring wiring;
    wiring.settings = &settings;
    wiring.store = &skins.Store();
    wiring.painter = &skins.Painter();
    wiring.skinDir = paths.skinDir;
    wiring.reskinAll = [&skins] { skins.ReskinAll(); };
    wiring.showList = [main] { main->ShowPage(pagekeys::kList); };
    main->InstallPage(new SkinPage(std::move(wiring), main));
  });
  // The steps of the parts built separately (the reminder tick, settings, the
  // notification icon) are wired into `seams` here as those parts arrive.

  CheckInstall(settings, paths, seams);
  const QString skinFile = ChooseSkinFile(settings, paths);

  WidgetDialogService dialogs;
  dialogs.SetChromePainter(skins.Chrome());
  PasswordLock lock(digestFiles);
  EmptyReminderList reminderList;

  ControllerWindow::Context context;
  context.settings = &settings;
  context.lock = &lock;
  context.dialogs = &dialogs;
  context.reminders = &reminderList;
  context.home = paths.home;
  context.initialPassword = initialPassword;
  context.seams = seams;
  const auto trace = TraceToFileFromEnvironment();
  context.trace = trace;
  // Leaving every loop first, then destroying the controller, keeps a handler that opened a modal
  // box from returning into a window that is already gone.
  context.leaveEventLoop = [] { QCoreApplication::exit(0); };
  QPointer<ControllerWindow> controller = new ControllerWindow(std::move(context));
  QObject::connect(controller, &QObject::destroyed, &app, [] { QCoreApplication::exit(0); });
  SignalBridge signals_([&controller] {
    if (controller != nullptr) controller->EndProgram();
  });

  if (!options.autostart) controller->ShowSplash();
  if (seams.loadSkin) seams.loadSkin(skinFile);
  if (seams.openDatabases) {
    for (const QString &message : seams.openDatabases()) dialogs.ShowNotice(message);
  }
  if (seams.applySettings) seams.applySettings();
  if (controller != nullptr) controller->StartTimers();
  if (seams.setUpTrayAndHotKey) seams.setUpTrayAndHotKey();
  TrimWorkingSet();
  if (trace) trace(QStringLiteral("started"));

  // A signal during start-up (while a message box was up) has already ended the program.
  if (controller != nullptr && !controller->Ending()) QApplication::exec();
  delete controller.data();
  return 0;
}

}  // namespace quellora
