/*
 * Drags a frameless window and saves its place only once it rests. WindowDrag first asks the
 * window system to move the window. When that fails, it keeps the pointer's offset from the
 * window's corner so that Move can make the window follow the pointer. RestingPlace stores each
 * reported place and restarts a single-shot timer, so a burst of moves writes only the last place.
 */
#include "widgets/WindowDrag.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace quellora {

bool DragByTitle(QWidget *window) {
  if (window == nullptr) return false;
  QWindow *handle = window->windowHandle();
  return handle != nullptr && handle->startSystemMove();
}

void WindowDrag::Press(QWidget *window, const QMouseEvent *event) {
  byHand_ = !DragByTitle(window);
  grabOffset_ = event->globalPosition().toPoint() - window->pos();
}

bool WindowDrag::Move(QWidget *window, const QMouseEvent *event) {
  if (!byHand_ || !(event->buttons() & Qt::LeftButton)) return false;
  window->move(event->globalPosition().toPoint() - grabOffset_);
  return true;
}

bool WindowDrag::Release() {
  const bool byHand = byHand_;
  byHand_ = false;
  return byHand;
}

RestingPlace::RestingPlace(QWidget *window, std::function<void(QPoint)> write)
    : QObject(window), write_(std::move(write)), timer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("placeWrite"));
  timer_->setSingleShot(true);
  timer_->setInterval(kDelayMs);
  connect(timer_, &QTimer::timeout, this, [this] { write_(place_); });
}

void RestingPlace::Moved(QPoint place) {
  place_ = place;
  timer_->start();
}

// The timer is stopped before the write so that it cannot fire later and write the same place
// again.
void RestingPlace::Flush() {
  if (!timer_->isActive()) return;
  timer_->stop();
  write_(place_);
}

bool RestingPlace::Pending() const { return timer_->isActive(); }

}  // namespace quellora
