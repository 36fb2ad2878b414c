#pragma once

#include <functional>
#include <utility>

namespace quellora {

class ClockChangeWatch;
class LastCheckRecord;
class SleepWatch;

// What makes the reminder tick run at once instead of waiting for its timer's next second: the
// computer waking from sleep, the wall clock set, the time zone changed. Before the computer
// sleeps the tick runs once more and the last second it evaluated is written, so that a sleep
// that never ends (a power cut) still leaves the record where the program stood.
class TickNudges {
 public:
  struct Wiring {
    SleepWatch &sleep;
    ClockChangeWatch &clockChanges;
    // Runs the tick now and notes its last evaluated second in `lastCheck`.
    std::function<void()> runTick;
    LastCheckRecord &lastCheck;
  };

  explicit TickNudges(Wiring wiring) : wiring_(std::move(wiring)) {}

  // Starts watching; call once the tick runs. Where the system cannot tell of sleep or clock
  // settings, that part is simply not watched and the timer catches up as before.
  void Watch();

 private:
  void BeforeSleep();

  Wiring wiring_;
};

}  // namespace quellora
