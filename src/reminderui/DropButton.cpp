/*
 * Paints a small button by hand: a rounded, framed square filled in a resting, hover or pressed
 * colour, with a filled down-pointing triangle placed at fixed fractions of the button's width and
 * height.
 */
#include "reminderui/DropButton.h"

#include "widgets/ChromePainter.h"

#include <QPainter>
#include <QPainterPath>

namespace quellora {

DropButton::DropButton(const QString &objectName, QWidget *parent) : QAbstractButton(parent) {
  setObjectName(objectName);
  setAttribute(Qt::WA_Hover);
  // Clicking the button leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void DropButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the one-pixel frame on pixel centres, so it is drawn whole inside
  // the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor back(0xf6, 0xf2, 0xfc);
  if (underMouse()) back = QColor(0xe4, 0xd8, 0xf6);
  // Pressed wins over hover because it is tested last.
  if (isDown()) back = QColor(0xcf, 0xbf, 0xea);
  p.setPen(PlainChrome().FrameColour());
  p.setBrush(back);
  p.drawRoundedRect(box, 2, 2);
  QPainterPath arrow;
  const double w = width();
  const double h = height();
  arrow.moveTo(w * 0.27, h * 0.38);
  arrow.lineTo(w * 0.73, h * 0.38);
  arrow.lineTo(w * 0.5, h * 0.68);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(isEnabled() ? PlainChrome().LabelTextColour() : QColor(0xa0, 0xa0, 0xa0));
  p.drawPath(arrow);
}

}  // namespace quellora
