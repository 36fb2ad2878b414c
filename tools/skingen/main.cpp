// Draws the three built-in skins from their palettes and writes them as .cskn files:
//   skingen OUTPUT_DIR
// Every picture comes from code, so the skins can be rebuilt and changed in one place.

#include "skin/SkinFile.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using quellora::SkinEntry;

// One skin's colours. BuildSkin writes some of them straight into the skin as colour entries, and
// the drawing functions paint the skin's pictures with the rest.
struct Palette {
  const char *name;  // the value of [pf] pfys that picks it
  const char *file;
  QColor titleTop, titleBottom;  // the title strip
  QColor titleLine;              // its 1-pixel highlight at the top
  QColor edge;                   // left, bottom and right edges
  QColor window;                 // window background
  QColor frame;                  // borders of frames, boxes and buttons
  QColor text;                   // label text
  QColor accent;                 // glyphs of the form buttons and icons
  QColor buttonTop, buttonBottom, buttonHover, buttonPressed;
  QColor menu, menuHover, menuBarTop, menuBarBottom;
  QColor panel, panelBorder, digit;  // desktop clock
};

// One palette per output file. They are filled by position, so each row's colours must follow the
// order of Palette's fields.
const Palette kPalettes[] = {
    {"紫色",
     "purple.cskn",
     QColor(0x93, 0x72, 0xc9),
     QColor(0x5b, 0x3c, 0x95),
     QColor(0xb9, 0xa2, 0xe0),
     QColor(0x55, 0x37, 0x8c),
     QColor(0xf5, 0xf1, 0xfb),
     QColor(0xa8, 0x92, 0xcf),
     QColor(0x2b, 0x20, 0x3f),
     QColor(0x6a, 0x48, 0xa8),
     QColor(0xff, 0xff, 0xff),
     QColor(0xe6, 0xdd, 0xf4),
     QColor(0xd9, 0xcb, 0xf1),
     QColor(0xcd, 0xbd, 0xea),
     QColor(0xfb, 0xf9, 0xfe),
     QColor(0xe4, 0xd9, 0xf6),
     QColor(0xc8, 0xb6, 0xe8),
     QColor(0x8a, 0x6a, 0xc0),
     QColor(0xec, 0xe5, 0xf7),
     QColor(0x7b, 0x5c, 0xb3),
     QColor(0x3a, 0x22, 0x66)},
    {"蓝色",
     "blue.cskn",
     QColor(0x4f, 0x92, 0xdc),
     QColor(0x1d, 0x5c, 0xa8),
     QColor(0x8c, 0xbc, 0xf0),
     QColor(0x1a, 0x52, 0x98),
     QColor(0xef, 0xf5, 0xfc),
     QColor(0x86, 0xac, 0xda),
     QColor(0x15, 0x25, 0x3b),
     QColor(0x23, 0x68, 0xb8),
     QColor(0xff, 0xff, 0xff),
     QColor(0xd9, 0xe7, 0xf7),
     QColor(0xc6, 0xdd, 0xf6),
     QColor(0xb8, 0xd2, 0xf0),
     QColor(0xf9, 0xfb, 0xfe),
     QColor(0xd6, 0xe6, 0xf8),
     QColor(0xb3, 0xcf, 0xf1),
     QColor(0x4f, 0x8c, 0xd6),
     QColor(0xe3, 0xef, 0xfb),
     QColor(0x3f, 0x7c, 0xc4),
     QColor(0x0f, 0x2d, 0x57)},
    {"橙色",
     "orange.cskn",
     QColor(0xf6, 0xa2, 0x45),
     QColor(0xce, 0x66, 0x12),
     QColor(0xfc, 0xcb, 0x8c),
     QColor(0xb8, 0x59, 0x0f),
     QColor(0xfd, 0xf6, 0xee),
     QColor(0xe0, 0xab, 0x74),
     QColor(0x3d, 0x25, 0x0e),
     QColor(0xc2, 0x5e, 0x0e),
     QColor(0xff, 0xff, 0xff),
     QColor(0xfa, 0xe4, 0xcb),
     QColor(0xfb, 0xd9, 0xb2),
     QColor(0xf2, 0xc9, 0x9a),
     QColor(0xff, 0xfb, 0xf6),
     QColor(0xfb, 0xe3, 0xc6),
     QColor(0xf6, 0xcc, 0x99),
     QColor(0xde, 0x84, 0x2e),
     QColor(0xfb, 0xee, 0xdc),
     QColor(0xd0, 0x77, 0x24),
     QColor(0x5a, 0x2c, 0x05)},
};

// Encodes an image as PNG bytes in memory, the form every picture entry of a skin takes.
QByteArray Png(const QImage &image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Format_ARGB32 keeps an alpha channel, so with the default transparent fill any pixel left
// unpainted stays see-through.
QImage Canvas(int w, int h, const QColor &fill = Qt::transparent) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(fill);
  return image;
}

// Colour entries hold the text SkinColourText makes from the red, green and blue parts; any alpha
// is dropped.
QByteArray Colour(const QColor &c) {
  return quellora::SkinColourText(c.red(), c.green(), c.blue());
}

