#pragma once

#include "platform/SleepWatch.h"

#include <functional>
#include <utility>

namespace quellora::test {

// Keeps the callbacks; Sleep() and Wake() play what the system would report.
class RecordingSleepWatch final : public SleepWatch {
 public:
  bool available = true;  // false: as on a system without logind

  bool Watch(std::function<void()> beforeSleep, std::function<void()> afterWake) override {
    if (!available) return false;
    beforeSleep_ = std::move(beforeSleep);
    afterWake_ = std::move(afterWake);
    return true;
  }
  bool Watching() const { return static_cast<bool>(beforeSleep_); }
  void Sleep() {
    if (beforeSleep_) beforeSleep_();
  }
  void Wake() {
    if (afterWake_) afterWake_();
  }

 private:
  std::function<void()> beforeSleep_;
  std::function<void()> afterWake_;
};

}  // namespace quellora::test
