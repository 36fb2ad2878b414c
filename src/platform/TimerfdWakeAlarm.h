#pragma once

#include "common/FileDescriptor.h"
#include "platform/WakeAlarm.h"

#include <functional>
#include <optional>

namespace quellora {

// The alarm as a timerfd on CLOCK_REALTIME_ALARM, which the kernel programs into the real-time
// clock when the machine suspends. Making one needs CAP_WAKE_ALARM, which the installed program
// gets from its package. The alarm lives as long as this object: closing the timer takes it
// back.
class TimerfdWakeAlarm final : public WakeAlarm {
 public:
  // Makes a timer as timerfd_create does (-1 with errno set on failure); tests replace it.
  using TimerSource = std::function<int(int clockId, int flags)>;

  explicit TimerfdWakeAlarm(TimerSource source = DefaultSource());

  bool Available(QString *why = nullptr) override;
  bool Arm(const QDateTime &moment) override;
  void Disarm() override;
  std::optional<QDateTime> ArmedFor() override;

 private:
  static TimerSource DefaultSource();
  bool Open();

  TimerSource source_;
  std::optional<FileDescriptor> timer_;
  bool armed_ = false;
  int openError_ = 0;  // errno of the failed attempt to make the timer
};

}  // namespace quellora
