#include "app/Application.h"

#include "app/ControllerWindow.h"
#include "app/InstallRecord.h"
#include "app/ProgramData.h"
#include "app/ReminderListAccess.h"
#include "app/StartupOptions.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "dialogs/WidgetDialogService.h"
#include "platform/LinuxSingleInstance.h"
#include "platform/LinuxWorkingSet.h"
#include "platform/PosixTerminationSignals.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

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

// A first start (or a new version) records itself.
void CheckInstall(SettingsStore &settings) {
  QSettings registry(QStringLiteral("Kelvane"), QStringLiteral("quelra"));
  if (!InstallIsCurrent(registry, settings)) {
    RecordInstall(registry, settings, QCoreApplication::applicationDirPath());
  }
}

// A home the program cannot write to: the program still runs on what it can read, but the
// user must know that nothing they change will be kept.
QString ReadOnlyHomeMessage(const HomePaths &paths) {
  QStringList unwritable;
  for (const QString &path : {paths.home, paths.configFile, paths.dataDir, paths.reminderDb,
                              paths.addressBookDb, paths.notebookDb}) {
    const QFileInfo info(path);
    // A missing file is made in its folder, which is checked on its own.
    if (info.exists() && !info.isWritable()) unwritable << QDir::toNativeSeparators(path);
  }
  if (unwritable.isEmpty()) return QString();
  // The box is small: the first place names the problem well enough (a read-only home makes
  // everything in it read-only).
  return QStringLiteral("无法写入%1%2，设置和数据的修改将不能保存！")
      .arg(unwritable.first(), unwritable.size() > 1 ? QStringLiteral("等") : QString());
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
  if (!EnsureHomeFolders(paths, &error)) problems << error;
  SettingsStore settings(paths.configFile);

  // One copy per home. A second copy leaves its signal for the first and goes; the first sees it
  // within a second and shows its main window.
  LinuxSingleInstance instance;
  const InstanceClaim claim = instance.Claim(paths.home);
  if (claim == InstanceClaim::HeldByAnother) {
    WriteFlag(settings, settingkeys::kSecondCopySignal, true);
    return 0;
  }
  if (claim == InstanceClaim::Unavailable) {
    problems << QStringLiteral("无法确认只有一个Quellora在运行：%1").arg(instance.Error());
  }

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

  CheckInstall(settings);

  WidgetDialogService dialogs;
  PasswordLock lock(data);
  EmptyReminderList reminderList;

  ControllerWindow::Context context;
  context.settings = &settings;
  context.lock = &lock;
  context.dialogs = &dialogs;
  context.reminders = &reminderList;
  context.workingSet = &workingSet;
  context.home = paths.home;
  context.initialPassword = initialPassword;
  const auto trace = TraceToFileFromEnvironment();
  context.trace = trace;
  // Leaving every loop first, then destroying the controller, keeps a handler that opened a modal
  // box from returning into a window that is already gone.
  context.leaveEventLoop = [] { QCoreApplication::exit(0); };
  QPointer<ControllerWindow> controller = new ControllerWindow(std::move(context));
  QObject::connect(controller, &QObject::destroyed, &app, [] { QCoreApplication::exit(0); });
  termination.OnTermination([&controller] {
    if (controller != nullptr) controller->EndProgram();
  });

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
