/*
 * Exercises the desktop clock window: the digit painter that copies only changed glyphs onto the
 * panel, the window's clamped and remembered place, opacity and click-through, its menu and
 * always-on-top toggle, skin reloads, and the host that opens and closes it. The fixture gives
 * each test its own SettingsStore and a ManualClock, and passes both to each DesktopClock through
 * DesktopClockServices. Expectations are checked by reading that store back. Place writes are
 * deferred on a timer named placeWrite, and WaitUntilPlaceWritten waits on that timer.
 */
#include "TestEnvironment.h"
#include "calendar/DesktopClock.h"
#include "calendar/DigitClockPainter.h"
#include "common/Clock.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace quellora {
namespace {

// Only the glyphs that change are copied, and the panel then shows exactly the time.
TEST(DigitClockPainter, CopiesOnlyChangedGlyphs) {
  DigitClockPainter painter;
  QImage digits, panel;
  // Passing empty images makes the painter fill them, and the checks below pin the resulting panel
  // and glyph sizes.
  painter.SetClockPictures(&digits, &panel);
  EXPECT_EQ(panel.size(), QSize(120, 50));
  EXPECT_EQ(painter.GlyphWidth(), 12);
  EXPECT_EQ(painter.GlyphHeight(), 19);
  // Eight cells are centred: six digits and two separators, 8 × 12 = 96 pixels. So X0 = (120 - 96)
  // / 2 + 2 = 14, and likewise Y0 = (50 - 19) / 2 + 1 = 16.
  EXPECT_EQ(painter.X0(), (120 - 8 * 12) / 2 + 2);
  EXPECT_EQ(painter.Y0(), (50 - 19) / 2 + 1);

  // Cuts glyph-sized cell k (0 to 7) out of the panel so it can be compared with the source digit.
  const auto glyphAt = [&](int k) {
    return panel.copy(painter.PositionX(k), painter.Y0(), 12, 19);
  };
  const auto glyph = [&](int g) { return digits.copy(g * 12, 0, 12, 19); };
  struct Step {
    int h, m, s, copied;
  };
  // Each step gives a time and how many glyphs DrawClockTime should report copied. The first draw
  // fills all six digit cells, 10:00:00 then changes all six again, and 10:00:01 changes only the
  // last seconds digit. Drawing the same time again copies none.
  const Step steps[] = {{9, 59, 59, 6}, {10, 0, 0, 6}, {10, 0, 1, 1}, {10, 0, 1, 0}};
  QRect changed;
  for (const Step &s : steps) {
    EXPECT_EQ(painter.DrawClockTime(digits, &panel, s.h, s.m, s.s, &changed), s.copied)
        << s.h << ":" << s.m << ":" << s.s;
    // Cells 2 and 5 hold separators, marked -1 and skipped, so only digit cells are compared.
    const int shown[] = {s.h / 10, s.h % 10, -1, s.m / 10, s.m % 10, -1, s.s / 10, s.s % 10};
    for (int k = 0; k < 8; ++k) {
      if (shown[k] >= 0) {
        EXPECT_EQ(glyphAt(k), glyph(shown[k])) << k;
      }
    }
  }
  // Only the seconds ones digit changes, from 1 to 2, so the reported changed rectangle is exactly
  // cell 7.
  painter.DrawClockTime(digits, &panel, 10, 0, 2, &changed);
  EXPECT_EQ(changed, QRect(painter.PositionX(7), painter.Y0(), 12, 19));
}

class DesktopClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = std::make_unique<SettingsStore>(test::FreshFolder(QStringLiteral("clock")) +
                                               QStringLiteral("/config.ini"));
  }
  DesktopClockServices Services() {
    return DesktopClockServices{.clock = clock, .settings = *settings};
  }
  // Fails the test if the clock has no placeWrite timer; otherwise waits up to five seconds for
  // that timer to stop.
  static void WaitUntilPlaceWritten(QWidget &window) {
    auto *write = window.findChild<QTimer *>(QStringLiteral("placeWrite"));
    ASSERT_NE(write, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([write] { return !write->isActive(); }, 5000));
  }
  ManualClock clock{DateTime::FromParts(2026, 3, 14, 9, 59, 59)};
  // Held by pointer so SetUp can build it on the config.ini of that test's folder.
  std::unique_ptr<SettingsStore> settings;
};

