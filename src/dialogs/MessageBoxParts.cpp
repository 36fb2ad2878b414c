#include "dialogs/MessageBoxParts.h"

#include "dialogs/MessageLayout.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace quellora {

QLabel *MakeMessageLabel(QDialog *box, const QString &message) {
  auto *label = new QLabel(message, box);
  label->setObjectName(QStringLiteral("提示标签"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QPushButton *MakeFocusHolder(QDialog *box, const QString &objectName) {
  auto *button = new QPushButton(box);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  // Zero size keeps it out of sight while it can still hold the focus.
  button->setGeometry(0, 0, 0, 0);
  return button;
}

void CentreOnScreen(QDialog *box) {
  QScreen *screen = box->screen() != nullptr ? box->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  box->move(area.left() + CentredLeft(area.width(), box->width()),
            area.top() + (area.height() - box->height()) / 2);
}

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace quellora
