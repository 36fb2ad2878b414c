/*
 * Tests SkinPainter on windows built in the test, with a SkinStore that has loaded nothing and so
 * reads the built-in purple skin. Labels carrying a "tag" property stand for the pieces of the
 * window chrome, and SkinButtons carry tag strings that the painter reads. Tests run the painter's
 * Apply steps, then compare geometry and palette colours, and compare the pixels of composed
 * button pictures with the skin's own pictures. InkColumns finds where a composed picture differs
 * from a bare base, so icon and caption placement can be measured without knowing the font's exact
 * glyphs.
 */
#include "Controls.h"
#include "ScopedFont.h"
#include "skin/SkinButton.h"
#include "skin/SkinPainter.h"
#include "skin/SkinStore.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace quellora {
namespace {

using test::FindControl;

// The window owns the new label. The object name lets tests find it, and the "tag" property is
// what the painter reads.
QLabel *Tagged(QWidget *window, const char *tag) {
  auto *label = new QLabel(window);
  label->setObjectName(QString::fromUtf8(tag) + QStringLiteral("标签"));
  label->setProperty("tag", QString::fromUtf8(tag));
  return label;
}

// Both sides are converted to one format, so pixel comparisons do not depend on how a pixmap was
// stored.
QImage ImageOf(const QPixmap &p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(SkinPainterTest, ChromeOfA386By278Window) {
  SkinStore store;
  SkinPainter painter(store);
  QWidget window;
  window.resize(386, 278);
  window.setWindowTitle(QStringLiteral("提醒："));
  for (const char *tag : {"左上", "中间", "右上", "左边", "底边", "右边"}) Tagged(&window, tag);
  auto *close = new SkinButton(QStringLiteral("关闭按钮"), QStringLiteral("X关闭"), &window);
  auto *minimise = new SkinButton(QStringLiteral("最小化按钮"), QStringLiteral("X最小"), &window);
  auto *open = new SkinButton(QStringLiteral("打开按钮"), QStringLiteral("X打开"), &window);
  for (SkinButton *b : {close, minimise, open}) b->setGeometry(40, 60, 15, 15);

  // ApplyChrome lays out the pieces and sets the painter's size; ApplyButtons then places the
  // title-strip buttons.
  painter.ApplyChrome(&window);
  painter.ApplyButtons(&window);

  // For 386x278: the corners are 25 square, and 中间 spans 386 - 2*25 = 336 from x = 25. The side
  // edges are 2 wide and 278 - 25 = 253 tall. The bottom edge starts at y = 278 - 2 = 276.
  const QList<QPair<const char *, QRect>> expected{
      {"左上标签", {0, 0, 25, 25}},   {"中间标签", {25, 0, 336, 25}},
      {"右上标签", {361, 0, 25, 25}}, {"左边标签", {0, 25, 2, 253}},
      {"底边标签", {0, 276, 386, 2}}, {"右边标签", {384, 25, 2, 253}}};
  for (const auto &[name, rect] : expected) {
    EXPECT_EQ(FindControl(&window, QString::fromUtf8(name))->geometry(), rect) << name;
  }
  EXPECT_EQ(FindControl<QLabel>(&window, QStringLiteral("中间标签"))->text(),
            QStringLiteral("提醒："));
  EXPECT_EQ(painter.Width(), 386);
  EXPECT_EQ(painter.Height(), 278);
  EXPECT_EQ(window.palette().color(QPalette::Window),
            painter.SkinColour(QStringLiteral("窗口底色")));
  // Close sits at x = 386 - 15 - 6 = 365 and minimise at 386 - 30 - 9 = 347, both at y = 5.
  EXPECT_EQ(close->pos(), QPoint(386 - 15 - 6, 5));
  EXPECT_EQ(minimise->pos(), QPoint(386 - 30 - 9, 5));
  EXPECT_EQ(open->pos(), QPoint(40, 60));  // not a title-strip button
  // The close button's hover picture is the skin's 点燃关闭 item.
  EXPECT_EQ(ImageOf(close->Picture(SkinButton::Hover)),
            ImageOf(painter.SkinPicture(QStringLiteral("点燃关闭"))));

  // A size given by the caller wins over the window's own, and the buttons can stay put.
  painter.ApplyChrome(&window, 560, 350);
  close->move(1, 1);
  // With true, the buttons keep their places, so close stays where it was moved.
  painter.ApplyButtons(&window, true);
  // The explicit 560 width gives the title strip 560 - 2*25 = 510.
  EXPECT_EQ(FindControl(&window, QStringLiteral("中间标签"))->width(), 510);
  EXPECT_EQ(close->pos(), QPoint(1, 1));
}

TEST(SkinPainterTest, TopLeftPieceMovesTheWindowWhenTheSystemCannot) {
  SkinStore store;
  SkinPainter painter(store);
  QWidget window;
  window.resize(300, 200);
  QLabel *piece = Tagged(&window, "左上");
  painter.ApplyChrome(&window);
  window.move(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QPoint start = window.pos();
  // The press at (10,10) and release at (60,40) make a drag of (50,30), and the window must move
  // by the same.
  QTest::mousePress(piece, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(piece, QPoint(60, 40));
  QTest::mouseRelease(piece, Qt::LeftButton, {}, QPoint(60, 40));
  // The check is against the position after showing, because the window manager may place the
  // window elsewhere than (100,100).
  EXPECT_EQ(window.pos() - start, QPoint(50, 30));
}

// The columns where a composed picture differs from the bare base: where icon and caption lie.
std::pair<int, int> InkColumns(const QImage &composed, const QImage &bare) {
  // left starts past the last column and right before the first, so identical pictures give
  // {width, -1}.
  int left = composed.width();
  int right = -1;
  for (int y = 0; y < composed.height(); ++y) {
    for (int x = 0; x < composed.width(); ++x) {
      if (composed.pixel(x, y) != bare.pixel(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return {left, right};
}

TEST(SkinPainterTest, TextButtonShowsIconAndCaptionCentredAsAPair) {
  SkinStore store;
  SkinPainter painter(store);
  QWidget window;
  auto *button =
      new SkinButton(QStringLiteral("图形按钮1"), QStringLiteral("T取消图标不转换"), &window);
  button->setGeometry(10, 10, 74, 24);
  // The T tag splits into the icon item 取消图标 and the caption 不转换.
  EXPECT_EQ(SkinPainter::IconOfTag(TagOf(button)), QStringLiteral("取消图标"));
  EXPECT_EQ(SkinPainter::CaptionOfTag(TagOf(button)), QStringLiteral("不转换"));
  painter.ApplyButtons(&window);

  const QImage composed = ImageOf(button->Picture(SkinButton::Normal));
  ASSERT_EQ(composed.size(), QSize(74, 24));
  // The base picture at the same size, with no caption or icon, is the reference for finding ink.
  const QImage bare =
      ImageOf(painter.ComposeButtonPicture({74, 24}, QStringLiteral("正常按钮"), QString(),
                                           QString(), IconLayout::Beside, button->font()));
  const auto [left, right] = InkColumns(composed, bare);
  // The first column of the icon that is not white (transparent once composed).
  const QImage icon = ImageOf(painter.SkinPicture(QStringLiteral("取消图标")));
  // 16 means no inked column yet; the outer loop stops at the first column with a non-white pixel.
  int iconInk = 16;
  for (int x = 0; x < 16 && iconInk == 16; ++x) {
    for (int y = 0; y < 16; ++y) {
      // Only the colour bits are compared, so alpha does not count.
      if ((icon.pixel(x, y) & 0xffffff) != 0xffffff) iconInk = x;
    }
  }
  const int textWidth = QFontMetrics(button->font()).horizontalAdvance(QStringLiteral("不转换"));
  // The pair is a 16-pixel icon, a 5-pixel gap and the caption; a 48-pixel caption gives 16 + 5 +
  // 48 = 69.
  const int pairWidth = 16 + 5 + textWidth;
  // The first inked column, minus the icon's leading white, gives where the pair starts.
  const int pairLeft = left - iconInk;
  // The pair's centre lies within a pixel of 37, half of the 74-pixel width.
  EXPECT_NEAR(pairLeft + pairWidth / 2.0, 37, 1.0);
  EXPECT_LE(right, pairLeft + pairWidth);
  EXPECT_GE(right, pairLeft + pairWidth - 3);  // the caption reaches the end of the pair
  // The icon's white is transparent: its corner shows the base beneath.
  EXPECT_EQ(composed.pixel(pairLeft, 4), bare.pixel(pairLeft, 4));

  // The icon alone (mode 2) is centred, and a caption without icon too.
  const QImage iconOnly = ImageOf(
      painter.ComposeButtonPicture({74, 24}, QStringLiteral("正常按钮"), QString(),
                                   QStringLiteral("取消图标"), IconLayout::Alone, button->font()));
  const auto [iconL, iconR] = InkColumns(iconOnly, bare);
  // 36.5 is the centre of columns 0 to 73; an alone icon's ink must centre there within a pixel.
  EXPECT_NEAR((iconL + iconR) / 2.0, 36.5, 1.0);
  const QImage captionOnly = ImageOf(
      painter.ComposeButtonPicture({74, 24}, QStringLiteral("正常按钮"), QStringLiteral("不转换"),
                                   QString(), IconLayout::Beside, button->font()));
  const auto [capL, capR] = InkColumns(captionOnly, bare);
  EXPECT_NEAR((capL + capR) / 2.0, 36.5, 1.5);
}

// The settings page's 36 x 22 backup buttons: in the interface font "备份" and its icon do not fit
// side by side, so the caption is drawn alone and whole; a wider button keeps the pair.
TEST(SkinPainterTest, CaptionTooWideForItsIconIsDrawnAloneAndWhole) {
  // The application font is set to the program's font for this scope, so the measurements match
  // the interface.
  const test::ScopedApplicationFont programFont(test::ProgramFont());
  SkinStore store;
  SkinPainter painter(store);
  const QFont font = QApplication::font();
  const auto compose = [&](QSize size, const QString &caption, const QString &icon) {
    return ImageOf(painter.ComposeButtonPicture(size, QStringLiteral("正常按钮"), caption, icon,
                                                IconLayout::Beside, font));
  };
  for (const char *caption : {"备份", "恢复"}) {
    SCOPED_TRACE(caption);
    const QString text = QString::fromUtf8(caption);
    const QImage bare = compose({36, 22}, QString(), QString());
    const QImage withIcon = compose({36, 22}, text, text + QStringLiteral("图标"));
    // At 36x22 the icon changes nothing: the picture equals the caption drawn alone.
    EXPECT_EQ(withIcon, compose({36, 22}, text, QString()));
    const auto [left, right] = InkColumns(withIcon, bare);
    // The ink lies inside the button, starting after column 0 and ending before column 35, the
    // last.
    EXPECT_GT(left, 0);
    EXPECT_LT(right, 35);
    // The ink spans at least the caption's advance minus 2, so the caption is not clipped.
    EXPECT_GE(right - left + 1, QFontMetrics(font).horizontalAdvance(text) - 2);

    // At 62x24 there is room, so the icon does change the picture.
    EXPECT_NE(compose({62, 24}, text, text + QStringLiteral("图标")),
              compose({62, 24}, text, QString()));
  }
}

TEST(SkinPainterTest, NineSliceKeepsCornersAndEdgesOfTheBase) {
  SkinStore store;
  SkinPainter painter(store);
  // The base picture is 62x21, so its last pixel is (61, 20).
  const QImage base = ImageOf(painter.SkinPicture(QStringLiteral("正常按钮")));
  for (const QSize size : {QSize(62, 21), QSize(74, 24), QSize(133, 47)}) {
    const QImage out = ImageOf(painter.ComposeButtonPicture(
        size, QStringLiteral("正常按钮"), QString(), QString(), IconLayout::Beside, QFont()));
    const int w = size.width();
    const int h = size.height();
    // The first ten diagonal pixels of each corner match the base at every size. The bottom-right
    // corner maps to base pixel (61 - i, 20 - i).
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(out.pixel(i, i), base.pixel(i, i)) << w;  // top-left corner
      EXPECT_EQ(out.pixel(w - 1 - i, h - 1 - i), base.pixel(61 - i, 20 - i)) << w;
    }
    // Edges and the inside are stretched from the base's column 15 and row 10.
    EXPECT_EQ(out.pixel(w / 2, 0), base.pixel(15, 0)) << w;       // top edge
    EXPECT_EQ(out.pixel(0, h / 2), base.pixel(0, 10)) << w;       // left edge
    EXPECT_EQ(out.pixel(w / 2, h / 2), base.pixel(15, 10)) << w;  // inside
  }
}

TEST(SkinPainterTest, CheckButtonStateRoundTrips) {
  SkinStore store;
  SkinPainter painter(store);
  QWidget window;
  // A box tagged S1 reads as checked once the buttons are applied.
  auto *box = new SkinButton(QStringLiteral("紫色皮肤选择框"), QStringLiteral("S1"), &window);
  painter.ApplyButtons(&window);
  EXPECT_TRUE(SkinPainter::IsChecked(&window, box));

  const char *const states[] = {"正常", "点燃", "按下", "禁止"};
  // The sequence covers each change and also setting the same state twice in a row.
  for (bool checked : {false, true, true, false}) {
    painter.SetChecked(&window, box, checked);
    // The state lives in the tag, which SetChecked rewrites to S1 or S0.
    EXPECT_EQ(TagOf(box), checked ? QStringLiteral("S1") : QStringLiteral("S0"));
    EXPECT_EQ(SkinPainter::IsChecked(&window, box), checked);
    // s indexes states in the same order as SkinButton::State values, so each state's picture is
    // compared with its skin item.
    for (int s = 0; s < 4; ++s) {
      const QString item = QString::fromUtf8(states[s]) +
                           (checked ? QStringLiteral("选中") : QStringLiteral("选择"));
      EXPECT_EQ(ImageOf(box->Picture(static_cast<SkinButton::State>(s))),
                ImageOf(painter.SkinPicture(item)))
          << item.toStdString();
    }
  }
}

TEST(SkinPainterTest, UntaggedControlsTakeTheSkinColoursAndTaggedOnesKeepTheirs) {
  SkinStore store;
  SkinPainter painter(store);
  QWidget window;
  // An untagged label that fills its background, so it takes both the text and background colours.
  auto *plain = new QLabel(QStringLiteral("标签"), &window);
  plain->setAutoFillBackground(true);
  // An untagged label without autofill, which only the transparent-label text step colours.
  auto *see = new QLabel(QStringLiteral("透明"), &window);
  auto *own = new QLabel(QStringLiteral("自有"), &window);
  own->setAutoFillBackground(true);
  // The tagged label has its own red text, which the painter must leave alone.
  own->setProperty("tag", QStringLiteral("自有"));
  QPalette red = own->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  own->setPalette(red);
  auto *edit = new QLineEdit(&window);
  auto *shape = new QFrame(&window);
  auto *taggedShape = new QFrame(&window);
  taggedShape->setProperty("tag", QStringLiteral("自有"));
  auto *menu = new QMenu(&window);

  // Each Apply step walks the window's children; tagged controls are skipped.
  painter.ApplyLabels(&window);
  painter.ApplyShapes(&window);
  painter.ApplyLabelText(&window);
  painter.ApplyTransparentLabelText(&window);
  painter.ApplyEditText(&window);
  painter.ApplyEditBackground(&window);
  painter.ApplyMenus(&window);

  const QColor text = painter.SkinColour(QStringLiteral("标签文本颜色"));
  const QColor back = painter.SkinColour(QStringLiteral("窗口底色"));
  EXPECT_EQ(plain->palette().color(QPalette::WindowText), text);
  EXPECT_EQ(plain->palette().color(QPalette::Window), back);
  EXPECT_EQ(see->palette().color(QPalette::WindowText), text);
  EXPECT_EQ(own->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(edit->palette().color(QPalette::Text), text);
  EXPECT_EQ(edit->palette().color(QPalette::Base), back);
  EXPECT_EQ(shape->palette().color(QPalette::WindowText),
            painter.SkinColour(QStringLiteral("组件边框颜色")));
  EXPECT_EQ(shape->palette().color(QPalette::Window), back);
  // An untagged QFrame gets a box border, while the tagged one keeps its NoFrame.
  EXPECT_EQ(shape->frameShape(), QFrame::Box);
  EXPECT_EQ(taggedShape->frameShape(), QFrame::NoFrame);
  // A colour passed to ApplyShapes replaces the skin's border colour.
  painter.ApplyShapes(&window, QColor(Qt::blue));
  EXPECT_EQ(shape->palette().color(QPalette::WindowText), QColor(Qt::blue));
  // The menu is styled through a style sheet that names the skin's menu background colour.
  EXPECT_TRUE(menu->styleSheet().contains(painter.SkinColour(QStringLiteral("菜单底色")).name()));
}

}  // namespace
}  // namespace quellora
