#pragma once

#include <functional>

namespace quellora {

// Tells the program when the computer is about to sleep and when it woke, so that it can note
// where it stands before and catch up on what fell due while it slept.
class SleepWatch {
 public:
  virtual ~SleepWatch() = default;

  // From now on `beforeSleep` runs on the event loop when the computer is about to sleep (the
  // sleep waits for it, within the system's limit) and `afterWake` when it woke. False, and
  // nothing watched, when the system cannot tell.
  virtual bool Watch(std::function<void()> beforeSleep, std::function<void()> afterWake) = 0;
};

}  // namespace quellora
