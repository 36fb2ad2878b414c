#pragma once

#include "widgets/ChromePainter.h"

#include <QAbstractButton>

namespace quellora {

// A button drawn by the window's chrome painter: a text button, or a small glyph button of the
// title strip when it has an icon and no caption.
class GraphicButton : public QAbstractButton {
  Q_OBJECT
 public:
  GraphicButton(const QString &objectName, const QString &caption, QWidget *parent,
                ChromeIcon icon = ChromeIcon::None);

  void SetChromePainter(const ChromePainter *painter);
  QSize sizeHint() const override;
  // A dotted frame inside the button telling that a key would press it. Graphic buttons never
  // hold the focus themselves, so the window sets the mark for the holder that does.
  void SetFocusMark(bool shown);
  bool HasFocusMark() const { return focusMark_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  ButtonLook Look() const;
  const ChromePainter &Painter() const { return *painter_; }

 private:
  ChromeIcon icon_;
  const ChromePainter *painter_ = &PlainChrome();
  bool focusMark_ = false;
};

// A graphic check box with its label to the right; a click toggles it.
class GraphicCheckBox : public GraphicButton {
  Q_OBJECT
 public:
  GraphicCheckBox(const QString &objectName, const QString &caption, QWidget *parent);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
};

}  // namespace quellora
