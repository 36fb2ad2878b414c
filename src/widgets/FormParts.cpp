#include "widgets/FormParts.h"

#include "widgets/GraphicButton.h"

namespace quellora {

void SetTag(QWidget *control, const QString &tag) { control->setProperty("tag", tag); }

QLabel *Caption(const QString &text, QWidget *parent, const QRect &geometry,
                Qt::Alignment alignment) {
  auto *label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  return label;
}

GraphicButton *TextButton(const QString &name, const QString &icon, const QString &caption,
                          QWidget *parent, const QRect &geometry) {
  auto *button = new GraphicButton(name, caption, parent);
  button->setGeometry(geometry);
  SetTag(button, QLatin1Char('T') + icon + caption);
  return button;
}

}  // namespace quellora