// A crisp 1-pixel rectangle outline inside `r`.
void Outline(QPainter &p, const QRect &r, const QColor &c) {
  // Antialiasing is switched off between save and restore, so the outline falls on whole pixels
  // and the caller's painter settings come back afterwards.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(c, 1));
  p.setBrush(Qt::NoBrush);
  // A 1-pixel pen draws a rectangle one pixel wider and taller than the rect it is given, so
  // shrinking by 1 keeps the outline inside `r`: QRect(4, 16, 22, 52) gets an outline exactly 22 x
  // 52.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.restore();
}

// The title strip's gradient over a whole piece of height 25.
void TitleGradient(QPainter &p, const QRect &r, const Palette &pal) {
  // The gradient spans the piece's full height from y 0, so all three title pieces share one
  // colour ramp and meet without a seam.
  QLinearGradient g(0, 0, 0, r.height());
  g.setColorAt(0, pal.titleTop);
  g.setColorAt(1, pal.titleBottom);
  p.fillRect(r, g);
  // The top row gets the highlight and the bottom row the edge colour, both painted over the
  // gradient.
  p.fillRect(QRect(r.left(), 0, r.width(), 1), pal.titleLine);
  p.fillRect(QRect(r.left(), r.height() - 1, r.width(), 1), pal.edge);
}

QImage TitlePiece(const Palette &pal, int which) {
  // which picks the piece: 0 is the 25-pixel left end with the mark, 1 the 10-pixel middle slice,
  // and 2 the 25-pixel right end; any other value gives a plain 25-pixel piece.
  QImage image = Canvas(which == 1 ? 10 : 25, 25);
  QPainter p(&image);
  TitleGradient(p, image.rect(), pal);
  if (which == 0) {
    // The program's mark where the window is picked up: a small bell.
    p.fillRect(QRect(0, 0, 1, 25), pal.edge);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bell;
    // The bell is about 11 pixels wide, from x 7 to 18, in slightly translucent white, with a
    // clapper dot under it and a knob dot above.
    bell.moveTo(7, 16.5);
    bell.cubicTo(9, 15, 8, 7.5, 12.5, 7.5);
    bell.cubicTo(17, 7.5, 16, 15, 18, 16.5);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(bell);
    p.drawEllipse(QRectF(11, 16.5, 3, 3));
    p.drawEllipse(QRectF(11.5, 5.5, 2, 2));
  } else if (which == 2) {
    // The right end's last column, x 24, takes the edge colour.
    p.fillRect(QRect(24, 0, 1, 25), pal.edge);
  }
  return image;
}

// The text-button base: 62 x 21 with corners of radius 3. The rows 8 to 12 are flat, so the
// inside slices tile without bands whatever the button's height.
QImage ButtonBase(const Palette &pal, int state) {
  QImage image = Canvas(62, 21);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // state 0 is normal, 1 hover, 2 pressed and 3 disabled, matching the order of 正常, 点燃, 按下 and 禁止
  // in BuildSkin.
  QColor top = pal.buttonTop, middle = pal.buttonBottom, border = pal.frame;
  if (state == 1) {
    top = QColor(255, 255, 255);
    middle = pal.buttonHover;
    border = pal.accent;
  } else if (state == 2) {
    // A pressed button is darker at the top and lighter at the bottom, the reverse of the other
    // states' shading.
    top = pal.buttonPressed.darker(106);
    middle = pal.buttonPressed;
    border = pal.accent;
  } else if (state == 3) {
    top = QColor(0xf4, 0xf4, 0xf4);
    middle = QColor(0xe6, 0xe6, 0xe6);
    border = QColor(0xbc, 0xbc, 0xbc);
  }
  // The stops at 8/21 and 13/21 hold one colour over that band: in a 21-pixel image, y 8 maps to
  // 8/21 and y 13 to 13/21, so every row from 8 to 12 reads `middle`.
  QLinearGradient g(0, 0, 0, 21);
  g.setColorAt(0, top);
  g.setColorAt(8.0 / 21, middle);
  g.setColorAt(13.0 / 21, middle);
  g.setColorAt(1, state == 2 ? middle.lighter(104) : middle.darker(104));
  p.setPen(QPen(border, 1));
  p.setBrush(g);
  // The half-pixel offset puts the 1-pixel border on pixel centres, and 61 x 20 plus the pen
  // exactly fills the 62 x 21 image.
  p.drawRoundedRect(QRectF(0.5, 0.5, 61, 20), 3, 3);
  // Pressed and disabled buttons get no highlight line under the top border.
  if (state != 2 && state != 3) {
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.drawLine(QPointF(3, 1.5), QPointF(59, 1.5));
  }
  return image;
}

