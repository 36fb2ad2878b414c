/*
 * Checks the idle-time reader against the running X server. Two readings taken 300 ms apart must
 * rise, and a fake pointer move sent through XTest on a separate connection must bring the next
 * reading below the last. With no display the reader reports nothing.
 */
#include "platform/X11IdleTime.h"

#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quellora {
namespace {

TEST(X11IdleTime, GrowsWithoutInputAndDropsOnInput) {
  if (QGuiApplication::platformName() != u"xcb") GTEST_SKIP() << "needs an X server";
  X11IdleTime idle;
  const std::optional<qint64> first = idle.IdleMilliseconds();
  ASSERT_TRUE(first.has_value()) << "the test server has the screen-saver extension";
  QThread::msleep(300);
  const std::optional<qint64> later = idle.IdleMilliseconds();
  ASSERT_TRUE(later.has_value());
  EXPECT_GT(*later, *first);

  Display *display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XTestFakeRelativeMotionEvent(display, 5, 5, 0);
  // XSync makes the server handle the motion before the next reading is taken, so the drop is not
  // left to a race.
  XSync(display, False);
  XCloseDisplay(display);
  const std::optional<qint64> afterInput = idle.IdleMilliseconds();
  ASSERT_TRUE(afterInput.has_value());
  EXPECT_LT(*afterInput, *later);
}

TEST(X11IdleTime, WithoutAnXDisplayIsUnavailable) {
  EXPECT_EQ(X11IdleTime(nullptr).IdleMilliseconds(), std::nullopt);
  if (QGuiApplication::platformName() != u"xcb") {
    EXPECT_EQ(X11IdleTime().IdleMilliseconds(), std::nullopt);
  }
}

}  // namespace
}  // namespace quellora
