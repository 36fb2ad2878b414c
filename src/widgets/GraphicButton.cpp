/*
 * Draws buttons and check boxes through a chrome painter that windows swap when the skin changes.
 * Each paint asks the painter for the picture of the current look, then adds what is common to
 * every skin, such as the focus mark and the check box's label.
 */
#include "widgets/GraphicButton.h"

#include <QPainter>

namespace quellora {

GraphicButton::GraphicButton(const QString &objectName, const QString &caption, QWidget *parent,
                             ChromeIcon icon)
    : QAbstractButton(parent), icon_(icon) {
  setObjectName(objectName);
  setText(caption);
  setAttribute(Qt::WA_Hover);
  // Graphic buttons never take the focus; windows keep it on their own focus holders.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

// A null painter falls back to the built-in look, so paintEvent always has one to call.
void GraphicButton::SetChromePainter(const ChromePainter *painter) {
  painter_ = painter != nullptr ? painter : &PlainChrome();
  update();
}

QSize GraphicButton::sizeHint() const {
  // A glyph with no caption is the small square of the title strip; everything else gets the text
  // button size.
  if (icon_ != ChromeIcon::None && text().isEmpty()) return {15, 15};
  return {62, 24};
}

void GraphicButton::SetFocusMark(bool shown) {
  if (focusMark_ == shown) return;
  focusMark_ = shown;
  update();
}

// The first matching state wins: a disabled button shows disabled even while pressed, and a
// pressed one shows pressed even under the mouse.
ButtonLook GraphicButton::Look() const {
  if (!isEnabled()) return ButtonLook::Disabled;
  if (isDown()) return ButtonLook::Pressed;
  if (underMouse()) return ButtonLook::Hover;
  return ButtonLook::Normal;
}

void GraphicButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setFont(font());
  painter_->PaintButton(painter, rect(), text(), icon_, Look());
  if (focusMark_) {
    // Drawn over whatever picture the painter gave, so that every skin shows it.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Painter().LabelTextColour(), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }
}

GraphicCheckBox::GraphicCheckBox(const QString &objectName, const QString &caption, QWidget *parent)
    : GraphicButton(objectName, caption, parent) {
  setCheckable(true);
}

QSize GraphicCheckBox::sizeHint() const {
  // The 13-pixel box, the gap up to the text at x 18 and four spare pixels make the 22; the height
  // fits the font with a pixel either side, at least 16.
  return {fontMetrics().horizontalAdvance(text()) + 22, std::max(16, fontMetrics().height() + 2)};
}

void GraphicCheckBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setFont(font());
  // The box is centred vertically; the label starts 5 pixels right of it.
  const QRect box(0, (height() - 13) / 2, 13, 13);
  Painter().PaintCheck(painter, box, isChecked(), Look());
  painter.setPen(Painter().LabelTextColour());
  painter.drawText(rect().adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace quellora
