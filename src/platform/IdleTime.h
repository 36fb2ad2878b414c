#pragma once

#include <QtGlobal>

#include <optional>

namespace quellora {

// How long the user has left keyboard and pointer alone.
class IdleTime {
 public:
  virtual ~IdleTime() = default;

  // Milliseconds since the last keyboard or pointer input of the session; nothing when the
  // session cannot tell (no X server or no screen-saver extension), in which case no idle rule
  // should act.
  virtual std::optional<qint64> IdleMilliseconds() = 0;
};

}  // namespace quellora
