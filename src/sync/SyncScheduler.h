#pragma once

#include "sync/RemoteCollection.h"
#include "sync/SyncReport.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace quellora {

// How one sync ended: the report, and when it stopped at the server, why (so the caller can ask
// about a certificate or a password rather than retry).
struct SyncOutcome {
  SyncReport report;
  RemoteStatus status = RemoteStatus::Ok;
  QString fingerprint;  // of the certificate that did not verify (UntrustedCertificate)

  // Whether reminders here were added, changed or removed, so the program must reload its list.
  bool ChangedHere() const {
    return report.received > 0 || report.deletedHere > 0 || !report.conflictCopies.isEmpty();
  }
};

// One sync of the program: prepared on the scheduler's thread (where the password may be read
// or asked for), run on a worker thread.
class SyncJob {
 public:
  virtual ~SyncJob() = default;
  // The work to run away from the window, or, when the sync cannot start (no account, no
  // password), the outcome that says why.
  struct Prepared {
    std::function<SyncOutcome()> work;
    SyncOutcome refused;
  };
  virtual Prepared Prepare() = 0;
};

// When the program syncs: at start, a few seconds after each change here, every N minutes and
// on demand, one sync at a time on a worker thread, so the window and the tick never wait. A
// request while a sync runs makes one more run after it. A sync that could not reach the server
// is tried again after growing pauses (30 s, 1 min, 2 min, … up to the interval).
class SyncScheduler : public QObject {
  Q_OBJECT
 public:
  struct Timing {
    std::chrono::milliseconds afterChange{std::chrono::seconds(5)};
    std::chrono::milliseconds firstRetry{std::chrono::seconds(30)};
    std::chrono::milliseconds minute{std::chrono::minutes(1)};  // the interval's unit
  };

  SyncScheduler(SyncJob &job, Timing timing, QObject *parent = nullptr);
  explicit SyncScheduler(SyncJob &job, QObject *parent = nullptr)
      : SyncScheduler(job, Timing{}, parent) {}
  // Waits for a sync that still runs: it writes the reminder file.
  ~SyncScheduler() override;

  // Minutes between two syncs; 0 for none. Off (no account set up), nothing is started.
  void Configure(bool enabled, int intervalMinutes);
  bool Enabled() const { return enabled_; }

  // Now, or right after the sync that runs.
  void SyncNow();
  // A reminder changed here: a sync a few seconds later (each change starts the wait again).
  void LocalChange();

  bool Running() const { return worker_ != nullptr; }
  const std::optional<SyncOutcome> &Last() const { return last_; }
  // The pause before the next retry; zero when none is planned.
  std::chrono::milliseconds RetryPause() const;

 signals:
  void SyncStarted();
  void SyncFinished(const quellora::SyncOutcome &outcome);

 private:
  void Start();
  void Finish(const SyncOutcome &outcome);
  void PlanRetry(const SyncOutcome &outcome);
  std::chrono::milliseconds IntervalLength() const;

  SyncJob &job_;
  Timing timing_;
  bool enabled_ = false;
  int intervalMinutes_ = 0;
  bool again_ = false;
  int failures_ = 0;
  QThread *worker_ = nullptr;
  std::shared_ptr<SyncOutcome> result_;
  std::optional<SyncOutcome> last_;
  QTimer changeTimer_;    // 同步等待计时器
  QTimer intervalTimer_;  // 同步间隔计时器
  QTimer retryTimer_;     // 同步重试计时器
};

}  // namespace quellora
