/*
 * Checks, case by case, that ChooseDisplayPlatform returns "xcb" only when a Wayland display or a
 * Wayland session type in any letter case is seen, an X display exists for XWayland, and the user
 * named no platform of their own. Every other case returns an empty string.
 */
#include "app/DisplayPlatform.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

TEST(DisplayPlatformTest, WaylandSessionsRunThroughXWaylandUnlessTheUserChose) {
  struct Case {
    const char *what;
    // The four fields, in order, are the user's chosen platform, the Wayland display, the session
    // type and the X display, as the case names show.
    DisplayEnvironment environment;
    const char *platform;
  };
  const Case cases[] = {
      {"X11 session", {"", "", "x11", ":0"}, ""},
      {"Wayland display", {"", "wayland-0", "", ":0"}, "xcb"},
      {"Wayland session type only", {"", "", "wayland", ":1"}, "xcb"},
      {"session type in capitals", {"", "", "Wayland", ":1"}, "xcb"},
      {"the user's own choice", {"wayland", "wayland-0", "wayland", ":0"}, ""},
      {"the user's offscreen", {"offscreen", "wayland-0", "", ":0"}, ""},
      {"no XWayland to run on", {"", "wayland-0", "wayland", ""}, ""},
      {"nothing known", {"", "", "", ""}, ""},
  };
  for (const Case &c : cases) {
    // Streaming the case's label names the failing row in the message.
    EXPECT_EQ(ChooseDisplayPlatform(c.environment), QString::fromLatin1(c.platform)) << c.what;
  }
}

}  // namespace
}  // namespace quellora
