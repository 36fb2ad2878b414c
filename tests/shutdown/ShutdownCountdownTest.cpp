/*
 * Tests drive the shutdown countdown through CountdownFixture. Each Second ticks the window's
 * count and then the backup count. The tests then check what the recorders noted: power actions,
 * notices, program ends and the closing flag in the settings. Controls are found by object name,
 * the password box's text is set directly and buttons get real QTest clicks. The cases cover the
 * announcement for each task, acting once at zero, cancelling with the password or after a login
 * that accepted it, a wrong password, a window closed another way that leaves the action to the
 * backup count, and Start against Restart while the window is open.
 */
#include "CountdownFixture.h"
#include "settings/SettingKeys.h"
#include "widgets/GraphicButton.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace quellora::test {
namespace {

using Action = RecordingPowerControl::Action;

// The label holding the task's announcement, found by its object name.
QString Announcement(ShutdownCountdown &window) {
  return FindControl<QLabel>(&window, QStringLiteral("标签1"))->text();
}
// The seconds left, as label text: "30" just after a Start with 30.
QString SecondsShown(ShutdownCountdown &window) {
  return FindControl<QLabel>(&window, QStringLiteral("标签2"))->text();
}
// Sets the text without key events, which is enough for the password check on click.
void TypePassword(ShutdownCountdown &window, const QString &password) {
  FindControl<QLineEdit>(&window, QStringLiteral("密码框"))->setText(password);
}
// A real left click, so the click goes through the button's own handling.
void Click(ShutdownCountdown &window, const char *button) {
  QTest::mouseClick(FindControl<GraphicButton>(&window, QString::fromUtf8(button)), Qt::LeftButton);
}

// A fresh fixture for each case, so no window, record or settings file carries over.
TEST(ShutdownCountdownTest, OpensWithTheAnnouncementOfItsTaskAndTheSecondsLeft) {
  struct Case {
    ReminderTask task;
    const char *announcement;
  };
  for (const Case &c : {Case{ReminderTask::Shutdown, "离关机时间还有："},
                        Case{ReminderTask::Logoff, "离注销时间还有："},
                        Case{ReminderTask::Restart, "离重启时间还有："},
                        Case{ReminderTask::Lock, "离锁定计算机时间还有："}}) {
    CountdownFixture f;
    // Start(task, seconds, forced): 30 seconds, not forced.
    f.countdown.Start(c.task, 30, false);
    ASSERT_TRUE(f.countdown.IsOpen());
    ShutdownCountdown &window = f.Window();
    EXPECT_EQ(Announcement(window), QString::fromUtf8(c.announcement));
    EXPECT_EQ(SecondsShown(window), QStringLiteral("30"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(window.size(), QSize(246, 150));
    // The window shows the password that the fixture's lock knows.
    EXPECT_EQ(FindControl<QLabel>(&window, QStringLiteral("初始密码标签"))->text(),
              QStringLiteral("初始密码：907381"));
    EXPECT_EQ(FindControl<QLineEdit>(&window, QStringLiteral("密码框"))->echoMode(),
              QLineEdit::Password);
    EXPECT_EQ(f.countdown.Action(), c.task);
    // The window ticks first and then the backup: both go from 30 to 29, so they start from the
    // same count.
    f.Second();
    EXPECT_EQ(SecondsShown(window), QStringLiteral("29"));
    EXPECT_EQ(f.backup.Count(), 29);
  }
}

TEST(ShutdownCountdownTest, AtZeroActsByTaskAndNeitherCountActsAgain) {
  struct Case {
    ReminderTask task;
    bool forced;
    RecordingPowerControl::Entry entry;
    bool closingNoted;
    int programEnds;
  };
  // Forced passes through to the power action. Shutdown and Restart note the closing flag and end
  // the program once. Logoff notes the flag but does not end the program. Lock does neither.
  for (const Case &c : {
           Case{ReminderTask::Shutdown, true, {Action::ShutDown, true}, true, 1},
           Case{ReminderTask::Restart, false, {Action::Restart, false}, true, 1},
           Case{ReminderTask::Logoff, true, {Action::LogOff, true}, true, 0},
           Case{ReminderTask::Lock, false, {Action::Lock, false}, false, 0},
       }) {
    CountdownFixture f;
    f.countdown.Start(c.task, 5, c.forced);
    // After 4 of the 5 seconds nothing has acted; the fifth Second reaches zero.
    f.Seconds(4);
    EXPECT_TRUE(f.power.Entries().isEmpty());
    f.Second();
    ASSERT_EQ(f.power.Entries(), QList<RecordingPowerControl::Entry>{c.entry})
        << static_cast<int>(c.task);
    EXPECT_EQ(ReadFlag(f.settings, settingkeys::kClosingOnItsOwn), c.closingNoted);
    EXPECT_EQ(f.programEnds, c.programEnds);
    EXPECT_FALSE(f.countdown.IsOpen());
    EXPECT_FALSE(f.backup.IsRunning());
    // Thirty more seconds add no second action, so both counts stopped at zero.
    f.Seconds(30);
    EXPECT_EQ(f.power.Entries().size(), 1);
    EXPECT_EQ(f.programEnds, c.programEnds);
  }
}

TEST(ShutdownCountdownTest, CancelledAtFiveSecondsWithThePasswordNothingHappensAfterwards) {
  // With the right password, both buttons cancel.
  for (const char *button : {"图形按钮1", "关闭按钮"}) {
    CountdownFixture f;
    f.countdown.Start(ReminderTask::Shutdown, 20, true);
    // 20 - 15 leaves 5 seconds shown.
    f.Seconds(15);
    ASSERT_EQ(SecondsShown(f.Window()), QStringLiteral("5"));
    TypePassword(f.Window(), QStringLiteral("907381"));
    Click(f.Window(), button);
    EXPECT_FALSE(f.countdown.IsOpen());
    EXPECT_FALSE(f.backup.IsRunning());
    // Well past the end of both counts, the backup's included.
    for (int i = 0; i < 30; ++i) f.backup.Tick();
    EXPECT_TRUE(f.power.Entries().isEmpty());
    EXPECT_EQ(f.programEnds, 0);
    EXPECT_TRUE(f.dialogs.Notices().isEmpty());
  }
}

// The notice appears and the count goes on: 2 + 8 = 10 seconds reach zero, and the restart is
// unforced.
TEST(ShutdownCountdownTest, AWrongPasswordIsToldAndTheCountGoesOn) {
  CountdownFixture f;
  f.countdown.Start(ReminderTask::Restart, 10, false);
  f.Seconds(2);
  TypePassword(f.Window(), QStringLiteral("wrong"));
  Click(f.Window(), "图形按钮1");
  EXPECT_EQ(f.dialogs.Notices(), QStringList{QStringLiteral("密码错误！")});
  ASSERT_TRUE(f.countdown.IsOpen());
  f.Seconds(8);
  EXPECT_EQ(f.power.Entries(), Only(Action::Restart, false));
}

TEST(ShutdownCountdownTest, ALoginThatAcceptedThePasswordCancelsWithoutIt) {
  CountdownFixture f;
  // Keep-login plus an accepted login lets the close button cancel with the password box left
  // empty.
  f.lock.SetKeepLogin(true);
  ASSERT_TRUE(f.lock.Login(QStringLiteral("907381")));
  ASSERT_TRUE(f.lock.State().loggedIn && f.lock.State().passwordAccepted);
  f.countdown.Start(ReminderTask::Shutdown, 20, true);
  Click(f.Window(), "关闭按钮");
  EXPECT_FALSE(f.countdown.IsOpen());
  f.Seconds(25);
  EXPECT_TRUE(f.power.Entries().isEmpty());
  EXPECT_TRUE(f.dialogs.Notices().isEmpty());
}

// close() from outside stops the window's count but not the backup. After 10 + 9 = 19 seconds
// nothing has acted; the 20th makes the backup shut down, forced, and end the program.
TEST(ShutdownCountdownTest, AWindowClosedOtherwiseLeavesTheActionToTheBackupCount) {
  CountdownFixture f;
  f.countdown.Start(ReminderTask::Shutdown, 20, true);
  f.Seconds(10);
  f.Window().close();
  EXPECT_FALSE(f.countdown.IsOpen());
  f.Seconds(9);
  EXPECT_TRUE(f.power.Entries().isEmpty());
  f.Second();
  EXPECT_EQ(f.power.Entries(), Only(Action::ShutDown, true));
  EXPECT_EQ(f.programEnds, 1);
  // Only the window notes that the program ends on its own.
  EXPECT_FALSE(ReadFlag(f.settings, settingkeys::kClosingOnItsOwn));
  EXPECT_FALSE(f.backup.IsRunning());
}

TEST(ShutdownCountdownTest, TheBackupCountWaitsWhileTheWindowIsOpen) {
  CountdownFixture f;
  f.countdown.Start(ReminderTask::Logoff, 5, false);
  // The backup runs out first (a late window timer): the window is still there, so it waits.
  f.Seconds(4);
  // After 4 Seconds both counts stand at 1. Taking the backup alone to zero while the window is
  // open must not act.
  f.backup.Tick();
  EXPECT_TRUE(f.power.Entries().isEmpty());
  // The window's own tick to zero acts, once.
  f.Window().Tick();
  EXPECT_EQ(f.power.Entries(), Only(Action::LogOff, false));
  f.Seconds(10);
  EXPECT_EQ(f.power.Entries().size(), 1);
}

TEST(ShutdownCountdownTest, StartWhileOpenChangesNothingRestartCountsAgainWithTheNewInputs) {
  CountdownFixture f;
  f.countdown.Start(ReminderTask::Logoff, 30, false);
  f.Seconds(10);
  // A Start while the window is open is ignored: the task stays Logoff and 30 - 10 = 20 is still
  // shown.
  f.countdown.Start(ReminderTask::Shutdown, 5, true);
  EXPECT_EQ(f.countdown.Action(), ReminderTask::Logoff);
  EXPECT_EQ(SecondsShown(f.Window()), QStringLiteral("20"));

  // Restart replaces the task, seconds and forced flag, and resets the backup count to 15 too.
  f.countdown.Restart(ReminderTask::Shutdown, 15, true);
  EXPECT_EQ(f.countdown.Action(), ReminderTask::Shutdown);
  EXPECT_EQ(Announcement(f.Window()), QStringLiteral("离关机时间还有："));
  EXPECT_EQ(SecondsShown(f.Window()), QStringLiteral("15"));
  EXPECT_EQ(f.backup.Count(), 15);
  f.Seconds(14);
  EXPECT_TRUE(f.power.Entries().isEmpty());
  f.Second();
  EXPECT_EQ(f.power.Entries(), Only(Action::ShutDown, true));
}

TEST(ShutdownCountdownTest, ANewCountdownAfterOneEndedOpensAFreshWindow) {
  CountdownFixture f;
  // A one-second Lock ends on the first Second and closes the window, so the next Start opens a
  // new one.
  f.countdown.Start(ReminderTask::Lock, 1, false);
  f.Second();
  ASSERT_FALSE(f.countdown.IsOpen());
  f.countdown.Start(ReminderTask::Restart, 20, true);
  ASSERT_TRUE(f.countdown.IsOpen());
  EXPECT_EQ(Announcement(f.Window()), QStringLiteral("离重启时间还有："));
  EXPECT_EQ(SecondsShown(f.Window()), QStringLiteral("20"));
}

}  // namespace
}  // namespace quellora::test
