#include "platform/Uptime.h"

#include <ctime>

namespace quellora {

qint64 BootClockUptime::Milliseconds() const {
  // CLOCK_BOOTTIME, unlike CLOCK_MONOTONIC, keeps counting while the computer is suspended, so a
  // laptop woken after a night counts that night as running time.
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace quellora
