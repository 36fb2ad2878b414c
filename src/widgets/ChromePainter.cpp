/*
 * Draws a plain purple window chrome: title-strip pieces with a vertical gradient, flat edges,
 * buttons and check boxes. Each one is painted into the rectangle it is given, with the painter's
 * state saved and restored around any state changes. A button with an icon and no caption gets the
 * title-strip style, a translucent square with a white glyph; any other button gets a framed
 * gradient with its caption centred. PlainChrome hands out one shared instance.
 */
#include "widgets/ChromePainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quellora {
namespace {

const QColor kTitleTop(0x8e, 0x6b, 0xc4);
const QColor kTitleBottom(0x5d, 0x3f, 0x93);
const QColor kEdge(0x5d, 0x3f, 0x93);

// Glyphs are drawn inside the rectangle inset by 3.5 px, with a 1.4 px round-capped pen. A 16 px
// button leaves a 9 px square, and the half pixel keeps lines on pixel centres.
void DrawIcon(QPainter &p, const QRectF &r, ChromeIcon icon, const QColor &ink) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(ink, 1.4);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const QRectF g = r.adjusted(3.5, 3.5, -3.5, -3.5);
  switch (icon) {
    case ChromeIcon::Close:
      p.drawLine(g.topLeft(), g.bottomRight());
      p.drawLine(g.topRight(), g.bottomLeft());
      break;
    case ChromeIcon::Minimise:
      p.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
      break;
    case ChromeIcon::Help: {
      QFont f = p.font();
      f.setPixelSize(12);
      p.setFont(f);
      // The question mark is text centred in the full rectangle at 12 px, not in the inset square.
      p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case ChromeIcon::Skin:
      p.setBrush(ink);
      // A filled disc slightly smaller than the inset square: the radius is width / 2.2, about 4.1
      // px for a 9 px square.
      p.drawEllipse(g.center(), g.width() / 2.2, g.height() / 2.2);
      break;
    case ChromeIcon::Calendar:
      p.drawRect(g);
      p.drawLine(QPointF(g.left(), g.top() + 2.5), QPointF(g.right(), g.top() + 2.5));
      break;
    case ChromeIcon::Clock:
      p.drawEllipse(g);
      // The hands point to twelve and to three and stop 1.5 px inside the circle.
      p.drawLine(g.center(), QPointF(g.center().x(), g.top() + 1.5));
      p.drawLine(g.center(), QPointF(g.right() - 1.5, g.center().y()));
      break;
    case ChromeIcon::None:
      break;
  }
  p.restore();
}

}  // namespace

QColor PlainChromePainter::WindowColour() const { return QColor(0xf4, 0xf0, 0xfa); }
QColor PlainChromePainter::FrameColour() const { return QColor(0x9c, 0x86, 0xc4); }
QColor PlainChromePainter::LabelTextColour() const { return QColor(0x20, 0x18, 0x30); }
QColor PlainChromePainter::TitleTextColour() const { return Qt::white; }

void PlainChromePainter::PaintPiece(QPainter &painter, const QRect &rect, ChromePiece piece) const {
  switch (piece) {
    case ChromePiece::TopLeft:
    case ChromePiece::Middle:
    case ChromePiece::TopRight: {
      // The gradient spans each piece from its top to its bottom, so pieces of one strip match
      // only when they share a height.
      QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
      grad.setColorAt(0, kTitleTop);
      grad.setColorAt(1, kTitleBottom);
      painter.fillRect(rect, grad);
      if (piece == ChromePiece::TopLeft) {
        // A small mark where the window can be picked up.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawEllipse(QRectF(rect.left() + 8, rect.top() + 8, 9, 9));
        painter.restore();
      }
      break;
    }
    case ChromePiece::LeftEdge:
    case ChromePiece::BottomEdge:
    case ChromePiece::RightEdge:
      painter.fillRect(rect, kEdge);
      break;
  }
}

void PlainChromePainter::PaintButton(QPainter &painter, const QRect &rect, const QString &caption,
                                     ChromeIcon icon, ButtonLook look) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (icon != ChromeIcon::None && caption.isEmpty()) {
    // Title-strip buttons: a glyph on a faint square that lights up under the pointer.
    QColor back(255, 255, 255, 40);
    if (look == ButtonLook::Hover) back = QColor(255, 255, 255, 90);
    if (look == ButtonLook::Pressed) back = QColor(0, 0, 0, 60);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    // A disabled glyph turns grey, while its square keeps the faint default, since Disabled sets
    // no other background.
    DrawIcon(painter, rect, icon, look == ButtonLook::Disabled ? QColor(200, 200, 200) : Qt::white);
    painter.restore();
    return;
  }
  // The normal look is light at the top. Hover deepens the bottom, and Pressed reverses the
  // gradient, darker at the top, so the button looks pushed in.
  QColor top(0xfd, 0xfc, 0xff), bottom(0xe2, 0xd9, 0xf2);
  if (look == ButtonLook::Hover) {
    top = QColor(0xff, 0xff, 0xff);
    bottom = QColor(0xd3, 0xc3, 0xf0);
  } else if (look == ButtonLook::Pressed) {
    top = QColor(0xcf, 0xbf, 0xea);
    bottom = QColor(0xe9, 0xe2, 0xf6);
  }
  QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
  grad.setColorAt(0, top);
  grad.setColorAt(1, bottom);
  painter.setPen(QPen(FrameColour(), 1));
  painter.setBrush(grad);
  // Insetting by half a pixel centres the 1 px outline on pixel centres, so it draws sharp rather
  // than blurred across two pixels.
  painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.setPen(look == ButtonLook::Disabled ? QColor(0xa0, 0xa0, 0xa0) : LabelTextColour());
  painter.drawText(rect, Qt::AlignCenter, caption);
  painter.restore();
}

void PlainChromePainter::PaintCheck(QPainter &painter, const QRect &box, bool checked,
                                    ButtonLook look) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Under the pointer, the box outline switches to the deeper title purple.
  painter.setPen(QPen(look == ButtonLook::Hover ? kTitleBottom : FrameColour(), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  if (checked) {
    QPainterPath tick;
    const QRectF g = QRectF(box).adjusted(2.5, 2.5, -2.5, -2.5);
    // The tick runs from the middle of the left side down to 40% across the bottom, then up to the
    // top-right, all within the box inset by 2.5 px.
    tick.moveTo(g.left(), g.center().y());
    tick.lineTo(g.left() + g.width() * 0.4, g.bottom());
    tick.lineTo(g.right(), g.top());
    painter.setPen(QPen(kTitleBottom, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  }
  painter.restore();
}

const ChromePainter &PlainChrome() {
  // A function-local static, built on the first call and shared by every caller after that.
  static const PlainChromePainter painter;
  return painter;
}

}  // namespace quellora
