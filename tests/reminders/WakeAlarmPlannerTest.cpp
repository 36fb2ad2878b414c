#include "RecordingWakeAlarm.h"
#include "TickFixture.h"
#include "platform/TimerfdWakeAlarm.h"
#include "reminders/ReminderRows.h"
#include "reminders/WakeAlarmPlanner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace quellora {
namespace {

using test::At;
using test::Reminder;

class WakeAlarmPlannerTest : public test::TickFixture {
 protected:
  int AddWaking(const char *moment, int wake = 1) {
    ReminderRecord r = Reminder(ReminderMode::Once, moment);
    r.hxdn = wake;
    return Add(r);
  }
  std::optional<QDateTime> Armed() { return alarm_.ArmedFor(); }
  static QDateTime Local(const char *moment) { return At(moment).ToQDateTime(); }

  test::RecordingWakeAlarm alarm_;
  WakeAlarmPlanner planner_{alarm_, store_, clock_};
};

// Each change moves the alarm to a minute before the earliest reminder that wakes the computer;
// one that does not wake it, a paused one and a deleted one count for nothing.
TEST_F(WakeAlarmPlannerTest, FollowsAddsPausesAndDeletes) {
  EXPECT_FALSE(planner_.Plan());
  EXPECT_FALSE(Armed());

  const int eight = AddWaking("2026-03-02 08:00:00");
  AddWaking("2026-03-02 07:10:00", 0);
  const std::optional<PlannedWake> planned = planner_.Plan();
  ASSERT_TRUE(planned);
  EXPECT_EQ(planned->id, eight);
  EXPECT_EQ(planned->firing, At("2026-03-02 08:00:00").TotalSeconds());
  EXPECT_EQ(Armed(), Local("2026-03-02 07:59:00"));

  const int half = AddWaking("2026-03-02 07:30:00");
  static_cast<void>(planner_.Plan());
  EXPECT_EQ(Armed(), Local("2026-03-02 07:29:00"));

  ReminderRows rows;
  store_.FillList(rows);
  const int row = ReminderStore::RowOf(rows, half);
  ASSERT_TRUE(store_.SetPaused(rows, half, row, PauseAction::Pause));
  static_cast<void>(planner_.Plan());
  EXPECT_EQ(Armed(), Local("2026-03-02 07:59:00"));

  ASSERT_TRUE(store_.Delete(eight));
  EXPECT_FALSE(planner_.Plan());
  EXPECT_FALSE(Armed());
  EXPECT_EQ(alarm_.disarmed, 1);
  EXPECT_EQ(alarm_.armed.size(), 3);  // the same moment again is not armed again
}

// A reminder due within the minute wakes the computer at its own moment; one due in this second
// is the tick's, and the alarm goes on to the next.
TEST_F(WakeAlarmPlannerTest, WithinTheLastMinuteTheAlarmGoesToTheFiring) {
  AddWaking("2026-03-02 07:00:30");
  AddWaking("2026-03-02 07:00:00");
  EXPECT_EQ(planner_.Plan()->wakeAt, At("2026-03-02 07:00:30").TotalSeconds());
}

TEST_F(WakeAlarmPlannerTest, ABurstOfRequestsPlansOnceOnTheNextTurn) {
  AddWaking("2026-03-02 08:00:00");
  for (int i = 0; i < 5; ++i) planner_.PlanSoon();
  EXPECT_TRUE(alarm_.armed.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(alarm_.armed, QList<QDateTime>{Local("2026-03-02 07:59:00")});
}

// The system's own alarm, read back after an add; taken back with the object.
TEST_F(WakeAlarmPlannerTest, TheSystemAlarmReadsBackTheMomentPlanned) {
  TimerfdWakeAlarm alarm;
  QString why;
  if (!alarm.Available(&why)) GTEST_SKIP() << why.toStdString();
  const DateTime now = DateTime::FromQDateTime(QDateTime::currentDateTime());
  clock_.Set(now);
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00");
  r.ksdate = r.jsdate = now.AddMinutes(24 * 60 + 5);
  r.hxdn = 1;
  Add(r);
  WakeAlarmPlanner planner(alarm, store_, clock_);
  ASSERT_TRUE(planner.Plan());
  const std::optional<QDateTime> armed = alarm.ArmedFor();
  alarm.Disarm();
  ASSERT_TRUE(armed);
  EXPECT_NEAR(static_cast<double>(armed->toSecsSinceEpoch()),
              static_cast<double>(now.AddMinutes(24 * 60 + 4).ToQDateTime().toSecsSinceEpoch()),
              1.0);
  EXPECT_FALSE(alarm.ArmedFor());
}

}  // namespace
}  // namespace quellora
