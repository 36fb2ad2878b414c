#include "Controls.h"
#include "MemoryLockDigestFiles.h"
#include "RecordingDialogService.h"
#include "RecordingPlatform.h"
#include "ShellFixture.h"
#include "TestEnvironment.h"
#include "app/ControllerWindow.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "settings/SettingsStore.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

namespace quellora {
namespace {

using test::FindControl;

class ControllerWindowTest : public ::testing::Test {
 protected:
  // A fresh folder per test keeps settings written by one test, such as cx/yyx, out of the next.
  HomePaths paths = PathsOf(test::FreshFolder(QStringLiteral("home")));
  SettingsStore settings{paths.configFile};
  // The lock's files hold the digest of the same password that SetUp passes as initialPassword.
  MemoryLockDigestFiles files{PasswordDigest(QStringLiteral("907381"))};
  PasswordLock lock{files};
  RecordingDialogService dialogs;
  test::ScriptedReminderList list;
  test::ListOnlyPages pages{list};
  test::RecordingWorkingSet workingSet;
  test::RecordingSingleInstance instance;
  int reminderTicks = 0;
  // QPointer turns null once the controller is destroyed, by deleteLater or by an explicit delete.
  // This lets tests observe the destruction.
  QPointer<ControllerWindow> controller;

  void SetUp() override {
    controller = new ControllerWindow({.settings = settings,
                                       .lock = lock,
                                       .dialogs = dialogs,
                                       .pages = pages,
                                       .home = paths.home,
                                       .initialPassword = QStringLiteral("907381"),
                                       .workingSet = &workingSet,
                                       .instance = &instance});
    // Counts ReminderTickDue emissions. Tests expect one emission per ReminderTick call and one
    // after WithReminderTickStopped.
    QObject::connect(controller, &ControllerWindow::ReminderTickDue, [this] { ++reminderTicks; });
  }
  void TearDown() override { delete controller.data(); }

