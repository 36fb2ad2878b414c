#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <array>

namespace quellora {

// A graphic button drawn from four state pictures: normal, pointer over it, pressed, disabled.
// A check button is the same widget: its pictures show the box and its caption is written beside
// them; the skin painter swaps the pictures when the state changes.
class SkinButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum State { Normal, Hover, Pressed, Disabled };

  SkinButton(const QString &objectName, const QString &tag, QWidget *parent);

  void SetPictures(const std::array<QPixmap, 4> &pictures);
  const QPixmap &Picture(State state) const { return pictures_[state]; }
  State CurrentState() const;
  // Check buttons write their caption to the right of the picture.
  void SetCaptionBeside(bool beside);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  std::array<QPixmap, 4> pictures_;
  bool captionBeside_ = false;
};

}  // namespace quellora
