#include "widgets/WindowFader.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>

#include <xcb/xcb.h>

namespace quellora {
namespace {

// A connection of the test's own to the X server: reading the screen through it neither flushes
// nor reads the program's connection, so a step shows only if the fader itself sent it.
class ScreenReader {
 public:
  ScreenReader() : conn_(xcb_connect(nullptr, nullptr)) {}
  ~ScreenReader() { xcb_disconnect(conn_); }
  ScreenReader(const ScreenReader &) = delete;
  ScreenReader &operator=(const ScreenReader &) = delete;

  bool Connected() const { return xcb_connection_has_error(conn_) == 0; }

  bool CompositorRuns() {
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, 13, "_NET_WM_CM_S0"), nullptr);
    if (atom == nullptr) return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(conn_, xcb_get_selection_owner(conn_, atom->atom), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
  }

  // The colour on screen at (x, y) as 0xRRGGBB.
  std::uint32_t Pixel(int x, int y) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        conn_,
        xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, ~0U),
        nullptr);
    std::uint32_t pixel = 0;
    if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
      const std::uint8_t *data = xcb_get_image_data(image);
      pixel = std::uint32_t(data[2]) << 16 | std::uint32_t(data[1]) << 8 | data[0];
    }
    std::free(image);
    return pixel;
  }

 private:
  xcb_connection_t *conn_;
};

// Waits for `done` without running the program's event loop.
bool WaitWithoutEvents(const std::function<bool()> &done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// `window` over `below` at the given opacity, as the compositor blends them.
std::uint32_t Blend(std::uint32_t window, std::uint32_t below, int opacity) {
  std::uint32_t blended = 0;
  for (int shift : {0, 8, 16}) {
    const int w = int(window >> shift & 0xFF);
    const int b = int(below >> shift & 0xFF);
    blended |= std::uint32_t(b + (w - b) * opacity / 255) << shift;
  }
  return blended;
}

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 4) return false;
  }
  return true;
}

TEST(FadeOnScreenTest, EveryStepShowsAtOnceWithNoOtherEvent) {
  ScreenReader screen;
  ASSERT_TRUE(screen.Connected());
  ASSERT_TRUE(WaitWithoutEvents([&] { return screen.CompositorRuns(); })) << "no compositor";

  const std::uint32_t red = 0xFF0000;
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setStyleSheet(QStringLiteral("background: #ff0000"));
  window.setGeometry(300, 200, 240, 160);
  WindowFader fader(&window, QStringLiteral("in"), QStringLiteral("out"));
  fader.SetOpacity(0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(300);  // the window manager frames and places it
  const QPoint centre = window.mapToGlobal(window.rect().center());
  const std::uint32_t below = screen.Pixel(centre.x(), centre.y());
  ASSERT_FALSE(Near(below, red)) << "the transparent window is seen";

  // From here on the program handles no event: only the fader can make a step reach the screen.
  const auto expectOnScreen = [&](int opacity) {
    const std::uint32_t wanted = Blend(red, below, opacity);
    std::uint32_t seen = 0;
    const bool shown = WaitWithoutEvents([&] {
      seen = screen.Pixel(centre.x(), centre.y());
      return Near(seen, wanted);
    });
    return shown ? ::testing::AssertionSuccess()
                 : ::testing::AssertionFailure() << "opacity " << opacity << ": screen shows "
                                                 << std::hex << seen << ", wanted " << wanted;
  };
  for (int step = 1; step <= 26; ++step) {
    fader.FadeInStep();
    ASSERT_TRUE(expectOnScreen(fader.Opacity())) << "fading in, step " << step;
  }
  EXPECT_EQ(fader.Opacity(), 255);
  for (int step = 1; step <= 26; ++step) {
    fader.FadeOutStep();
    ASSERT_TRUE(expectOnScreen(fader.Opacity())) << "fading out, step " << step;
  }
}

}  // namespace
}  // namespace quellora
