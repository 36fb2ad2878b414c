#pragma once

#include "platform/IdleTime.h"

namespace quellora::test {

// Idle time set by the test; nothing (as without an X session) until one is given.
class FakeIdleTime final : public IdleTime {
 public:
  std::optional<qint64> IdleMilliseconds() override {
    ++queries;
    return idle;
  }
  // User input now: the idle time starts again from 0.
  void Input() { idle = 0; }
  void Pass(qint64 milliseconds) {
    if (idle) *idle += milliseconds;
  }

  std::optional<qint64> idle;
  int queries = 0;
};

}  // namespace quellora::test
