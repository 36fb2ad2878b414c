#include "MemoryLockDigestFiles.h"
#include "ProgramLaunch.h"
#include "RecordingPowerControl.h"
#include "TestEnvironment.h"
#include "app/ProgramData.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "dialogs/WidgetDialogService.h"
#include "lock/PasswordLock.h"
#include "settings/SettingsStore.h"
#include "shutdown/BackupCountdown.h"
#include "shutdown/CountdownActions.h"
#include "shutdown/ShutdownCountdownWindow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <functional>

#include <unistd.h>
#include <xcb/xcb.h>

// Run on an X server with a window manager (openbox) and a compositor, and again on a bare
// server where only the stacking order decides what the user sees.
namespace quellora {
namespace {

const QString kBinary = test::ProgramPath();

// A connection of the test's own to the X server, to see the windows as the server stacks them.
class ScreenReader {
 public:
  ScreenReader() : conn_(xcb_connect(nullptr, nullptr)) {}
  ~ScreenReader() { xcb_disconnect(conn_); }
  ScreenReader(const ScreenReader &) = delete;
  ScreenReader &operator=(const ScreenReader &) = delete;

  bool Connected() const { return xcb_connection_has_error(conn_) == 0; }

  // The place of `window` among the root's children, bottom first (a window manager's frame
  // stands for the window it holds); -1 when it is not there.
  int StackPlace(xcb_window_t window) {
    const xcb_window_t root = Root();
    xcb_window_t top = window;
    for (int depth = 0; depth < 16; ++depth) {
      xcb_query_tree_reply_t *tree =
          xcb_query_tree_reply(conn_, xcb_query_tree(conn_, top), nullptr);
      if (tree == nullptr) return -1;
      const xcb_window_t parent = tree->parent;
      std::free(tree);
      if (parent == root) break;
      top = parent;
    }
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root), nullptr);
    if (tree == nullptr) return -1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    int place = -1;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      if (children[i] == top) place = i;
    }
    std::free(tree);
    return place;
  }

  bool Viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, window), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
  }

 private:
  xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root; }

  xcb_connection_t *conn_;
};

QString Xdotool(const QStringList &arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  xdotool.waitForFinished(10000);
  return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

using test::WaitFor;

bool WindowManagerRuns() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
  xprop.waitForFinished(10000);
  return xprop.readAllStandardOutput().contains("window id");
}

bool CanTest() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") && ScreenReader().Connected() &&
         !Xdotool({QStringLiteral("version")}).isEmpty();
}

// A wrong password in the shutdown countdown, which is kept on top: "密码错误！" must stand above
// it and take the keys, so that the user closes it, types the right password and cancels, all
// from the keyboard, before the count ends.
TEST(WindowsOnScreenTest, CountdownsWrongPasswordNoticeStandsOnTopAndTheCountdownIsCancelled) {
  if (!CanTest()) GTEST_SKIP() << "needs an X server and xdotool";
  SettingsStore settings(QDir(test::FreshFolder()).filePath(QStringLiteral("config.ini")));
  MemoryLockDigestFiles digests(PasswordDigest(QStringLiteral("907381")));
  PasswordLock lock(digests);
  test::RecordingPowerControl power;
  int programEnds = 0;
  CountdownActor actor(power, settings, [&programEnds] { ++programEnds; });
  BackupCountdown backup(actor);
  WidgetDialogService dialogs;
  ShutdownCountdownControl countdown(
      ShutdownCountdown::Wiring{lock, dialogs, actor, backup, QStringLiteral("907381")});
  countdown.Start(ReminderTask::Shutdown, 60, false);
  ShutdownCountdown *window = countdown.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));

  // Looked at from inside the box's own loop: where the server stacks it, and whether a real
  // Enter from the keyboard reaches it.
  ScreenReader screen;
  bool boxSeen = false;
  int boxPlace = -1;
  int countdownPlace = -1;
  bool closedByEnter = false;
  QTimer watcher;
  QDeadlineTimer boxDeadline(15000);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget *box = QApplication::activeModalWidget();
    if (box == nullptr || !box->isVisible()) {
      if (boxDeadline.hasExpired()) watcher.stop();
      return;
    }
    watcher.stop();
    boxSeen = true;
    QTest::qWait(700);  // let the window manager and the server settle the stacking
    boxPlace = screen.StackPlace(box->winId());
    countdownPlace = screen.StackPlace(window->winId());
    QPointer<QWidget> guard(box);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    closedByEnter = WaitFor([&guard] { return guard == nullptr || !guard->isVisible(); }, 5000);
    if (!closedByEnter && guard != nullptr) guard->close();  // never leave the test hanging
  });
  watcher.start(50);
  Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
           QStringLiteral("wrong")});
  Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  ASSERT_TRUE(WaitFor([&] { return !watcher.isActive(); }, 20000));
  ASSERT_TRUE(boxSeen) << "no message for the wrong password";
  EXPECT_GE(countdownPlace, 0);
  EXPECT_GT(boxPlace, countdownPlace) << "the message lies under the countdown";
  EXPECT_TRUE(closedByEnter) << "the message did not take the keyboard";

  ASSERT_TRUE(countdown.IsOpen());
  ASSERT_TRUE(WaitFor([window] { return QApplication::activeWindow() == window; }, 5000));
  Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
           QStringLiteral("907381")});
  Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  EXPECT_TRUE(WaitFor([&countdown] { return !countdown.IsOpen(); }, 10000))
      << "the right password did not cancel the countdown";
  EXPECT_FALSE(backup.IsRunning());
  EXPECT_TRUE(power.Entries().isEmpty());
  EXPECT_EQ(programEnds, 0);
}

