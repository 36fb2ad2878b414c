#pragma once

#include <QAbstractButton>

namespace quellora {

// The small graphic button beside a caption or a box that opens its list or picker: a framed
// square with a down arrow, drawn in the colours of the page.
class DropButton : public QAbstractButton {
  Q_OBJECT
 public:
  DropButton(const QString &objectName, QWidget *parent);

 protected:
  void paintEvent(QPaintEvent *event) override;
};

}  // namespace quellora
