#pragma once

#include <QString>

namespace quellora {

// What the environment says about the display the program starts on.
struct DisplayEnvironment {
  QString qtPlatform;      // QT_QPA_PLATFORM
  QString waylandDisplay;  // WAYLAND_DISPLAY
  QString sessionType;     // XDG_SESSION_TYPE
  QString x11Display;      // DISPLAY
};

DisplayEnvironment CurrentDisplayEnvironment();

// The Qt platform to start on, or empty for Qt's own choice. Under Wayland the program runs
// through XWayland: its frameless windows (the clock, the today window, the popup) place
// themselves, which Wayland does not allow a client. A platform the user set wins, and without
// an X display there is no XWayland to run on.
QString ChooseDisplayPlatform(const DisplayEnvironment &environment);

}  // namespace quellora