QImage CheckPicture(const Palette &pal, int state, bool checked) {
  QImage image = Canvas(15, 15);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The border is grey when disabled, the frame colour in the normal state, and the accent on
  // hover or press.
  QColor border = state == 3 ? QColor(0xbc, 0xbc, 0xbc) : state == 0 ? pal.frame : pal.accent;
  QColor fill = state == 2 ? pal.buttonPressed : state == 3 ? QColor(0xee, 0xee, 0xee) : Qt::white;
  QLinearGradient g(0, 0, 0, 15);
  // darker(100) leaves the colour unchanged, so the hover box runs from white to the hover colour,
  // while the other states run from a shade darker than their fill down to the fill.
  g.setColorAt(0, fill.darker(state == 1 ? 100 : 103));
  g.setColorAt(1, state == 1 ? pal.buttonHover : fill);
  p.setPen(QPen(border, 1));
  p.setBrush(g);
  // The 12 x 12 box starts at 1.5, so its border lies on pixel centres with a pixel of margin
  // inside the 15 x 15 picture.
  p.drawRoundedRect(QRectF(1.5, 1.5, 12, 12), 2, 2);
  if (checked) {
    QPainterPath tick;
    tick.moveTo(4.2, 7.6);
    tick.lineTo(6.6, 10.2);
    tick.lineTo(11, 4.6);
    // The tick takes the title strip's lower colour, or grey when the box is disabled.
    QPen pen(state == 3 ? QColor(0xa0, 0xa0, 0xa0) : pal.titleBottom, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
  return image;
}

// ---- glyphs shared by the icon buttons (15 x 15) and the button icons (16 x 16) ----

using Glyph = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// Strokes get round caps and round joins, so line ends and corners come out rounded.
QPen Stroke(const QColor &c, qreal w = 1.5) {
  QPen pen(c, w);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void Magnifier(QPainter &p, const QRectF &r, const QColor &c) {
  const qreal s = r.width();
  // Boxes wider than 15 pixels, that is the 16-pixel button icons, get a heavier lens than the
  // 15-pixel icon buttons.
  p.setPen(Stroke(c, s > 15 ? 1.8 : 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(r.left() + s * 0.14, r.top() + s * 0.14, s * 0.5, s * 0.5));
  p.drawLine(QPointF(r.left() + s * 0.58, r.top() + s * 0.58),
             QPointF(r.left() + s * 0.86, r.top() + s * 0.86));
}

void CircleArrow(QPainter &p, const QRectF &r, const QColor &c, bool twoHeads) {
  // The arrow's circle is inset by a fifth of the box on each side.
  const QRectF g =
      r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
  p.setPen(Stroke(c));
  p.setBrush(Qt::NoBrush);
  // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock. With
  // one head the arc runs 290 degrees from 30; with two heads there are two 150-degree arcs, from
  // 30 and from 210, with gaps between them.
  p.drawArc(g, 30 * 16, twoHeads ? 150 * 16 : 290 * 16);
  auto head = [&](qreal angleDeg, bool forward) {
    const qreal a = angleDeg * M_PI / 180;
    // The tip lies on the arc's ellipse at the given angle; the sine is subtracted because y grows
    // downward on screen.
    const QPointF tip(g.center().x() + g.width() / 2 * std::cos(a),
                      g.center().y() - g.height() / 2 * std::sin(a));
    const qreal d = forward ? 1 : -1;
    QPolygonF t;
    t << tip + QPointF(-2.6 * d, -0.8) << tip + QPointF(1.4 * d, -2.4) << tip + QPointF(0.6, 2.2);
    // The head is filled without a pen, then the stroke pen comes back for any arc drawn after it.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(t);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c));
  };
  head(30, true);
  if (twoHeads) {
    p.drawArc(g, 210 * 16, 150 * 16);
    head(210, true);
  }
}

void CalendarGlyph(QPainter &p, const QRectF &r, const QColor &c, bool today) {
  // The page is inset more at the top than at the bottom, leaving room for the two binding posts
  // drawn just above its top edge.
  const QRectF g =
      r.adjusted(r.width() * 0.16, r.height() * 0.2, -r.width() * 0.16, -r.height() * 0.14);
  p.setPen(Stroke(c, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(g, 1, 1);
  // The top 28 percent of the page is filled solid as its header band.
  p.fillRect(QRectF(g.left(), g.top(), g.width(), g.height() * 0.28), c);
  p.drawLine(QPointF(g.left() + g.width() * 0.3, g.top() - 1.5),
             QPointF(g.left() + g.width() * 0.3, g.top() + 1));
  p.drawLine(QPointF(g.right() - g.width() * 0.3, g.top() - 1.5),
             QPointF(g.right() - g.width() * 0.3, g.top() + 1));
  // The today glyph shows one dot; the plain calendar shows two rows of three small squares.
  if (today) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(g.center().x(), g.center().y() + g.height() * 0.15), 1.6, 1.6);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 3; ++col) {
        p.drawRect(QRectF(g.left() + g.width() * (0.18 + col * 0.26),
                          g.top() + g.height() * (0.45 + row * 0.25), 1.2, 1.2));
      }
    }
  }
}

// The glyph of each icon name, drawn inside `r` in colour `c`.
void DrawGlyph(QPainter &p, const QString &name, const QRectF &r, const QColor &c) {
  // The glyph is drawn between save and restore, so its pens, brushes and antialiasing do not
  // carry over to the caller.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF m = r.center();
  const qreal s = r.width();
  // Coordinates are fractions of the box width, so one glyph serves both the 15- and 16-pixel
  // boxes: 0.28 is 4.2 pixels in the first and 4.48 in the second. s serves for both axes, so the
  // box is taken to be square.
  auto line = [&](qreal x1, qreal y1, qreal x2, qreal y2, qreal w = 1.5) {
    p.setPen(Stroke(c, w));
    p.drawLine(QPointF(r.left() + x1 * s, r.top() + y1 * s),
               QPointF(r.left() + x2 * s, r.top() + y2 * s));
  };
  // Names are compared exactly, several names share a glyph, and a name that matches no branch
  // draws nothing.
  if (name == u"关闭" || name == u"取消") {
    line(0.28, 0.28, 0.72, 0.72, 1.7);
    line(0.72, 0.28, 0.28, 0.72, 1.7);
  } else if (name == u"最小") {
    line(0.28, 0.68, 0.72, 0.68, 2);
  } else if (name == u"下拉") {
    QPolygonF t;
    t << QPointF(m.x() - s * 0.24, m.y() - s * 0.1) << QPointF(m.x() + s * 0.24, m.y() - s * 0.1)
      << QPointF(m.x(), m.y() + s * 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(t);
  } else if (name == u"帮助") {
    // Two curves form the question mark's hook and stem, and a dot sits below them.
    QPainterPath q;
    q.moveTo(r.left() + s * 0.34, r.top() + s * 0.36);
    q.cubicTo(r.left() + s * 0.34, r.top() + s * 0.12, r.left() + s * 0.68, r.top() + s * 0.12,
              r.left() + s * 0.68, r.top() + s * 0.34);
    q.cubicTo(r.left() + s * 0.68, r.top() + s * 0.5, r.left() + s * 0.5, r.top() + s * 0.48,
              r.left() + s * 0.5, r.top() + s * 0.64);
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(r.left() + s * 0.5, r.top() + s * 0.8), 1.1, 1.1);
  } else if (name == u"皮肤") {
    // A paint drop.
    QPainterPath drop;
    // Two mirrored curves meet at the top point and around a rounded base at 0.82 of the height,
    // giving a filled drop.
    drop.moveTo(m.x(), r.top() + s * 0.18);
    drop.cubicTo(m.x() + s * 0.3, r.top() + s * 0.5, m.x() + s * 0.3, r.top() + s * 0.82, m.x(),
                 r.top() + s * 0.82);
    drop.cubicTo(m.x() - s * 0.3, r.top() + s * 0.82, m.x() - s * 0.3, r.top() + s * 0.5, m.x(),
                 r.top() + s * 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(drop);
  } else if (name == u"月历") {
    CalendarGlyph(p, r, c, false);
  } else if (name == u"今日") {
    CalendarGlyph(p, r, c, true);
  } else if (name == u"时钟") {
    // A circle inset by 17 percent, with two hands from the centre, one pointing up and one to the
    // right.
    const QRectF g = r.adjusted(s * 0.17, s * 0.17, -s * 0.17, -s * 0.17);
    p.setPen(Stroke(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(g);
    p.drawLine(m, QPointF(m.x(), g.top() + s * 0.12));
    p.drawLine(m, QPointF(g.right() - s * 0.14, m.y()));
  } else if (name == u"更新" || name == u"恢复") {
    CircleArrow(p, r, c, false);
  } else if (name == u"刷新") {
    CircleArrow(p, r, c, true);
  } else if (name == u"查询") {
    Magnifier(p, r, c);
  } else if (name == u"打开") {
    QPainterPath folder;
    folder.moveTo(r.left() + s * 0.14, r.top() + s * 0.78);
    folder.lineTo(r.left() + s * 0.14, r.top() + s * 0.26);
    folder.lineTo(r.left() + s * 0.4, r.top() + s * 0.26);
    folder.lineTo(r.left() + s * 0.48, r.top() + s * 0.36);
    folder.lineTo(r.left() + s * 0.84, r.top() + s * 0.36);
    folder.lineTo(r.left() + s * 0.84, r.top() + s * 0.78);
    folder.closeSubpath();
    p.setPen(Stroke(c, 1.2));
    p.setBrush(c.lighter(160));
    p.drawPath(folder);
  } else if (name == u"查看") {
    // A sheet with lines of text.
    p.setPen(Stroke(c, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r.left() + s * 0.2, r.top() + s * 0.12, s * 0.6, s * 0.76), 1, 1);
    for (int i = 0; i < 3; ++i) line(0.32, 0.34 + i * 0.16, 0.68, 0.34 + i * 0.16, 1.1);
  } else if (name == u"确定") {
    QPainterPath tick;
    tick.moveTo(r.left() + s * 0.2, r.top() + s * 0.52);
    tick.lineTo(r.left() + s * 0.42, r.top() + s * 0.74);
    tick.lineTo(r.left() + s * 0.82, r.top() + s * 0.28);
    p.setPen(Stroke(c, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  } else if (name == u"添加") {
    line(0.5, 0.2, 0.5, 0.8, 2.4);
    line(0.2, 0.5, 0.8, 0.5, 2.4);
  } else if (name == u"删除") {
    p.setPen(Stroke(c, 1.3));
    p.setBrush(c.lighter(170));
    p.drawRect(QRectF(r.left() + s * 0.28, r.top() + s * 0.32, s * 0.44, s * 0.54));
    line(0.18, 0.24, 0.82, 0.24, 1.6);
    line(0.42, 0.14, 0.58, 0.14, 1.4);
    line(0.42, 0.44, 0.42, 0.76, 1.1);
    line(0.58, 0.44, 0.58, 0.76, 1.1);
  } else if (name == u"修改") {
    // A pencil.
    line(0.24, 0.76, 0.7, 0.3, 3.2);
    p.setPen(Stroke(c.lighter(150), 1.6));
    p.drawLine(QPointF(r.left() + s * 0.27, r.top() + s * 0.73),
               QPointF(r.left() + s * 0.68, r.top() + s * 0.32));
    line(0.72, 0.28, 0.8, 0.2, 3.2);
    line(0.12, 0.88, 0.2, 0.8, 1.4);
  } else if (name == u"密码" || name == u"登录") {
    // A key.
    p.setPen(Stroke(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(r.left() + s * 0.12, r.top() + s * 0.14, s * 0.34, s * 0.34));
    line(0.42, 0.42, 0.84, 0.84, 1.7);
    line(0.66, 0.66, 0.76, 0.56, 1.5);
    line(0.76, 0.76, 0.86, 0.66, 1.5);
  } else if (name == u"通讯") {
    // A person.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(r.left() + s * 0.34, r.top() + s * 0.12, s * 0.32, s * 0.32));
    QPainterPath body;
    body.moveTo(r.left() + s * 0.16, r.top() + s * 0.88);
    body.cubicTo(r.left() + s * 0.16, r.top() + s * 0.5, r.left() + s * 0.84, r.top() + s * 0.5,
                 r.left() + s * 0.84, r.top() + s * 0.88);
    body.closeSubpath();
    p.drawPath(body);
  } else if (name == u"记事") {
    p.setPen(Stroke(c, 1.2));
    p.setBrush(c.lighter(175));
    p.drawRect(QRectF(r.left() + s * 0.2, r.top() + s * 0.16, s * 0.6, s * 0.72));
    for (int i = 0; i < 3; ++i) line(0.3, 0.36 + i * 0.15, 0.7, 0.36 + i * 0.15, 1.0);
    for (int i = 0; i < 3; ++i) line(0.3 + i * 0.2, 0.1, 0.3 + i * 0.2, 0.22, 1.3);
  } else if (name == u"设置") {
    // A gear.
    p.setPen(Stroke(c, 2.2));
    // Eight teeth at 45-degree steps, each a thick stroke from 0.22 to 0.38 of the width out from
    // the centre, around a ring of radius 0.22.
    for (int i = 0; i < 8; ++i) {
      const qreal a = i * M_PI / 4;
      p.drawLine(m + QPointF(std::cos(a), std::sin(a)) * s * 0.22,
                 m + QPointF(std::cos(a), std::sin(a)) * s * 0.38);
    }
    p.setPen(Stroke(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(m, s * 0.22, s * 0.22);
  } else if (name == u"备份" || name == u"导出" || name == u"保存") {
    // A disk with an arrow out of it.
    p.setPen(Stroke(c, 1.2));
    p.setBrush(c.lighter(170));
    p.drawRoundedRect(QRectF(r.left() + s * 0.14, r.top() + s * 0.5, s * 0.72, s * 0.36), 1, 1);
    line(0.5, 0.14, 0.5, 0.58, 1.8);
    line(0.34, 0.3, 0.5, 0.14, 1.8);
    line(0.66, 0.3, 0.5, 0.14, 1.8);
  } else if (name == u"导入") {
    p.setPen(Stroke(c, 1.2));
    p.setBrush(c.lighter(170));
    p.drawRoundedRect(QRectF(r.left() + s * 0.14, r.top() + s * 0.5, s * 0.72, s * 0.36), 1, 1);
    // The same disk as the export glyph, with the arrow pointing down into it instead of up out of
    // it.
    line(0.5, 0.1, 0.5, 0.58, 1.8);
    line(0.34, 0.42, 0.5, 0.58, 1.8);
    line(0.66, 0.42, 0.5, 0.58, 1.8);
  } else if (name == u"上页" || name == u"返回") {
    // Two strokes meeting at x 0.34 make a left-pointing chevron; 下页 mirrors it about the centre.
    line(0.62, 0.22, 0.34, 0.5, 2.2);
    line(0.34, 0.5, 0.62, 0.78, 2.2);
  } else if (name == u"下页") {
    line(0.38, 0.22, 0.66, 0.5, 2.2);
    line(0.66, 0.5, 0.38, 0.78, 2.2);
  }
  p.restore();
}

// Each of these names becomes four skin entries, one per state, drawn by IconButton.
const char *const kIconButtons[] = {"下拉", "关闭", "最小", "更新", "帮助", "打开", "皮肤",
                                    "月历", "今日", "时钟", "查看", "刷新", "查询"};
// The icon buttons that sit on the title strip; the others sit on pages.
bool OnTitleStrip(const QString &name) {
  for (const char *n : {"关闭", "最小", "更新", "帮助", "皮肤", "月历", "时钟"}) {
    if (name == QString::fromUtf8(n)) return true;
  }
  return false;
}

QImage IconButton(const Palette &pal, const QString &name, int state) {
  QImage image = Canvas(15, 15);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.5, 0.5, 14, 14);
  // Title-strip buttons are translucent white, so the strip's own colour shows through; the others
  // take the palette's button colours.
  if (OnTitleStrip(name)) {
    QColor back(255, 255, 255, 34), rim(255, 255, 255, 80), ink(Qt::white);
    if (state == 1) {
      // On hover the close button alone turns red, and every other title-strip button just
      // brightens.
      back = name == u"关闭" ? QColor(0xe0, 0x4b, 0x3c, 235) : QColor(255, 255, 255, 84);
      rim = QColor(255, 255, 255, 150);
    } else if (state == 2) {
      back = QColor(0, 0, 0, 70);
      rim = QColor(0, 0, 0, 60);
    } else if (state == 3) {
      ink = QColor(255, 255, 255, 110);
      back = QColor(255, 255, 255, 16);
      rim = QColor(255, 255, 255, 40);
    }
    p.setPen(QPen(rim, 1));
    p.setBrush(back);
    p.drawRoundedRect(box, 2.5, 2.5);
    // The frame uses the half-pixel inset box, while the glyph gets the full 15 x 15 area.
    DrawGlyph(p, name, QRectF(0, 0, 15, 15), ink);
    return image;
  }
  QColor top = pal.buttonTop, bottom = pal.buttonBottom, rim = pal.frame, ink = pal.accent;
  if (state == 1) {
    bottom = pal.buttonHover;
    rim = pal.accent;
  } else if (state == 2) {
    top = pal.buttonPressed;
    bottom = pal.buttonPressed.lighter(104);
    rim = pal.accent;
  } else if (state == 3) {
    top = QColor(0xf2, 0xf2, 0xf2);
    bottom = QColor(0xe4, 0xe4, 0xe4);
    rim = QColor(0xc0, 0xc0, 0xc0);
    ink = QColor(0xa8, 0xa8, 0xa8);
  }
  QLinearGradient g(0, 0, 0, 15);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(QPen(rim, 1));
  p.setBrush(g);
  p.drawRoundedRect(box, 2.5, 2.5);
  DrawGlyph(p, name, QRectF(0, 0, 15, 15), ink);
  return image;
}

// 16 x 16 icons of the text buttons on white, which the painter makes transparent.
const char *const kButtonIcons[] = {"确定", "取消", "查看", "添加", "修改", "删除", "密码",
                                    "通讯", "记事", "设置", "备份", "恢复", "查询", "导入",
                                    "导出", "上页", "下页", "返回", "登录", "保存", "刷新"};

// A few names get a fixed ink, the same in every skin; every other name takes the palette's
// accent.
QColor IconInk(const Palette &pal, const QString &name) {
  if (name == u"确定" || name == u"添加") return QColor(0x2f, 0x9a, 0x3e);
  if (name == u"取消" || name == u"删除") return QColor(0xd2, 0x3f, 0x31);
  if (name == u"密码" || name == u"登录") return QColor(0xc8, 0x8a, 0x10);
  return pal.accent;
}

QImage ButtonIcon(const Palette &pal, const QString &name) {
  QImage image = Canvas(16, 16, Qt::white);
  QPainter p(&image);
  // The glyph fills the full 16 x 16 box, so DrawGlyph's fractions scale by 16 and the magnifier
  // takes its heavier stroke.
  DrawGlyph(p, name, QRectF(0, 0, 16, 16), IconInk(pal, name));
  return image;
}

// ---- desktop clock ----

QImage ClockPanel(const Palette &pal) {
  // A 2-pixel border on all four sides, then a 1-pixel outline just inside it in a slightly
  // lighter panel colour.
  QImage image = Canvas(120, 50, pal.panel);
  QPainter p(&image);
  p.fillRect(QRect(0, 0, 120, 2), pal.panelBorder);
  p.fillRect(QRect(0, 48, 120, 2), pal.panelBorder);
  p.fillRect(QRect(0, 0, 2, 50), pal.panelBorder);
  p.fillRect(QRect(118, 0, 2, 50), pal.panelBorder);
  Outline(p, QRect(2, 2, 116, 46), pal.panel.lighter(104));
  return image;
}

// Seven segments a to g of each digit, as bits 0 to 6.
const int kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

// Draws a bar of thickness 2 from (x, y) along len, pointed at both ends so that neighbouring
// segments meet at an angle. Horizontal bars run right from x, vertical bars run down from y.
void Segment(QPainter &p, qreal x, qreal y, qreal len, bool horizontal, const QColor &c) {
  const qreal t = 2.0;  // thickness
  QPolygonF poly;
  if (horizontal) {
    poly << QPointF(x, y) << QPointF(x + t / 2, y - t / 2) << QPointF(x + len - t / 2, y - t / 2)
         << QPointF(x + len, y) << QPointF(x + len - t / 2, y + t / 2)
         << QPointF(x + t / 2, y + t / 2);
  } else {
    poly << QPointF(x, y) << QPointF(x + t / 2, y + t / 2) << QPointF(x + t / 2, y + len - t / 2)
         << QPointF(x, y + len) << QPointF(x - t / 2, y + len - t / 2)
         << QPointF(x - t / 2, y + t / 2);
  }
  p.setBrush(c);
  p.drawPolygon(poly);
}

QImage DigitStrip(const Palette &pal) {
  QImage image = Canvas(144, 19, pal.panel);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Unlit segments are 90 percent panel colour and 10 percent digit colour, so they show only
  // faintly.
  const QColor dim = QColor::fromRgbF(pal.panel.redF() * 0.9 + pal.digit.redF() * 0.1,
                                      pal.panel.greenF() * 0.9 + pal.digit.greenF() * 0.1,
                                      pal.panel.blueF() * 0.9 + pal.digit.blueF() * 0.1);
  for (int d = 0; d < 10; ++d) {
    // Each digit has a 12-pixel cell: digit d spans x from 12d + 2.5 to 12d + 9.5, so digit 3 runs
    // from 38.5 to 45.5. Ten cells fill x 0 to 119, and the colon's cell starts at 120 in the
    // 144-pixel strip.
    const qreal x0 = d * 12 + 2.5, x1 = d * 12 + 9.5;
    const qreal y0 = 2, y1 = 9.5, y2 = 17;
    const qreal w = x1 - x0, h = y1 - y0;
    // Bit n of the digit's entry says whether segment n is lit; the seg calls below go through
    // bits 0 to 6 in order.
    const int bits = kSegments[d];
    auto seg = [&](int bit, qreal x, qreal y, qreal len, bool horiz) {
      Segment(p, x, y, len, horiz, (bits >> bit) & 1 ? pal.digit : dim);
    };
    // Each segment is shortened by 0.6 at both ends, leaving small gaps where segments meet at the
    // corners.
    seg(0, x0 + 0.6, y0, w - 1.2, true);
    seg(1, x1, y0 + 0.6, h - 1.2, false);
    seg(2, x1, y1 + 0.6, h - 1.2, false);
    seg(3, x0 + 0.6, y2, w - 1.2, true);
    seg(4, x0, y1 + 0.6, h - 1.2, false);
    seg(5, x0, y0 + 0.6, h - 1.2, false);
    seg(6, x0 + 0.6, y1, w - 1.2, true);
  }
  // The colon lies in the first 10 columns of its glyph, which is all the clock copies.
  p.setBrush(pal.digit);
  // The colon's two 2 x 2 dots sit at x 124, one above and one below the middle row at y 9.5.
  p.drawRect(QRectF(120 + 4, 5, 2, 2));
  p.drawRect(QRectF(120 + 4, 12, 2, 2));
  return image;
}

// ---- the preview of the skin page ----

QImage Preview(const Palette &pal) {
  // A 115 x 72 miniature window: a 12-pixel title strip with three small squares, side and bottom
  // edges, a left frame with five buttons, and a right frame with six striped list rows.
  QImage image = Canvas(115, 72, pal.window);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, 12);
  g.setColorAt(0, pal.titleTop);
  g.setColorAt(1, pal.titleBottom);
  p.fillRect(QRect(0, 0, 115, 12), g);
  p.fillRect(QRect(0, 0, 115, 1), pal.titleLine);
  for (int i = 0; i < 3; ++i) {
    // The three title squares sit at x 101, 93 and 85, 8 pixels apart.
    p.fillRect(QRect(101 - i * 8, 3, 6, 6), QColor(255, 255, 255, 110));
  }
  p.fillRect(QRect(0, 12, 1, 60), pal.edge);
  p.fillRect(QRect(114, 12, 1, 60), pal.edge);
  p.fillRect(QRect(0, 71, 115, 1), pal.edge);
  Outline(p, QRect(4, 16, 22, 52), pal.frame);
  for (int i = 0; i < 5; ++i) {
    QRect b(7, 20 + i * 9, 16, 6);
    QLinearGradient bg(0, b.top(), 0, b.bottom());
    bg.setColorAt(0, pal.buttonTop);
    bg.setColorAt(1, pal.buttonBottom);
    p.fillRect(b, bg);
    Outline(p, b, pal.frame);
  }
  Outline(p, QRect(30, 16, 80, 52), pal.frame);
  for (int i = 0; i < 6; ++i) {
    // Rows alternate between white and the window colour. The text bars are 18 + (7i mod 20) wide,
    // giving 18, 25, 32, 19, 26 and 33 pixels.
    p.fillRect(QRect(32, 19 + i * 8, 76, 7), i % 2 == 0 ? QColor(Qt::white) : pal.window);
    p.fillRect(QRect(35, 21 + i * 8, 18 + (i * 7) % 20, 2), pal.text.lighter(250));
  }
  return image;
}

// Lists every entry of one skin as a name and its bytes, in a fixed order: version and name, title
// pieces, colours, button bases, check boxes, icon buttons, button icons, then the clock and
// preview pictures. EncodeSkin turns the list into the file.
QList<SkinEntry> BuildSkin(const Palette &pal) {
  QList<SkinEntry> items;
  auto add = [&items](const QString &name, const QByteArray &value) {
    items.append({name, value});
  };
  auto colour = [&](const char *name, const QColor &c) { add(QString::fromUtf8(name), Colour(c)); };
  add(QStringLiteral("皮肤版本"), QByteArrayLiteral("Quellora"));
  // The name entry carries the palette's name, the value Palette::name notes as the one that picks
  // this skin.
  add(QStringLiteral("皮肤名称"), QByteArray(pal.name));
  add(QStringLiteral("左上"), Png(TitlePiece(pal, 0)));
  add(QStringLiteral("中间"), Png(TitlePiece(pal, 1)));
  add(QStringLiteral("右上"), Png(TitlePiece(pal, 2)));
  // Title text is white in every skin, not taken from the palette.
  colour("标题颜色", Qt::white);
  colour("左边", pal.edge);
  colour("底边", pal.edge);
  colour("右边", pal.edge);
  colour("窗口底色", pal.window);
  colour("组件边框颜色", pal.frame);
  colour("标签文本颜色", pal.text);
  colour("渐变边框颜色1", pal.titleTop);
  // Several colour entries reuse a palette field under another name: the second gradient border
  // takes the lower button colour and the third the window colour.
  colour("渐变边框颜色2", pal.buttonBottom);
  colour("渐变边框颜色3", pal.window);
  colour("菜单底色", pal.menu);
  colour("点燃颜色", pal.menuHover);
  colour("渐变条颜色1", pal.menuBarTop);
  colour("渐变条颜色2", pal.menuBarBottom);
  colour("菜单条点燃颜色1", pal.buttonHover);
  colour("菜单条点燃颜色2", pal.menuBarTop);
  colour("点燃区边框颜色", pal.accent);
  colour("分割条颜色", pal.frame);
  // Entry names are the state word followed by the kind, so state 2 of the button base is 按下按钮,
  // and its check boxes are 按下选择 and 按下选中.
  const char *const states[] = {"正常", "点燃", "按下", "禁止"};
  for (int s = 0; s < 4; ++s) {
    add(QString::fromUtf8(states[s]) + QStringLiteral("按钮"), Png(ButtonBase(pal, s)));
  }
  for (int s = 0; s < 4; ++s) {
    add(QString::fromUtf8(states[s]) + QStringLiteral("选择"), Png(CheckPicture(pal, s, false)));
    add(QString::fromUtf8(states[s]) + QStringLiteral("选中"), Png(CheckPicture(pal, s, true)));
  }
  // 13 icon buttons times 4 states give 52 entries, each named by the state word followed by the
  // button's name.
  for (const char *n : kIconButtons) {
    for (int s = 0; s < 4; ++s) {
      add(QString::fromUtf8(states[s]) + QString::fromUtf8(n),
          Png(IconButton(pal, QString::fromUtf8(n), s)));
    }
  }
  // The 21 button icons get one entry each, named by the glyph's name followed by 图标, with no
  // states.
  for (const char *n : kButtonIcons) {
    add(QString::fromUtf8(n) + QStringLiteral("图标"), Png(ButtonIcon(pal, QString::fromUtf8(n))));
  }
  add(QStringLiteral("时钟面板"), Png(ClockPanel(pal)));
  add(QStringLiteral("时钟数字"), Png(DigitStrip(pal)));
  add(QStringLiteral("皮肤预览"), Png(Preview(pal)));
  return items;
}

}  // namespace

int main(int argc, char *argv[]) {
  // The application object is created before any painting, even on the usage-error path.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen OUTPUT_DIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // mkpath also succeeds when the folder already exists, so rerunning into the same folder works.
  if (!QDir().mkpath(out.path())) return 1;
  for (const Palette &pal : kPalettes) {
    QSaveFile file(out.filePath(QString::fromUtf8(pal.file)));
    // Each skin is written through QSaveFile, so a failure leaves any earlier file of that name in
    // place and stops the run with code 1 before the remaining skins.
    if (!file.open(QIODevice::WriteOnly) || file.write(quellora::EncodeSkin(BuildSkin(pal))) < 0 ||
        !file.commit()) {
      std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(file.fileName()));
      return 1;
    }
  }
  return 0;
}
