#pragma once

#include "platform/IdleTime.h"

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name for Display

namespace quellora {

// Idle time from the X screen-saver extension, which the server resets on every key and pointer
// event of any client.
class X11IdleTime final : public IdleTime {
 public:
  // Uses the application's X display; none under another platform (Wayland, offscreen).
  X11IdleTime();
  // Uses `display`, which must outlive this object; null means no X session.
  explicit X11IdleTime(_XDisplay *display);

  std::optional<qint64> IdleMilliseconds() override;

 private:
  _XDisplay *display_ = nullptr;  // null when the server has no screen-saver extension
};

}  // namespace quellora
