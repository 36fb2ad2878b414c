#include "reminders/WakeAlarmPlanner.h"

#include "common/Clock.h"
#include "platform/WakeAlarm.h"
#include "reminders/ReminderStore.h"

namespace quellora {

WakeAlarmPlanner::WakeAlarmPlanner(WakeAlarm &alarm, const ReminderStore &store, const Clock &clock)
    : alarm_(alarm), store_(store), clock_(clock) {
  soon_.setSingleShot(true);
  soon_.setInterval(0);
  QObject::connect(&soon_, &QTimer::timeout, [this] { static_cast<void>(Plan()); });
}

std::optional<PlannedWake> WakeAlarmPlanner::NextWake(const ReminderStore &store, qint64 now) {
  int id = 0;
  // From the next second: the current one is the tick's.
  const std::optional<qint64> firing = store.NextFiringToWakeFor(now + 1, &id);
  if (!firing) return std::nullopt;
  // Within the last minute before it the computer is awake anyway, unless it goes to sleep
  // right then: the alarm goes to the firing itself.
  const qint64 ahead = *firing - kWakeAheadSeconds;
  return PlannedWake{.wakeAt = ahead > now ? ahead : *firing, .firing = *firing, .id = id};
}

std::optional<PlannedWake> WakeAlarmPlanner::Plan() {
  soon_.stop();
  const std::optional<PlannedWake> next = NextWake(store_, clock_.Now().TotalSeconds());
  if (!next) {
    if (armedAt_) alarm_.Disarm();
    armedAt_.reset();
    return std::nullopt;
  }
  if (armedAt_ != next->wakeAt) {
    armedAt_.reset();
    if (alarm_.Arm(DateTime::FromTotalSeconds(next->wakeAt).ToQDateTime())) {
      armedAt_ = next->wakeAt;
    }
  }
  return next;
}

void WakeAlarmPlanner::PlanSoon() {
  if (!soon_.isActive()) soon_.start();
}

}  // namespace quellora
