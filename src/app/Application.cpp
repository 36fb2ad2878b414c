#include "app/Application.h"

#include "app/DisplayPlatform.h"
#include "app/Program.h"
#include "app/StartupOptions.h"
#include "app/StartupSteps.h"
#include "app/ToolkitTranslations.h"
#include "common/Home.h"
#include "db/DatabaseFiles.h"
#include "maintenance/BackupRestore.h"
#include "platform/LinuxSingleInstance.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QFont>

#include <cstdio>
#include <utility>

namespace quellora {
namespace {

// The interface font, and the serif face the older forms ask for by its Windows name. Without
// naming the SC faces Qt picks the Japanese variant of the CJK fonts.
void SetUpFonts() {
  QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(12);
  QApplication::setFont(font);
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

  Program program(paths, settings, instance, std::move(problems));
  program.Start(options.autostart);
  // A signal during start-up has already ended the program.
  if (!program.Ending()) QApplication::exec();
  return 0;
}

}  // namespace quellora
