/*
 * Picks a new position for a window that overlaps an area that must stay visible, trying spots
 * above and below the area first, then beside it.
 */
#include "widgets/ScreenPlace.h"

#include <initializer_list>
#include <optional>

namespace quellora {
namespace {

constexpr int kGap = 5;

std::optional<QPoint> Nearest(const QRect &window, const QRect &screen,
                              std::initializer_list<QPoint> candidates) {
  std::optional<QPoint> best;
  for (const QPoint &place : candidates) {
    // A candidate is skipped unless the window would lie wholly on the screen there.
    if (!screen.contains(QRect(place, window.size()))) continue;
    // The Manhattan distance from the current top-left decides; on a tie the earlier candidate,
    // above or left, is kept.
    if (!best || (place - window.topLeft()).manhattanLength() <
                     (*best - window.topLeft()).manhattanLength()) {
      best = place;
    }
  }
  return best;
}

}  // namespace

QPoint PlaceClearOf(const QRect &window, const QRect &keepClear, const QRect &screen) {
  if (keepClear.isEmpty() || !window.intersects(keepClear)) return window.topLeft();
  // The window's bottom ends kGap pixels clear: keepClear top 1040, height 300 puts the top at 735
  // and the bottom row at 1034.
  const int above = keepClear.top() - kGap - window.height();
  // QRect's bottom() is the last row inside, so one is added before the gap.
  const int below = keepClear.bottom() + 1 + kGap;
  if (auto place = Nearest(window, screen, {{window.x(), above}, {window.x(), below}})) {
    return *place;
  }
  const int left = keepClear.left() - kGap - window.width();
  const int right = keepClear.right() + 1 + kGap;
  if (auto place = Nearest(window, screen, {{left, window.y()}, {right, window.y()}})) {
    return *place;
  }
  return window.topLeft();
}

}  // namespace quellora
