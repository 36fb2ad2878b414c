/*
 * Checks the geometry WindowChrome gives its named edge pieces and a title button, for a 386x278
 * window and after a resize, and that the top-left piece moves the window as far as the mouse
 * moves.
 */
#include "Controls.h"
#include "widgets/GraphicButton.h"
#include "widgets/WindowChrome.h"

#include <QTest>

namespace quellora {
namespace {

using test::FindControl;

TEST(WindowChromeTest, LaysOutTheStripAndEdgesForTheWindowSize) {
  QWidget window;
  window.resize(386, 278);
  WindowChrome chrome(&window, QStringLiteral("提醒："));
  auto *close =
      new GraphicButton(QStringLiteral("关闭按钮"), QString(), &window, ChromeIcon::Close);
  chrome.PlaceTitleButton(close, 1);
  // The middle strip fills the width between two 25-pixel corners: 386 - 25 - 25 = 336; the right
  // and bottom edges are 2 pixels thick.
  EXPECT_EQ(FindControl(&window, QStringLiteral("中间标签"))->geometry(), QRect(25, 0, 336, 25));
  EXPECT_EQ(FindControl(&window, QStringLiteral("右上标签"))->geometry(), QRect(361, 0, 25, 25));
  EXPECT_EQ(FindControl(&window, QStringLiteral("右边标签"))->geometry(), QRect(384, 25, 2, 253));
  EXPECT_EQ(FindControl(&window, QStringLiteral("底边标签"))->geometry(), QRect(0, 276, 386, 2));
  // The close button is 15 pixels square, 5 from the top and 6 from the right edge.
  EXPECT_EQ(close->geometry(), QRect(386 - 15 - 6, 5, 15, 15));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("提醒："));

  window.show();
  // Resizing the shown window changes the layout: 500 - 50 gives a middle strip of 450.
  window.resize(500, 300);
  EXPECT_EQ(FindControl(&window, QStringLiteral("中间标签"))->width(), 450);
  EXPECT_EQ(close->x(), 500 - 15 - 6);
}

TEST(WindowChromeTest, TopLeftPieceDragsTheWindowWhenTheSystemCannot) {
  QWidget window;
  window.resize(300, 200);
  WindowChrome chrome(&window, QStringLiteral("拖动"));
  window.move(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget *piece = FindControl(&window, QStringLiteral("左上标签"));
  const QPoint start = window.pos();
  QTest::mousePress(piece, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(piece, QPoint(60, 40));
  QTest::mouseRelease(piece, Qt::LeftButton, {}, QPoint(60, 40));
  EXPECT_EQ(window.pos() - start, QPoint(50, 30));
}

}  // namespace
}  // namespace quellora
