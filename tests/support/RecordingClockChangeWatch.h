#pragma once

#include "platform/ClockChangeWatch.h"

#include <functional>
#include <utility>

namespace quellora::test {

// Keeps the callbacks; SetClock() and ChangeZone() play what the system would report. The test
// moves its own Clock alongside.
class RecordingClockChangeWatch final : public ClockChangeWatch {
 public:
  bool available = true;  // false: clock settings go unreported

  bool Watch(std::function<void()> clockSet, std::function<void()> zoneChanged) override {
    clockSet_ = std::move(clockSet);
    zoneChanged_ = std::move(zoneChanged);
    return available;
  }
  void SetClock() {
    if (available && clockSet_) clockSet_();
  }
  void ChangeZone() {
    if (zoneChanged_) zoneChanged_();
  }

 private:
  std::function<void()> clockSet_;
  std::function<void()> zoneChanged_;
};

}  // namespace quellora::test
