/*
 * SystemClock reads local wall time and the boot-time clock from the system. ManualClock holds
 * both as millisecond counters that move only through its setters and Advance calls.
 */
#include "common/Clock.h"

#include <QDateTime>

#include <ctime>

namespace quellora {

DateTime SystemClock::Now() const { return DateTime::FromQDateTime(QDateTime::currentDateTime()); }

qint64 SystemClock::MillisecondsSinceBoot() const {
  timespec ts{};
  // A failed read gives 0. Otherwise the parts combine: 5 s and 250000000 ns give 5250.
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return 0;
  return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

ManualClock::ManualClock(DateTime start, qint64 millisecondsSinceBoot)
    : wallMilliseconds_(start.TotalSeconds() * 1000), bootMilliseconds_(millisecondsSinceBoot) {}

DateTime ManualClock::Now() const {
  qint64 seconds = wallMilliseconds_ / 1000;
  // Rounds toward negative infinity: -1500 ms divides to -1 with remainder -500, so the result is
  // -2 seconds.
  if (wallMilliseconds_ % 1000 < 0) --seconds;
  return DateTime::FromTotalSeconds(seconds);
}

qint64 ManualClock::MillisecondsSinceBoot() const { return bootMilliseconds_; }

void ManualClock::Set(DateTime now) { wallMilliseconds_ = now.TotalSeconds() * 1000; }

void ManualClock::SetMillisecondsSinceBoot(qint64 milliseconds) {
  bootMilliseconds_ = milliseconds;
}

void ManualClock::AdvanceSeconds(qint64 seconds) { AdvanceMilliseconds(seconds * 1000); }
void ManualClock::AdvanceMinutes(qint64 minutes) { AdvanceSeconds(minutes * 60); }
void ManualClock::AdvanceDays(qint64 days) { AdvanceSeconds(days * 86400); }

// Each Advance call ends here and moves both counters by the same amount.
void ManualClock::AdvanceMilliseconds(qint64 milliseconds) {
  wallMilliseconds_ += milliseconds;
  bootMilliseconds_ += milliseconds;
}

}  // namespace quellora
