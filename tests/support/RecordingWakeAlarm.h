#pragma once

#include "platform/WakeAlarm.h"

#include <QList>

namespace quellora::test {

// Records each moment armed and each disarming; arms nothing on this machine.
class RecordingWakeAlarm final : public WakeAlarm {
 public:
  bool available = true;
  QString why;             // given when not available
  QList<QDateTime> armed;  // every Arm() that succeeded, in order
  int disarmed = 0;

  bool Available(QString *reason = nullptr) override {
    if (!available && reason != nullptr) *reason = why;
    return available;
  }
  bool Arm(const QDateTime &moment) override {
    if (!available) return false;
    armed << moment;
    current_ = moment;
    return true;
  }
  void Disarm() override {
    ++disarmed;
    current_.reset();
  }
  std::optional<QDateTime> ArmedFor() override { return current_; }

 private:
  std::optional<QDateTime> current_;
};

}  // namespace quellora::test