  static void RunDeferredDeletes() {
    // Delivers only the posted deferred deletions, so objects given to deleteLater are destroyed
    // without entering an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(ControllerWindowTest, TimersRunEverySecondAndStayHidden) {
  controller->StartTimers();
  // Both timers are checked for a one-second interval. ReminderTick is then called directly
  // instead of waiting for the timer.
  for (const char *name : {"提醒时钟", "监视时钟"}) {
    auto *timer = FindControl<QTimer>(controller, QString::fromUtf8(name));
    EXPECT_TRUE(timer->isActive()) << name;
    EXPECT_EQ(timer->interval(), 1000) << name;
  }
  controller->ReminderTick();
  EXPECT_EQ(reminderTicks, 1);
  EXPECT_FALSE(controller->isVisible());
}

TEST_F(ControllerWindowTest, ChangesToReminderDataRunWithTheTickStopped) {
  controller->StartTimers();
  auto *timer = FindControl<QTimer>(controller, QStringLiteral("提醒时钟"));
  bool stoppedDuringChange = false;
  // The lambda records whether the reminder timer was stopped while the change ran. Afterwards the
  // controller restarts the timer and emits one tick straight away.
  controller->WithReminderTickStopped([&] { stoppedDuringChange = !timer->isActive(); });
  EXPECT_TRUE(stoppedDuringChange);
  EXPECT_EQ(reminderTicks, 1);  // one tick at once afterwards
  EXPECT_TRUE(timer->isActive());
}

TEST_F(ControllerWindowTest, SecondCopySignalShowsTheMainWindowAndIsReset) {
  // cx/yyx has not been written yet, so a monitor tick opens no main window.
  controller->MonitorTick();
  EXPECT_EQ(controller->Main(), nullptr);

  // A second copy asks to be shown by writing 1 to cx/yyx. The next monitor tick shows the main
  // window and writes the value back to 0.
  EXPECT_TRUE(
      settings.WriteSetting(QStringLiteral("cx"), QStringLiteral("yyx"), QStringLiteral("1")));
  controller->MonitorTick();
  ASSERT_NE(controller->Main(), nullptr);
  EXPECT_TRUE(controller->Main()->isVisible());
  EXPECT_EQ(settings.ReadSetting(QStringLiteral("cx"), QStringLiteral("yyx")), QStringLiteral("0"));

  // A minimised window is reused on the next request, not replaced by a new one.
  MainWindow *main = controller->Main();
  main->Minimise();
  EXPECT_TRUE(
      settings.WriteSetting(QStringLiteral("cx"), QStringLiteral("yyx"), QStringLiteral("1")));
  controller->MonitorTick();
  EXPECT_EQ(controller->Main(), main);  // the same window, shown again
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(main->windowState() & Qt::WindowMinimized);
  EXPECT_EQ(settings.ReadSetting(QStringLiteral("cx"), QStringLiteral("yyx")), QStringLiteral("0"));
}

// A second start on a read-only home cannot write [cx] yyx: its request comes through the
// single-instance socket. Without a notification area minimising leaves the window mapped, and
// the request must still bring it back.
TEST_F(ControllerWindowTest, SecondStartThroughTheSocketBringsBackAMinimisedWindow) {
  // One request arriving through the single-instance socket. The counter is set again for each
  // request below.
  instance.showRequests = 1;
  controller->MonitorTick();
  ASSERT_NE(controller->Main(), nullptr);
  MainWindow *main = controller->Main();
  EXPECT_TRUE(main->isVisible());

  // Runs once with minimising leaving the window mapped and once with it hidden. The request must
  // restore the window either way.
  for (const bool hides : {false, true}) {
    SCOPED_TRACE(hides ? "minimising hides" : "minimising leaves the window mapped");
    main->SetMinimiseHides([hides] { return hides; });
    main->Minimise();
    EXPECT_EQ(main->isHidden(), hides);
    // A tick with no pending request must leave the minimised window alone.
    controller->MonitorTick();
    EXPECT_TRUE(main->windowState() & Qt::WindowMinimized) << "brought back unasked";
    instance.showRequests = 1;
    controller->MonitorTick();
    EXPECT_EQ(controller->Main(), main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->windowState() & Qt::WindowMinimized);
  }
  EXPECT_EQ(settings.ReadSetting(QStringLiteral("cx"), QStringLiteral("yyx")), QString())
      << "the socket's request needs no write to the home";
}

// Each SplashTick is called by hand. Four leave no main window, and the fifth opens it and
// schedules the splash for deferred deletion.
TEST_F(ControllerWindowTest, SplashOpensTheMainWindowAfterFiveTicks) {
  AboutWindow *splash = controller->ShowSplash();
  for (int i = 0; i < 4; ++i) splash->SplashTick();
  EXPECT_EQ(controller->Main(), nullptr);
  splash->SplashTick();
  ASSERT_NE(controller->Main(), nullptr);
  EXPECT_TRUE(controller->Main()->isVisible());
  // After the deferred deletions run, About() is null because the splash window has been
  // destroyed.
  RunDeferredDeletes();
  EXPECT_EQ(controller->About(), nullptr);
}

TEST_F(ControllerWindowTest, AboutFromTheMenuDuringTheSplashEndsTheSplash) {
  AboutWindow *splash = controller->ShowSplash();
  // ShowAbout during the splash returns the splash window itself. From then on, its ticks no
  // longer open the main window.
  EXPECT_EQ(controller->ShowAbout(), splash);
  for (int i = 0; i < 6; ++i) splash->SplashTick();
  EXPECT_EQ(controller->Main(), nullptr);
  EXPECT_TRUE(splash->isVisible());
}

// The first ShowMainWindow builds the window and trims the working set once. Restored and
// Minimised then act on that same window.
TEST_F(ControllerWindowTest, ShowMainWindowBringsTheHiddenWindowBack) {
  controller->ShowMainWindow(MainWindowState::Normal);
  MainWindow *main = controller->Main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(workingSet.trims, 1);  // the new window's set-up is given back
  main->Minimise();
  controller->ShowMainWindow(MainWindowState::Restored);
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(main->windowState() & Qt::WindowMinimized);
  controller->ShowMainWindow(MainWindowState::Minimised);
  EXPECT_TRUE(main->windowState() & Qt::WindowMinimized);
}

TEST_F(ControllerWindowTest, HelpMenuTogglesTheHelpWindow) {
  controller->ToggleHelp();
  ASSERT_NE(controller->Help(), nullptr);
  HelpWindow *help = controller->Help();
  // After the second toggle, the help window from the first is still reachable and its 时钟2 timer
  // is running.
  controller->ToggleHelp();
  EXPECT_TRUE(FindControl<QTimer>(help, QStringLiteral("时钟2"))->isActive());
}

TEST_F(ControllerWindowTest, EndingClosesEveryWindow) {
  controller->ShowMainWindow(MainWindowState::Normal);
  controller->ToggleHelp();
  QPointer<MainWindow> main = controller->Main();
  QPointer<HelpWindow> help = controller->Help();
  ASSERT_TRUE(help->isVisible());
  // EndProgram schedules destruction instead of deleting at once, so the controller survives until
  // the deferred deletions run.
  controller->EndProgram();
  EXPECT_FALSE(controller.isNull());  // destroyed once back in the event loop
  RunDeferredDeletes();
  EXPECT_TRUE(controller.isNull());
  EXPECT_TRUE(main.isNull());
  // The help window is checked only after a second pass. That pass also runs deletions posted
  // while the first pass was running.
  RunDeferredDeletes();
  EXPECT_TRUE(help.isNull());
}

TEST_F(ControllerWindowTest, EndingLeavesTheLoopBeforeAnyWindowIsDestroyed) {
  int leaves = 0;
  // Replaces SetUp's controller with one that has a leaveEventLoop counter and no working set or
  // single-instance fake.
  delete controller.data();
  controller = new ControllerWindow({.settings = settings,
                                     .lock = lock,
                                     .dialogs = dialogs,
                                     .pages = pages,
                                     .home = paths.home,
                                     .initialPassword = {},
                                     .leaveEventLoop = [&] { ++leaves; }});
  controller->StartTimers();
  controller->ShowMainWindow(MainWindowState::Normal);
  QPointer<MainWindow> main = controller->Main();

  controller->EndProgram();
  // A second EndProgram must not leave the loop again.
  controller->EndProgram();
  EXPECT_EQ(leaves, 1);
  RunDeferredDeletes();
  // With leaveEventLoop given, ending only leaves the loop and stops the reminder timer. The
  // windows survive until the owner deletes the controller.
  ASSERT_FALSE(controller.isNull());
  EXPECT_FALSE(main.isNull());
  EXPECT_FALSE(FindControl<QTimer>(controller, QStringLiteral("提醒时钟"))->isActive());
  // The owner destroys it after the loop; that closes the windows.
  delete controller.data();
  EXPECT_TRUE(main.isNull());
}

TEST_F(ControllerWindowTest, TerminationRequestEndsTheOrderlyWay) {
  delete controller.data();
  test::RecordingTerminationSignals termination;
  int leaves = 0;
  controller = new ControllerWindow({.settings = settings,
                                     .lock = lock,
                                     .dialogs = dialogs,
                                     .pages = pages,
                                     .home = {},
                                     .initialPassword = {},
                                     .termination = &termination,
                                     .leaveEventLoop = [&] { ++leaves; }});
  // The controller arms the termination signals when it is built. A request then ends the program
  // through the same path as EndProgram.
  ASSERT_TRUE(termination.Armed());
  termination.Request();
  EXPECT_EQ(leaves, 1);
  EXPECT_TRUE(controller->Ending());
  delete controller.data();
  // Deleting the controller disarms the signals, so a later request reaches no destroyed object.
  EXPECT_FALSE(termination.Armed());  // a request after the end reaches nothing
}

TEST_F(ControllerWindowTest, MenuExitWithoutAWindowAsksForThePasswordInAShownWindow) {
  // With no main window, MenuExit first creates and shows one so that the password can be asked
  // for in it. The pending operation is 退出.
  controller->MenuExit();
  ASSERT_NE(controller->Main(), nullptr);
  EXPECT_TRUE(controller->Main()->isVisible());
  EXPECT_FALSE(controller->Main()->Frame(QStringLiteral("密码登录框"))->isHidden());
  EXPECT_EQ(KeyOf(lock.State().pendingOperation), QStringLiteral("退出"));
}

TEST_F(ControllerWindowTest, LogoutReturnsTheTitle) {
  controller->ShowMainWindow(MainWindowState::Normal);
  lock.SetKeepLogin(true);
  // Checking keep-login before the correct password makes the login stick, so Logout has a login
  // to end.
  ASSERT_TRUE(lock.Login(QStringLiteral("907381")));
  controller->Main()->SetLoggedInTitle(true);
  controller->Logout();
  EXPECT_FALSE(lock.State().loggedIn);
  EXPECT_EQ(controller->Main()->windowTitle(), QStringLiteral("Quellora"));
  EXPECT_FALSE(controller->Main()->Frame(QStringLiteral("提醒框"))->isHidden());
}

}  // namespace
}  // namespace quellora
