/*
 * Runs at most one sync at a time. The three timers and SyncNow all lead to Start, which has the
 * job prepare its work on this thread and runs it on a QThread. The result comes back through a
 * shared outcome that the finished handler reads. A request made during a run sets again_, and
 * Finish turns that into one more Start after it has recorded the outcome, restarted the interval
 * and planned a retry for transient failures.
 */
#include "sync/SyncScheduler.h"

#include <QThread>

#include <algorithm>

namespace quellora {

SyncScheduler::SyncScheduler(SyncJob &job, Timing timing, QObject *parent)
    : QObject(parent), job_(job), timing_(timing) {
  changeTimer_.setObjectName(QStringLiteral("同步等待计时器"));
  changeTimer_.setSingleShot(true);
  intervalTimer_.setObjectName(QStringLiteral("同步间隔计时器"));
  retryTimer_.setObjectName(QStringLiteral("同步重试计时器"));
  retryTimer_.setSingleShot(true);
  connect(&changeTimer_, &QTimer::timeout, this, &SyncScheduler::SyncNow);
  connect(&intervalTimer_, &QTimer::timeout, this, &SyncScheduler::SyncNow);
  connect(&retryTimer_, &QTimer::timeout, this, &SyncScheduler::SyncNow);
}

// Blocks until a running sync returns, so the thread object is not deleted while its work still
// writes the reminder file.
SyncScheduler::~SyncScheduler() {
  if (worker_) {
    worker_->wait();
    delete worker_;
  }
}

void SyncScheduler::Configure(bool enabled, int intervalMinutes) {
  enabled_ = enabled;
  // Negative minutes count as 0, which means no interval timer.
  intervalMinutes_ = std::max(0, intervalMinutes);
  if (enabled_ && intervalMinutes_ > 0) {
    intervalTimer_.start(IntervalLength());
  } else {
    intervalTimer_.stop();
  }
  // Switching off drops a pending change wait, a planned retry and a queued rerun; a sync already
  // running still finishes.
  if (!enabled_) {
    changeTimer_.stop();
    retryTimer_.stop();
    again_ = false;
  }
}

std::chrono::milliseconds SyncScheduler::IntervalLength() const {
  return timing_.minute * intervalMinutes_;
}

std::chrono::milliseconds SyncScheduler::RetryPause() const {
  return retryTimer_.isActive() ? retryTimer_.intervalAsDuration() : std::chrono::milliseconds(0);
}

void SyncScheduler::SyncNow() {
  if (!enabled_) return;
  // A direct request replaces the wait that a local change started.
  changeTimer_.stop();
  if (worker_) {
    again_ = true;
    return;
  }
  Start();
}

void SyncScheduler::LocalChange() {
  if (enabled_) changeTimer_.start(timing_.afterChange);
}

void SyncScheduler::Start() {
  if (worker_) {
    again_ = true;
    return;
  }
  retryTimer_.stop();
  SyncJob::Prepared prepared = job_.Prepare();
  // When there is no work, the refused outcome goes through Finish like a completed run, after
  // SyncStarted, so listeners always see the pair of signals.
  if (!prepared.work) {
    emit SyncStarted();
    Finish(prepared.refused);
    return;
  }
  // Both the lambda and the scheduler hold the outcome, so the worker writes its result without
  // touching the scheduler object.
  result_ = std::make_shared<SyncOutcome>();
  worker_ =
      QThread::create([work = std::move(prepared.work), result = result_] { *result = work(); });
  worker_->setObjectName(QStringLiteral("sync"));
  // This handler runs on the scheduler's thread once the worker ends. Calling wait() first makes
  // sure the thread has fully stopped before it is deleted.
  connect(worker_, &QThread::finished, this, [this] {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    const SyncOutcome outcome = std::move(*result_);
    result_.reset();
    Finish(outcome);
  });
  emit SyncStarted();
  worker_->start();
}

void SyncScheduler::Finish(const SyncOutcome &outcome) {
  last_ = outcome;
  PlanRetry(outcome);
  // The interval counts from the last sync, whichever started it.
  if (enabled_ && intervalMinutes_ > 0) intervalTimer_.start(IntervalLength());
  emit SyncFinished(outcome);
  // A handler of the signal (a question to the user runs a loop) may have started one already.
  if (again_ && enabled_ && !worker_) {
    again_ = false;
    Start();
  }
}

void SyncScheduler::PlanRetry(const SyncOutcome &outcome) {
  // A refused password or certificate waits for the user; only a server out of reach, an
  // error of the server or a sync cut short is tried again by itself.
  const bool transient = !outcome.report.Completed() &&
                         outcome.status != RemoteStatus::NotAuthorized &&
                         outcome.status != RemoteStatus::UntrustedCertificate;
  if (!transient || !enabled_) {
    failures_ = 0;
    return;
  }
  // The pause doubles with each failure: with firstRetry at 30 s it goes 30 s, 60 s, 120 s and so
  // on. The shift stops at 16, and the pause is held to the interval, or to 15 minutes without
  // one, but never below the first retry.
  std::chrono::milliseconds pause = timing_.firstRetry * (1LL << std::min(failures_, 16));
  const std::chrono::milliseconds cap =
      intervalMinutes_ > 0 ? IntervalLength() : timing_.minute * 15;
  pause = std::min(pause, std::max(cap, timing_.firstRetry));
  ++failures_;
  retryTimer_.start(pause);
}

}  // namespace quellora
