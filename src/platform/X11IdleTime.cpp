/*
 * Reports how long the user has been idle through the X screen-saver extension, on the
 * application's display or on one passed in. The display is kept only when the server offers the
 * extension, so without it, or when the query fails, IdleMilliseconds answers nothing.
 */
#include "platform/X11IdleTime.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace quellora {
namespace {

Display *ApplicationDisplay() {
  auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
  if (app == nullptr) return nullptr;
  auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->display() : nullptr;
}

}  // namespace

X11IdleTime::X11IdleTime() : X11IdleTime(ApplicationDisplay()) {}

X11IdleTime::X11IdleTime(Display *display) {
  int eventBase = 0;
  int errorBase = 0;
  if (display != nullptr && XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
    display_ = display;
  }
}

std::optional<qint64> X11IdleTime::IdleMilliseconds() {
  if (display_ == nullptr) return std::nullopt;
  XScreenSaverInfo info{};
  if (XScreenSaverQueryInfo(display_, XDefaultRootWindow(display_), &info) == 0) {
    return std::nullopt;
  }
  // The extension gives the idle time in milliseconds already.
  return static_cast<qint64>(info.idle);
}

}  // namespace quellora
