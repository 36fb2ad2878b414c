#include "dialogs/MessageBoxParts.h"

#include "dialogs/MessageLayout.h"
#include "widgets/GraphicButton.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace quellora {
namespace {

class FocusMarkFollower : public QObject {
 public:
  FocusMarkFollower(QWidget *holder, GraphicButton *button) : QObject(holder), button_(button) {
    holder->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    // The holder loses the focus also while the box is taken down, after the button went.
    if (button_ != nullptr && event->type() == QEvent::FocusIn) button_->SetFocusMark(true);
    if (button_ != nullptr && event->type() == QEvent::FocusOut) button_->SetFocusMark(false);
    return false;
  }

 private:
  QPointer<GraphicButton> button_;
};

}  // namespace

QLabel *MakeMessageLabel(QDialog *box, const QString &message) {
  auto *label = new QLabel(message, box);
  label->setObjectName(QStringLiteral("提示标签"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

int DrawnTextWidth(const QLabel *label) {
  // Measured in fractions and rounded up: a line a fraction of a pixel too wide wraps.
  const QFontMetricsF metrics(label->font());
  qreal widest = 0;
  for (const QString &line : label->text().split(u'\n')) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return static_cast<int>(std::ceil(widest));
}

QPushButton *MakeFocusHolder(QDialog *box, const QString &objectName, GraphicButton *shows) {
  auto *button = new QPushButton(box);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  // Zero size keeps it out of sight while it can still hold the focus.
  button->setGeometry(0, 0, 0, 0);
  new FocusMarkFollower(button, shows);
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
