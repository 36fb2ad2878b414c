#pragma once

#include <functional>

namespace quellora {

// Tells the program at once when the wall clock was set (by hand, by NTP stepping it, after a
// resume from a long sleep) or the time zone changed, so that what fell due in between is looked
// at without waiting for the next tick to notice the jump.
class ClockChangeWatch {
 public:
  virtual ~ClockChangeWatch() = default;

  // From now on `clockSet` runs on the event loop after each setting of the wall clock and
  // `zoneChanged` after each change of the time zone this process lives in. False when the
  // system cannot report clock settings; the zone is then still watched where it can be.
  virtual bool Watch(std::function<void()> clockSet, std::function<void()> zoneChanged) = 0;
};

}  // namespace quellora