TEST_F(DesktopClockTest, PlaceIsClampedAndRemembered) {
  // The stored place is off screen. x 5000 is pulled back to the screen width minus the 120-pixel
  // clock width, and y -20 is pulled up to 0.
  EXPECT_TRUE(WriteText(*settings, settingkeys::kClockX, QStringLiteral("5000")));
  EXPECT_TRUE(WriteText(*settings, settingkeys::kClockY, QStringLiteral("-20")));
  {
    DesktopClock clock(Services());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(clock.x(), screen.width() - 120);
    EXPECT_EQ(clock.y(), 0);
    // Constructing the clock marks it open in the settings. Destroying it at the end of the block
    // writes 0, which is checked after the block.
    EXPECT_TRUE(ReadFlag(*settings, settingkeys::kClockOpen));
    clock.show();
    clock.move(100, 120);
    QCoreApplication::processEvents();
    // The place is written once the window rests.
    WaitUntilPlaceWritten(clock);
    EXPECT_EQ(ReadText(*settings, settingkeys::kClockX), QStringLiteral("100"));
    EXPECT_EQ(ReadText(*settings, settingkeys::kClockY), QStringLiteral("120"));
    // The tick timer is found by its object name and must fire every 1000 ms.
    auto *tick = clock.findChild<QTimer *>(QStringLiteral("时钟1"));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->interval(), 1000);
    EXPECT_TRUE(tick->isActive());
  }
  EXPECT_EQ(ReadText(*settings, settingkeys::kClockOpen), QStringLiteral("0"));
}

// Dragged by hand (no window manager moves it here), the clock follows the pointer, and its
// place is written once, both keys together, when the drag has come to rest; a clock closed
// before then still keeps where it was left.
TEST_F(DesktopClockTest, ADragWritesThePlaceOnceItRests) {
  // Runs once waiting for the deferred write and once destroying the clock straight after the
  // release.
  for (const bool closeAtOnce : {false, true}) {
    SCOPED_TRACE(closeAtOnce);
    auto clock = std::make_unique<DesktopClock>(Services());
    clock->show();
    clock->move(50, 60);
    QCoreApplication::processEvents();
    WaitUntilPlaceWritten(*clock);
    const int writesBefore = settings->FileWrites();
    auto *panel = clock->findChild<QWidget *>(QStringLiteral("时钟画板"));
    ASSERT_NE(panel, nullptr);
    const QPoint grab(10, 10);
    QTest::mousePress(panel, Qt::LeftButton, {}, grab);
    QPoint global = panel->mapToGlobal(grab);
    // Forty moves of (3, 2) carry the pointer 120 right and 80 down, so the window should end at
    // (170, 140).
    for (int step = 0; step < 40; ++step) {
      global += QPoint(3, 2);
      // Move events are sent directly with the left button held, so the panel sees a drag without
      // any window manager involved.
      QMouseEvent move(QEvent::MouseMove, panel->mapFromGlobal(global), global, Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(panel, &move);
      QCoreApplication::processEvents();
    }
    QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->mapFromGlobal(global));
    EXPECT_EQ(clock->pos(), QPoint(50 + 120, 60 + 80));
    // An unchanged FileWrites count shows nothing was saved while the pointer moved.
    EXPECT_EQ(settings->FileWrites(), writesBefore) << "written while dragged";
    if (closeAtOnce) {
      clock.reset();
    } else {
      WaitUntilPlaceWritten(*clock);
    }
    // Waiting costs one write. Destroying the clock early still saves the pending place and adds
    // one more write, so that case expects two.
    EXPECT_EQ(settings->FileWrites(), writesBefore + 1 + (closeAtOnce ? 1 : 0));
    EXPECT_EQ(ReadNumber(*settings, settingkeys::kClockX), 170);
    EXPECT_EQ(ReadNumber(*settings, settingkeys::kClockY), 140);
  }
}

// A panel along the top that reserves no room puts the notification icon in the clock's corner.
TEST_F(DesktopClockTest, FirstPlaceKeepsOffTheNotificationIcon) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // A 22-pixel icon near the top right of the screen, one pixel below its top edge.
  const QRect icon(screen.right() - 60, screen.top() + 1, 22, 22);
  DesktopClockServices services = Services();
  services.trayIconArea = [icon] { return icon; };
  DesktopClock clock(services);
  EXPECT_FALSE(clock.geometry().intersects(icon)) << clock.x() << "," << clock.y();
  EXPECT_TRUE(screen.contains(clock.geometry()));
}

