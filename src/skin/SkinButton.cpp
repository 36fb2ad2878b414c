/*
 * Draws a skinned button from one of four pictures, picked by its live state, with its caption
 * optionally to the right. Pictures come in through SetPictures, and each change repaints the
 * button.
 */
#include "skin/SkinButton.h"

#include "widgets/FormParts.h"

#include <QPainter>

namespace quellora {

SkinButton::SkinButton(const QString &objectName, const QString &tag, QWidget *parent)
    : QAbstractButton(parent) {
  setObjectName(objectName);
  SetTag(this, tag);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void SkinButton::SetPictures(const std::array<QPixmap, 4> &pictures) {
  pictures_ = pictures;
  update();
}

void SkinButton::SetCaptionBeside(bool beside) {
  captionBeside_ = beside;
  update();
}

SkinButton::State SkinButton::CurrentState() const {
  // Disabled wins over pressed, and pressed over hover, so a disabled button under the pointer
  // still shows its disabled picture.
  if (!isEnabled()) return Disabled;
  if (isDown()) return Pressed;
  if (underMouse()) return Hover;
  return Normal;
}

QSize SkinButton::sizeHint() const {
  const QSize picture = pictures_[Normal].isNull() ? QSize(62, 24) : pictures_[Normal].size();
  if (!captionBeside_) return picture;
  // Example: a 15 x 15 picture, a caption 48 pixels wide and a 17-pixel font give a hint of 67 x
  // 17.
  return {picture.width() + 4 + fontMetrics().horizontalAdvance(text()),
          std::max(picture.height(), fontMetrics().height())};
}

void SkinButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // The State value indexes the array directly, so the pictures are kept in the enum's order.
  const QPixmap &picture = pictures_[CurrentState()];
  if (!captionBeside_) {
    p.drawPixmap(0, 0, picture);
    return;
  }
  const int y = (height() - picture.height()) / 2;
  p.drawPixmap(0, y, picture);
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(rect().adjusted(picture.width() + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
             text());
}

}  // namespace quellora
