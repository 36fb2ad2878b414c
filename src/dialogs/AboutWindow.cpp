/*
 * Draws a frameless 400×200 window (gradient, translucent rings, title and tagline) that serves as
 * both the start-up splash and the about box. In splash mode the constructor starts the one-second
 * timer that drives SplashTick. Leaving splash mode, either at the fifth tick or through
 * ClearSplashMode, is what lets a left click close the window. The window deletes itself on close.
 */
#include "dialogs/AboutWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace quellora {

AboutWindow::AboutWindow(const QString &version, bool splashMode, std::function<void()> onSplashEnd,
                         QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      splashMode_(splashMode),
      onSplashEnd_(std::move(onSplashEnd)),
      versionLabel_(new QLabel(version, this)),
      timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("AboutWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
  versionLabel_->setObjectName(QStringLiteral("版本标签"));
  // The label sits at a fixed position over the painted background, with white text to stand out
  // on the gradient.
  versionLabel_->setGeometry(170, 108, 120, 20);
  QPalette pal = versionLabel_->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  versionLabel_->setPalette(pal);

  timer_->setObjectName(QStringLiteral("时钟1"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &AboutWindow::SplashTick);
  if (splashMode_) timer_->start();

  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Centred on the whole primary screen rather than its available area; with no primary screen
    // the window stays where it was created.
    move(area.center() - rect().center());
  }
}

void AboutWindow::SplashTick() {
  ++ticks_;
  // After ClearSplashMode the timer keeps ticking but this test fails, so the splash-end action
  // never runs and the window stays open.
  if (ticks_ > 4 && splashMode_) {
    timer_->stop();
    splashMode_ = false;
    // The action runs before close; because of WA_DeleteOnClose the widget is deleted afterwards.
    if (onSplashEnd_) onSplashEnd_();
    close();
  }
}

void AboutWindow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The skin gives its title colour as the highlight; unskinned, the purple of the built-in look.
  const QColor top = testAttribute(Qt::WA_SetPalette) ? palette().color(QPalette::Highlight)
                                                      : QColor(0x8e, 0x6b, 0xc4);
  QLinearGradient grad(0, 0, width(), height());
  grad.setColorAt(0, top);
  // darker(170) divides the brightness by 1.7, so the gradient runs from the title colour at the
  // top left to a dimmer shade at the bottom right.
  grad.setColorAt(1, top.darker(170));
  p.fillRect(rect(), grad);
  p.setPen(QColor(255, 255, 255, 60));
  p.setBrush(Qt::NoBrush);
  // Rings of radius 40, 80, 120 and 160 around (330, 40), mostly cut off by the window's edges, in
  // white at alpha 60.
  for (int r = 40; r <= 160; r += 40) p.drawEllipse(QPoint(330, 40), r, r);
  QFont f = font();
  // The interface face in its regular weight: the splash is the first thing drawn, and a bold face
  // loaded for it would stay mapped long after the splash is gone.
  f.setPixelSize(36);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(40, 40, 330, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quellora"));
  f.setPixelSize(13);
  p.setFont(f);
  p.drawText(QRect(42, 150, 330, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("桌面提醒 · 日历 · 记事"));
}

void AboutWindow::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && !splashMode_) {
    close();
    return;
  }
  // Presses during the splash, and presses with other buttons, go to the default handling.
  QWidget::mousePressEvent(event);
}

}  // namespace quellora