TEST_F(DesktopClockTest, OpacityLevelsAndClickThrough) {
  // Levels 10 to 100 in steps of ten map to these alpha values, ending at 255.
  const int table[] = {26, 52, 80, 106, 132, 158, 184, 210, 236, 255};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(DesktopClock::OpacityOfLevel((i + 1) * 10), table[i]);

  DesktopClock clock(Services());
  // A newly built clock reports 0 before any level is chosen.
  EXPECT_EQ(clock.Opacity(), 0);
  clock.ChooseOpacityLevel(100);
  EXPECT_EQ(clock.Opacity(), 255);
  clock.MakeClickThrough();
  // Click-through at full opacity lowers alpha to 254, while at level 30 it keeps 80.
  EXPECT_EQ(clock.Opacity(), 254);
  EXPECT_TRUE(clock.windowFlags().testFlag(Qt::WindowTransparentForInput));
  clock.ChooseOpacityLevel(30);
  clock.MakeClickThrough();
  EXPECT_EQ(clock.Opacity(), 80);
}

TEST_F(DesktopClockTest, MenuAndAlwaysOnTop) {
  DesktopClock clock(Services());
  QStringList items;
  for (QAction *a : clock.Menu()->actions()) items << a->text();
  // The empty strings are the menu's separators.
  EXPECT_EQ(items, (QStringList{"换肤", "透明度", "", "鼠标穿透", "总在最前", "", "退出"}));
  EXPECT_FALSE(clock.OnTop());
  clock.ToggleOnTop();
  EXPECT_TRUE(clock.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(ReadText(*settings, settingkeys::kClockOnTop), QStringLiteral("1"));
  clock.ToggleOnTop();
  EXPECT_EQ(ReadText(*settings, settingkeys::kClockOnTop), QStringLiteral("0"));
}

// A new skin gives the open clock the new pictures, drawn with the time at once.
TEST_F(DesktopClockTest, TakesTheNewSkin) {
  QImage panel(140, 60, QImage::Format_RGB32);
  panel.fill(Qt::yellow);
  QImage digits = DigitClockPainter::BuiltInDigits();
  bool skinned = false;
  DesktopClockServices s = Services();
  // Returns empty pictures until skinned is set, so the clock starts on its built-in 120 by 50
  // panel.
  s.pictures = [&] { return skinned ? std::pair{panel, digits} : std::pair{QImage(), QImage()}; };
  DesktopClock clock(s);
  EXPECT_EQ(clock.size(), QSize(120, 50));
  skinned = true;
  // Setting this dynamic property makes the clock reload its pictures at once, as the size check
  // right after shows. The painter recentres the digits to (140 - 96) / 2 + 2 = 24.
  clock.setProperty("quelloraSkinGeneration", 7);
  EXPECT_EQ(clock.size(), QSize(140, 60));
  EXPECT_EQ(clock.Painter().X0(), (140 - 8 * 12) / 2 + 2);
}

// 退出 is the tray's 时钟: the clock closes and does not come back at the next start.
TEST_F(DesktopClockTest, HostTogglesAndRemembers) {
  DesktopClockHost host(Services());
  // The fresh settings remember nothing, so no window opens.
  host.OpenIfRemembered();
  EXPECT_FALSE(host.IsOpen());
  host.Toggle();
  ASSERT_TRUE(host.IsOpen());
  EXPECT_EQ(ReadText(*settings, settingkeys::kDesktopClockShown), QStringLiteral("1"));
  // The host closes the window at once, but the window itself is deleted later.
  emit host.Window()->ExitRequested();
  EXPECT_FALSE(host.IsOpen());
  // Runs pending deleteLater calls so the window is destroyed, and its kClockOpen write lands,
  // before the reads.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ReadText(*settings, settingkeys::kDesktopClockShown), QStringLiteral("0"));
  EXPECT_EQ(ReadText(*settings, settingkeys::kClockOpen), QStringLiteral("0"));
}

}  // namespace
}  // namespace quellora
