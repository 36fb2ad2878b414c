#pragma once

#include <QtGlobal>

namespace quellora {

// How long the computer has been running.
class Uptime {
 public:
  virtual ~Uptime() = default;

  // Milliseconds since the computer started, time spent suspended included.
  virtual qint64 Milliseconds() const = 0;
};

// The kernel's boot clock.
class BootClockUptime final : public Uptime {
 public:
  qint64 Milliseconds() const override;
};

}  // namespace quellora
