#pragma once

#include <QPoint>
#include <QRect>

namespace quellora {

// Where a window at `window` goes so that it leaves `keepClear` (the notification icon) visible:
// its own place when they do not meet; otherwise just above or below the area, or failing that
// beside it, whichever moves it least and keeps it wholly inside `screen`. Panels lie along an
// edge, so moving across them is tried first. An empty area, or no place that fits, leaves the
// window where it was.
QPoint PlaceClearOf(const QRect &window, const QRect &keepClear, const QRect &screen);

}  // namespace quellora
