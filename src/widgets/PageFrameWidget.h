#pragma once

#include "widgets/ChromePainter.h"

#include <QFrame>

namespace quellora {

// A page of the main window (461 x 300), outlined in the chrome's frame colour.
class PageFrameWidget : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 461;
  static constexpr int kHeight = 300;

  PageFrameWidget(const QString &objectName, QWidget *parent);
  void SetChromePainter(const ChromePainter *painter);
  const ChromePainter &Chrome() const { return *painter_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  const ChromePainter *painter_ = &PlainChrome();
};

}  // namespace quellora
