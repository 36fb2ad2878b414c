/*
 * Sizes a page to its fixed dimensions and outlines it with the frame colour of whichever painter
 * was last given.
 */
#include "widgets/PageFrameWidget.h"

#include <QPainter>

namespace quellora {

PageFrameWidget::PageFrameWidget(const QString &objectName, QWidget *parent) : QFrame(parent) {
  setObjectName(objectName);
  resize(kWidth, kHeight);
}

void PageFrameWidget::SetChromePainter(const ChromePainter *painter) {
  painter_ = painter != nullptr ? painter : &PlainChrome();
  update();
}

void PageFrameWidget::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(painter_->FrameColour(), 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel offsets put the one-pixel antialiased line on pixel centres; the outline starts
  // 6 pixels down, leaving that strip above it.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 6.5, -0.5, -0.5), 3, 3);
}

}  // namespace quellora
