/*
 * Reads the four display variables from the environment and decides from them whether to force Qt
 * onto xcb; an empty result leaves the platform to Qt.
 */
#include "app/DisplayPlatform.h"

#include <QtGlobal>

namespace quellora {

DisplayEnvironment CurrentDisplayEnvironment() {
  return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("WAYLAND_DISPLAY"),
          qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("DISPLAY")};
}

QString ChooseDisplayPlatform(const DisplayEnvironment &environment) {
  if (!environment.qtPlatform.isEmpty()) return {};
  const bool wayland =
      !environment.waylandDisplay.isEmpty() ||
      environment.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
  // For example, a Wayland session with DISPLAY set gives xcb, and DISPLAY empty gives empty.
  if (!wayland || environment.x11Display.isEmpty()) return {};
  return QStringLiteral("xcb");
}

}  // namespace quellora
