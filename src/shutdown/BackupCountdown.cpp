#include "shutdown/BackupCountdown.h"

#include <QTimer>

#include <utility>

namespace quellora {

BackupCountdown::BackupCountdown(CountdownActor &actor, QObject *parent)
    : QObject(parent), actor_(actor), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("BackupCountdown"));
  timer_->setObjectName(QStringLiteral("关机时钟"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &BackupCountdown::Tick);
}

void BackupCountdown::Start(const CountdownInputs &inputs, std::function<bool()> windowOpen) {
  inputs_ = inputs;
  windowOpen_ = std::move(windowOpen);
  count_ = inputs.seconds;
  timer_->start();
}

void BackupCountdown::Stop() { timer_->stop(); }

bool BackupCountdown::IsRunning() const { return timer_->isActive(); }

void BackupCountdown::Tick() {
  // A cancelled or finished count stays finished, even for a timeout already on its way.
  if (!timer_->isActive()) return;
  --count_;
  if ((windowOpen_ && windowOpen_()) || count_ > 0) return;
  // Stopped before acting: an action that ends the program does so through the event loop, and
  // a second tick meanwhile must not ask for the power action again.
  timer_->stop();
  actor_.Act(inputs_, false);
}

}  // namespace quellora
