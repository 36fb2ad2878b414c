#pragma once

#include "common/DateTime.h"

#include <QtGlobal>

namespace quellora {

// Every "now" of the program comes from one Clock, so tests can set and step time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;                  // local wall time, to the second
  virtual qint64 MillisecondsSinceBoot() const = 0;  // includes time spent suspended
};

class SystemClock final : public Clock {
 public:
  DateTime Now() const override;
  qint64 MillisecondsSinceBoot() const override;
};

// A clock that only moves when told to; the boot counter moves along with the wall time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(DateTime start = {}, qint64 millisecondsSinceBoot = 0);

  DateTime Now() const override;
  qint64 MillisecondsSinceBoot() const override;

  void Set(DateTime now);  // wall time only; the boot counter keeps its value
  void SetMillisecondsSinceBoot(qint64 milliseconds);
  void AdvanceSeconds(qint64 seconds);
  void AdvanceMinutes(qint64 minutes);
  void AdvanceDays(qint64 days);
  void AdvanceMilliseconds(qint64 milliseconds);

 private:
  qint64 wallMilliseconds_ = 0;  // since day 0 (1899-12-30 00:00:00)
  qint64 bootMilliseconds_ = 0;
};

}  // namespace quellora
