#pragma once

#include "platform/Uptime.h"

namespace quellora::test {

// Computer running time set by the test.
class FakeUptime final : public Uptime {
 public:
  explicit FakeUptime(qint64 milliseconds = 0) : milliseconds(milliseconds) {}
  qint64 Milliseconds() const override { return milliseconds; }
  qint64 milliseconds;
};

}  // namespace quellora::test
