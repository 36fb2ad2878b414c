/*
 * Checks PlaceClearOf against a 1024x768 screen: each case gives a window, an area to keep clear
 * and the top-left point the window should end at.
 */
#include "widgets/ScreenPlace.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

TEST(ScreenPlaceTest, MovesTheLeastThatClearsTheAreaAndStaysOnScreen) {
  const QRect screen(0, 0, 1024, 768);
  struct Case {
    const char *what;
    QRect window, keepClear;
    QPoint expected;
  };
  // Expected points keep a 5-pixel gap from the area, e.g. the bottom-panel case gives y = 744 - 5
  // - 281 = 458.
  const Case cases[] = {
      {"apart", {600, 400, 393, 281}, {1000, 745, 22, 22}, {600, 400}},
      {"no area", {626, 482, 393, 281}, {}, {626, 482}},
      {"bottom panel: above", {626, 482, 393, 281}, {990, 744, 22, 22}, {626, 744 - 5 - 281}},
      {"top panel: below", {626, 5, 393, 281}, {990, 2, 22, 22}, {626, 24 + 5}},
      // A window as tall as the screen can only step aside.
      {"beside", {626, 0, 393, 768}, {990, 744, 22, 22}, {990 - 5 - 393, 0}},
      {"no room anywhere", {0, 0, 1024, 768}, {500, 300, 22, 22}, {0, 0}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(PlaceClearOf(c.window, c.keepClear, screen), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quellora
