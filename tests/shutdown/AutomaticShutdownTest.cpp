/*
 * Tests AutomaticShutdown's two rules as MonitorTick checks them against fake uptime and fake idle
 * time. The uptime rule opens a shutdown countdown once its minutes have passed; the idle rule,
 * after its minutes without input, opens a restart countdown or turns the monitor off or locks at
 * once. Each rule fires once: the uptime rule again only after being switched off and on, the idle
 * rule only after new input. The fixture reuses the countdown fixture's window, lock, backup and
 * recording power control, so a test can close or cancel the countdown and check what the power
 * control was told.
 */
#include "CountdownFixture.h"
#include "FakeIdleTime.h"
#include "FakeUptime.h"
#include "settings/SettingKeys.h"
#include "shutdown/AutomaticShutdown.h"

#include <gtest/gtest.h>
#include <QLabel>

namespace quellora::test {
namespace {

using Action = RecordingPowerControl::Action;
constexpr qint64 kMinute = 60 * 1000;

struct AutomaticFixture : CountdownFixture {
  // Idle time starts at 0 so the first tick sees fresh input; a test may reset it to a source with
  // no value.
  AutomaticFixture() : automatic(settings, uptime, &idle, countdown, power) { idle.idle = 0; }
  // One monitor tick after a second without input.
  void IdleSecond() {
    // Adds 1000 ms of idle time before the tick, so N calls are N seconds without input.
    idle.Pass(1000);
    automatic.MonitorTick();
  }
  QString Shown(const char *label) {
    return FindControl<QLabel>(&Window(), QString::fromUtf8(label))->text();
  }

