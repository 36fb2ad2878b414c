#pragma once

#include <QTimer>
#include <QtGlobal>

#include <optional>

namespace quellora {

class Clock;
class ReminderStore;
class WakeAlarm;

// The next moment the computer must be woken for a reminder set to wake it (hxdn): a minute
// before the reminder fires, so that the desktop is back when it comes.
struct PlannedWake {
  qint64 wakeAt = 0;  // TotalSeconds
  qint64 firing = 0;  // TotalSeconds
  int id = 0;         // the reminder's
};

// Keeps the system's wake alarm on the next reminder that wakes the computer, and off when there
// is none. Plan() looks now; PlanSoon() asks for one look on the next turn of the event loop, so
// that a burst of changes (a load, an import, several deletions) costs one.
class WakeAlarmPlanner {
 public:
  static constexpr qint64 kWakeAheadSeconds = 60;

  WakeAlarmPlanner(WakeAlarm &alarm, const ReminderStore &store, const Clock &clock);

  // The wake for the reminders as they stand at `now`; nothing when none wakes the computer.
  static std::optional<PlannedWake> NextWake(const ReminderStore &store, qint64 now);

  // Arms the alarm for the next wake, or disarms it; answers what it planned.
  std::optional<PlannedWake> Plan();
  void PlanSoon();

 private:
  WakeAlarm &alarm_;
  const ReminderStore &store_;
  const Clock &clock_;
  QTimer soon_;
  std::optional<qint64> armedAt_;  // as this planner last set it
};

}  // namespace quellora