// On a read-only home a second start cannot leave [cx] yyx; it still brings back the first
// copy's main window that the user minimised (no notification area here, so minimising leaves
// it to the window manager).
TEST(WindowsOnScreenTest, SecondStartOnAReadOnlyHomeBringsBackTheMinimisedMainWindow) {
  if (!CanTest()) GTEST_SKIP() << "needs an X server and xdotool";
  if (!WindowManagerRuns()) GTEST_SKIP() << "minimising needs a window manager";
  const HomePaths paths = PathsOf(test::FreshFolder(QStringLiteral("second-start")));
  QString error;
  ASSERT_TRUE(EnsureHomeFolders(paths, &error));
  {
    ManualClock clock;
    ProgramData data(clock);
    ASSERT_TRUE(data.Open(paths, PasswordDigest(QStringLiteral("907381"))).isEmpty());
  }
  const QString work = test::FreshFolder(QStringLiteral("second-start-work"));
  const QString trace = QDir(work).filePath(QStringLiteral("trace.txt"));
  const QString go = QDir(work).filePath(QStringLiteral("go"));
  const QString result = QDir(work).filePath(QStringLiteral("second"));
  const QString firstPid = QDir(work).filePath(QStringLiteral("first.pid"));

  // Both copies run on the same read-only view of the home: as root a read-only bind mount in a
  // mount namespace of their own (root writes through permissions), otherwise permissions.
  const bool root = ::geteuid() == 0;
  const QString script = QStringLiteral(
                             "home=$1; program=$2; go=$3; result=$4; pid=$5; %1"
                             "\"$program\" --home \"$home\" & echo $! > \"$pid\"; "
                             "while [ ! -e \"$go\" ]; do sleep 0.1; done; "
                             "\"$program\" --home \"$home\"; echo $? > \"$result\"; wait")
                             .arg(root ? QStringLiteral("mount --bind \"$home\" \"$home\" && "
                                                        "mount -o remount,bind,ro \"$home\" || "
                                                        "exit 3; ")
                                       : QString());
  QStringList command = {QStringLiteral("sh"),
                         QStringLiteral("-c"),
                         script,
                         QStringLiteral("sh"),
                         paths.home,
                         kBinary,
                         go,
                         result,
                         firstPid};
  if (root) {
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")});
    if (!probe.waitForFinished() || probe.exitCode() != 0) GTEST_SKIP() << "no mount namespace";
    command.prepend(QStringLiteral("-m"));
    command.prepend(QStringLiteral("unshare"));
  } else {
    QFile::setPermissions(paths.home, QFile::ReadOwner | QFile::ExeOwner);
  }
  QProcess shell;
  shell.setProcessEnvironment(test::ProgramEnvironment(trace, QStringLiteral("xcb")));
  shell.setProcessChannelMode(QProcess::ForwardedChannels);
  shell.start(command.takeFirst(), command);
  ASSERT_TRUE(shell.waitForStarted());
  const auto end = qScopeGuard([&] {
    const pid_t pid = test::FileText(firstPid).trimmed().toInt();
    if (pid > 0) ::kill(pid, SIGTERM);
    // A second copy started now would find the home free and stay.
    if (test::FileText(result).isEmpty()) shell.kill();
    shell.waitForFinished(15000);
    QFile::setPermissions(paths.home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  });

  ASSERT_TRUE(WaitFor([&] { return test::FileText(trace).contains(u"main-window-shown"); }, 30000))
      << test::FileText(trace).toStdString();
  EXPECT_TRUE(test::FileText(trace).contains(u"notice 无法写入")) << "the home is not read-only";
  ScreenReader screen;
  xcb_window_t main = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        main = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), QStringLiteral("^Quellora$")})
                   .section(u'\n', 0, 0)
                   .toUInt();
        return main != 0;
      },
      10000));
  Xdotool({QStringLiteral("windowminimize"), QString::number(main)});
  ASSERT_TRUE(WaitFor([&] { return !screen.Viewable(main); }, 10000)) << "not minimised";

  QFile(go).open(QIODevice::WriteOnly);
  ASSERT_TRUE(WaitFor([&] { return !test::FileText(result).isEmpty(); }, 20000));
  EXPECT_EQ(test::FileText(result).trimmed(), QStringLiteral("0")) << "the second copy failed";
  EXPECT_TRUE(WaitFor([&] { return screen.Viewable(main); }, 5000))
      << "the minimised main window did not come back";
}

}  // namespace
}  // namespace quellora
