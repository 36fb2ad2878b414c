#include "platform/MonitorPower.h"

#include <QGuiApplication>

// After Qt: Xlib defines macros (None, Bool, Status) that Qt's headers also use as names.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace quellora {
namespace {

int g_x11Errors = 0;

int CountX11Error(Display *, XErrorEvent *) {
  ++g_x11Errors;
  return 0;
}

}  // namespace

bool ForceX11DisplayOff(const QByteArray &displayName) {
  Display *display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
  if (display == nullptr) {
    return false;
  }
  bool done = false;
  int eventBase = 0;
  int errorBase = 0;
  if (DPMSQueryExtension(display, &eventBase, &errorBase) && DPMSCapable(display)) {
    // Xlib's default handler ends the process on an error; a refused request only means that
    // the monitor stays on.
    g_x11Errors = 0;
    const XErrorHandler previous = XSetErrorHandler(&CountX11Error);
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display, &level, &enabled);
    // The server only forces a level while DPMS is switched on.
    if (!enabled) {
      DPMSEnable(display);
    }
    DPMSForceLevel(display, DPMSModeOff);
    XSync(display, False);
    XSetErrorHandler(previous);
    done = g_x11Errors == 0;
  }
  XCloseDisplay(display);
  return done;
}

void MonitorOffIfX11() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    ForceX11DisplayOff();
  }
}

}  // namespace quellora
