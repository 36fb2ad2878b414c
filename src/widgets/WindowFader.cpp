/*
 * Fades a top-level window by stepping an integer opacity from two repeating timers and pushing
 * each value to the screen at once. FadeIn and FadeOut each stop the other timer first, so only
 * one direction runs at a time. SetOpacity clamps the value to 0..255, and every step goes through
 * it.
 */
#include "widgets/WindowFader.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <xcb/xcb.h>

namespace quellora {

void ShowWindowOpacity(QWidget *window, int opacity) {
  // Out-of-range values are clamped first. For example, 128 becomes 128/255, about 0.5.
  window->setWindowOpacity(std::clamp(opacity, 0, WindowFader::kOpaque) /
                           double(WindowFader::kOpaque));
  // Other platforms (offscreen in tests, Wayland) apply or ignore the opacity on their own; the
  // offscreen one offers the X interface without a connection.
  auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr) {
    xcb_flush(connection);
  }
}

WindowFader::WindowFader(QWidget *window, const QString &fadeInName, const QString &fadeOutName)
    : QObject(window), window_(window), fadeIn_(new QTimer(this)), fadeOut_(new QTimer(this)) {
  fadeIn_->setObjectName(fadeInName);
  fadeIn_->setInterval(kIntervalMs);
  connect(fadeIn_, &QTimer::timeout, this, &WindowFader::FadeInStep);
  fadeOut_->setObjectName(fadeOutName);
  fadeOut_->setInterval(kIntervalMs);
  connect(fadeOut_, &QTimer::timeout, this, &WindowFader::FadeOutStep);
}

void WindowFader::SetOpacity(int opacity) {
  opacity_ = std::clamp(opacity, 0, kOpaque);
  ShowWindowOpacity(window_, opacity_);
}

void WindowFader::FadeIn() {
  fadeOut_->stop();
  if (!fadeIn_->isActive()) fadeIn_->start();
}

void WindowFader::FadeOut() {
  fadeIn_->stop();
  if (!fadeOut_->isActive()) fadeOut_->start();
}

bool WindowFader::FadingOut() const { return fadeOut_->isActive(); }

void WindowFader::FadeInStep() {
  // The timer stops on the tick that reaches the top. From 250, the next value of 260 is clamped
  // to 255 and no further tick follows.
  if (opacity_ + kStep >= kOpaque) fadeIn_->stop();
  SetOpacity(opacity_ + kStep);
}

void WindowFader::FadeOutStep() {
  // From 5, the next step would give -5, so this branch is skipped. The fade then ends at exactly
  // 0, the timer is stopped and FadedOut is emitted.
  if (opacity_ - kStep > 0) {
    SetOpacity(opacity_ - kStep);
    return;
  }
  fadeOut_->stop();
  SetOpacity(0);
  emit FadedOut();
}

}  // namespace quellora
