#pragma once

#include <functional>

namespace quellora {

// Requests to end the process from outside (a logout, `kill`, Ctrl+C in a terminal), delivered
// on the event loop so the program ends the orderly way instead of dying in the middle of a
// write.
class TerminationSignals {
 public:
  virtual ~TerminationSignals() = default;
  // From now on each request calls `handler` on the event loop.
  virtual void OnTermination(std::function<void()> handler) = 0;
};

}  // namespace quellora