  FakeUptime uptime;
  FakeIdleTime idle;
  AutomaticShutdown automatic;
};

TEST(AutomaticShutdownTest, UptimeRuleOpensTheShutdownCountdownWithinATickAndOnlyOnce) {
  AutomaticFixture f;
  // 120 minutes of uptime are already past the 30-minute mark, so the first tick fires.
  f.uptime.milliseconds = 2 * 60 * kMinute;
  ASSERT_TRUE(f.automatic.SwitchUptimeShutdownOn(30));
  f.automatic.MonitorTick();
  ASSERT_TRUE(f.countdown.IsOpen());
  EXPECT_EQ(f.countdown.Action(), ReminderTask::Shutdown);
  EXPECT_EQ(f.Shown("标签1"), QStringLiteral("离关机时间还有："));
  EXPECT_EQ(f.Shown("标签2"), QStringLiteral("20"));
  EXPECT_TRUE(f.automatic.UptimeShutdownDone());

  // With the window closed and backup stopped, the next tick opens nothing, because the rule is
  // marked done.
  f.Window().close();
  f.backup.Stop();
  f.automatic.MonitorTick();
  EXPECT_FALSE(f.countdown.IsOpen());
  // Switching the option again lets it fire again.
  f.automatic.SwitchUptimeShutdownOff();
  // Switching off and on clears the done mark; the countdown then runs its 20 seconds into one
  // shutdown.
  ASSERT_TRUE(f.automatic.SwitchUptimeShutdownOn(30));
  f.automatic.MonitorTick();
  EXPECT_TRUE(f.countdown.IsOpen());
  f.Seconds(20);
  EXPECT_EQ(f.power.Entries(), Only(Action::ShutDown, true));
}

TEST(AutomaticShutdownTest, UptimeRuleWaitsForItsMinuteAndIsUsedUpByAnOpenCountdown) {
  AutomaticFixture f;
  // One millisecond short of 30 minutes, so nothing fires.
  f.uptime.milliseconds = 30 * kMinute - 1;
  ASSERT_TRUE(f.automatic.SwitchUptimeShutdownOn(30));
  f.automatic.MonitorTick();
  EXPECT_FALSE(f.countdown.IsOpen());
  EXPECT_FALSE(f.automatic.UptimeShutdownDone());

  // An open logoff countdown stays as it is when the mark is reached, yet the rule counts as done.
  f.countdown.Start(ReminderTask::Logoff, 60, false);
  f.uptime.milliseconds += 1;
  f.automatic.MonitorTick();
  EXPECT_EQ(f.countdown.Action(), ReminderTask::Logoff);
  EXPECT_TRUE(f.automatic.UptimeShutdownDone());
  // Cancelling needs a login; the tick afterwards opens no shutdown countdown because the rule was
  // used up.
  f.lock.SetKeepLogin(true);
  ASSERT_TRUE(f.lock.Login(QStringLiteral("907381")));
  f.Window().Cancel();
  f.automatic.MonitorTick();
  EXPECT_FALSE(f.countdown.IsOpen());
}

TEST(AutomaticShutdownTest, IdleRuleOpensTheRestartCountdownAfterAFullMinuteWithoutInput) {
  AutomaticFixture f;
  ASSERT_TRUE(f.automatic.SwitchIdleActionOn(1, IdleActionKind::Restart));
  // 40 idle seconds, then input restarts the count; 59 more are one short of the minute and the
  // 60th opens the countdown.
  for (int i = 0; i < 40; ++i) f.IdleSecond();
  // Moving the mouse starts the count again.
  f.idle.Input();
  f.automatic.MonitorTick();
  for (int i = 0; i < 59; ++i) f.IdleSecond();
  EXPECT_FALSE(f.countdown.IsOpen());
  f.IdleSecond();
  ASSERT_TRUE(f.countdown.IsOpen());
  EXPECT_EQ(f.countdown.Action(), ReminderTask::Restart);
  EXPECT_EQ(f.Shown("标签1"), QStringLiteral("离重启时间还有："));

  // Once per idle period: closed without acting, it does not open again while the user stays
  // away, only after input and another full minute.
  f.Window().close();
  f.backup.Stop();
  // 120 further idle seconds without input do not reopen it.
  for (int i = 0; i < 120; ++i) f.IdleSecond();
  EXPECT_FALSE(f.countdown.IsOpen());
  f.idle.Input();
  f.automatic.MonitorTick();
  for (int i = 0; i < 60; ++i) f.IdleSecond();
  EXPECT_TRUE(f.countdown.IsOpen());
}

TEST(AutomaticShutdownTest, IdleMonitorOffAndLockActAtOnceWithoutACountdown) {
  struct Case {
    IdleActionKind kind;
    Action action;
  };
  // Monitor off and lock reach the power control at the 120th idle second, 2 minutes, with no
  // countdown, and only once in the same idle period.
  for (const Case &c : {Case{IdleActionKind::MonitorOff, Action::MonitorOff},
                        Case{IdleActionKind::Lock, Action::Lock}}) {
    AutomaticFixture f;
    ASSERT_TRUE(f.automatic.SwitchIdleActionOn(2, c.kind));
    for (int i = 0; i < 119; ++i) f.IdleSecond();
    EXPECT_TRUE(f.power.Entries().isEmpty());
    f.IdleSecond();
    EXPECT_EQ(f.power.Entries(), Only(c.action, false));
    EXPECT_FALSE(f.countdown.IsOpen());
    for (int i = 0; i < 100; ++i) f.IdleSecond();
    EXPECT_EQ(f.power.Entries().size(), 1);
  }
}

TEST(AutomaticShutdownTest, ALateTickStillSeesTheIdleMarkPassed) {
  AutomaticFixture f;
  ASSERT_TRUE(f.automatic.SwitchIdleActionOn(1, IdleActionKind::Lock));
  // 59.5 s acts on nothing; the next tick jumps to 61.7 s, past the 60 s mark without a tick at
  // it, and still acts once.
  f.idle.idle = 59'500;
  f.automatic.MonitorTick();
  f.idle.idle = 61'700;
  f.automatic.MonitorTick();
  EXPECT_EQ(f.power.Entries().size(), 1);
}

TEST(AutomaticShutdownTest, WithoutAnIdleSourceTheIdleRuleDoesNothing) {
  AutomaticFixture f;
  // An idle source that reports no value: the rule must never act.
  f.idle.idle.reset();
  ASSERT_TRUE(f.automatic.SwitchIdleActionOn(1, IdleActionKind::Lock));
  for (int i = 0; i < 200; ++i) f.automatic.MonitorTick();
  EXPECT_TRUE(f.power.Entries().isEmpty());

  // With no idle source at all the rule also does nothing and shows no dialog.
  AutomaticShutdown noSource(f.settings, f.uptime, nullptr, f.countdown, f.power);
  ASSERT_TRUE(noSource.SwitchIdleActionOn(1, IdleActionKind::Lock));
  for (int i = 0; i < 200; ++i) noSource.MonitorTick();
  EXPECT_TRUE(f.power.Entries().isEmpty());
  EXPECT_TRUE(f.dialogs.Entries().isEmpty());
}

TEST(AutomaticShutdownTest, SettingsAreReadAsStartUpLeavesThem) {
  AutomaticFixture f;
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kShutdownAfterStart, 1));
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kShutdownAfterStartMinutes, 45));
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kIdleAction, 0));
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kIdleActionMinutes, 12));
  // The defaults keep the values already written, and the unwritten idle kind reads back as
  // MonitorOff.
  ASSERT_TRUE(WriteStartupDefaults(f.settings));
  f.automatic.LoadSettings();
  EXPECT_TRUE(f.automatic.UptimeShutdownOn());
  EXPECT_EQ(f.automatic.UptimeShutdownMinutes(), 45);
  EXPECT_FALSE(f.automatic.IdleActionOn());
  EXPECT_EQ(f.automatic.IdleMinutes(), 12);
  EXPECT_EQ(f.automatic.IdleAction(), IdleActionKind::MonitorOff);
}

TEST(AutomaticShutdownTest, RunningTimeText) {
  struct Case {
    qint64 seconds;
    const char *text;
  };
  for (const Case &c : {Case{100 * 3600 + 5 * 60 + 9, "100:05:09"}, Case{0, "00:00:00"},
                        Case{3 * 3600 + 7 * 60 + 45, "03:07:45"}, Case{123 * 3600 + 9, "123:00:09"},
                        Case{10 * 3600 + 10 * 60 + 10, "10:10:10"}}) {
    // 999 ms are added to each case to show that partial seconds are cut off, not rounded up;
    // hours keep at least two digits and grow past 99.
    EXPECT_EQ(RunningTimeText(c.seconds * 1000 + 999), QString::fromUtf8(c.text));
  }
}

}  // namespace
}  // namespace quellora::test
