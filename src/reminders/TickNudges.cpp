#include "reminders/TickNudges.h"

#include "platform/ClockChangeWatch.h"
#include "platform/SleepWatch.h"
#include "reminders/LastCheckRecord.h"

namespace quellora {

void TickNudges::Watch() {
  static_cast<void>(wiring_.sleep.Watch([this] { BeforeSleep(); }, wiring_.runTick));
  static_cast<void>(wiring_.clockChanges.Watch(wiring_.runTick, wiring_.runTick));
}

void TickNudges::BeforeSleep() {
  wiring_.runTick();
  // A record that cannot be written costs at most the minute since the last write.
  static_cast<void>(wiring_.lastCheck.Flush());
}

}  // namespace quellora
