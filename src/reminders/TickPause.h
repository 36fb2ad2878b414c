#pragma once

#include <functional>

namespace quellora {

// The reminder tick as a change of the reminder data sees it: deleting, restoring or converting
// reminders runs with the tick stopped, and one tick follows at once.
class TickPause {
 public:
  virtual ~TickPause() = default;
  virtual void WithTickStopped(const std::function<void()> &change) = 0;
};

}  // namespace quellora
