/*
 * Drives `SyncScheduler` with `GatedJob`: `Prepare` pops the next scripted outcome on the calling
 * thread and returns a closure that the scheduler runs elsewhere. The closure counts its runs,
 * clears `onWorker` if it ever runs on the preparing thread, and, when gated, waits on the
 * semaphore the test releases. Counting `SyncFinished` signals and reading `RetryPause` and `Last`
 * then shows how requests coalesce, how local changes wait, how retry pauses grow and cap, and how
 * the interval drives syncs.
 */
#include "sync/SyncScheduler.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <semaphore>

namespace quellora {
namespace {

using std::chrono::milliseconds;

// A sync whose runs the test holds at a gate and ends with scripted outcomes.
class GatedJob final : public SyncJob {
 public:
  // `Prepare` pops from this deque on the test's thread, so the worker never touches it.
  std::deque<SyncOutcome> outcomes;  // the next runs' ends; a completed sync once it is empty
  std::atomic<int> started{0};
  // Stays true only while every run happens off the thread that called `Prepare`.
  std::atomic<bool> onWorker{true};
  // Each gated run takes one permit, so it blocks until the test calls `release`.
  std::counting_semaphore<16> gate{0};
  bool gated = false;

  Prepared Prepare() override {
    SyncOutcome next;
    if (!outcomes.empty()) {
      next = outcomes.front();
      outcomes.pop_front();
    }
    Prepared prepared;
    // `next` is captured by value, so the run returns the outcome chosen at preparation.
    prepared.work = [this, next, main = QThread::currentThread()] {
      ++started;
      if (QThread::currentThread() == main) onWorker = false;
      if (gated) gate.acquire();
      return next;
    };
    return prepared;
  }
};

SyncOutcome Failed() {
  SyncOutcome o;
  o.status = RemoteStatus::Failed;
  o.report.error = QStringLiteral("无法连接服务器");
  return o;
}

SyncOutcome Refused() {
  SyncOutcome o;
  o.status = RemoteStatus::NotAuthorized;
  o.report.error = QStringLiteral("密码错误");
  return o;
}

// The first value is the wait after a local change (100 ms of waiting is said to exceed it). The
// second is the first retry pause, and the third is the length treated as a minute.
const SyncScheduler::Timing kFast{milliseconds(40), milliseconds(30), milliseconds(1000)};

TEST(SyncScheduler, OneSyncAtATimeOnAWorkerAndRequestsMeanwhileMakeOneMore) {
  GatedJob job;
  job.gated = true;
  SyncScheduler scheduler(job, kFast);
  // Enabled, with interval 0, so only requests and changes start syncs.
  scheduler.Configure(true, 0);
  QSignalSpy finished(&scheduler, &SyncScheduler::SyncFinished);
  scheduler.SyncNow();
  ASSERT_TRUE(scheduler.Running());
  // The first run has entered `work` and now blocks at the gate.
  ASSERT_TRUE(QTest::qWaitFor([&] { return job.started == 1; }, 5000));

  // The loop goes on while the sync runs, and three more requests make one more run.
  bool ticked = false;
  QTimer::singleShot(10, [&] { ticked = true; });
  // The event loop still turns while the gated run holds the worker.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000));
  scheduler.SyncNow();
  scheduler.SyncNow();
  scheduler.LocalChange();
  QTest::qWait(100);  // longer than the wait after a change
  // Two requests and a change made during the run started nothing yet.
  EXPECT_EQ(job.started, 1);

  // Four permits cover the one waiting run and the single follow-up run, with room to spare.
  job.gate.release(4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 5000));
  QTest::qWait(100);
  // After the extra wait, still two runs: the three requests made one more, not three.
  EXPECT_EQ(finished.size(), 2);
  EXPECT_EQ(job.started, 2);
  EXPECT_TRUE(job.onWorker);
  EXPECT_FALSE(scheduler.Running());
}

TEST(SyncScheduler, ChangesHereSyncOnceAfterTheLastOneHasWaited) {
  GatedJob job;
  SyncScheduler scheduler(job, {milliseconds(250), milliseconds(30), milliseconds(1000)});
  scheduler.Configure(true, 0);
  QSignalSpy finished(&scheduler, &SyncScheduler::SyncFinished);
  // Each change, 15 ms after the last, restarts the 250 ms wait, so nothing runs before about 295
  // ms.
  for (int i = 0; i < 4; ++i) {
    scheduler.LocalChange();
    QTest::qWait(15);
  }
  EXPECT_EQ(finished.size(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 2000));
  QTest::qWait(400);
  // After a further 400 ms, the four changes still made only one sync.
  EXPECT_EQ(finished.size(), 1);
}

TEST(SyncScheduler, AnUnreachableServerIsTriedAgainAfterGrowingPausesUpToTheInterval) {
  GatedJob job;
  // Five failures give pauses 30, 60, 120, then 240 capped to 200, then 200. The success resets
  // the pause to 0, and the final failure starts again at 30.
  job.outcomes = {Failed(), Failed(), Failed(), Failed(), Failed(), SyncOutcome{}, Failed()};
  // A "minute" of 100 ms and an interval of 2: the pauses 30, 60, 120 ms are capped at 200 ms.
  SyncScheduler scheduler(job, {milliseconds(40), milliseconds(30), milliseconds(100)});
  scheduler.Configure(true, 2);
  QSignalSpy finished(&scheduler, &SyncScheduler::SyncFinished);
  std::vector<milliseconds> pauses;
  QObject::connect(&scheduler, &SyncScheduler::SyncFinished,
                   [&] { pauses.push_back(scheduler.RetryPause()); });
  scheduler.SyncNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 6; }, 5000));
  const std::vector<milliseconds> expected = {milliseconds(30),  milliseconds(60),
                                              milliseconds(120), milliseconds(200),
                                              milliseconds(200), milliseconds(0)};
  EXPECT_EQ(pauses, expected);
  // After a success the pauses start small again.
  scheduler.SyncNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 7; }, 5000));
  EXPECT_EQ(pauses.back(), milliseconds(30));
}

TEST(SyncScheduler, ARefusedPasswordWaitsForTheUserAndNoAccountSyncsNothing) {
  GatedJob job;
  job.outcomes = {Refused()};
  SyncScheduler scheduler(job, kFast);
  QSignalSpy finished(&scheduler, &SyncScheduler::SyncFinished);
  scheduler.SyncNow();
  scheduler.LocalChange();
  QTest::qWait(100);
  EXPECT_EQ(finished.size(), 0);  // not configured

  scheduler.Configure(true, 0);
  scheduler.SyncNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 2000));
  // A refused password sets no retry pause; syncing waits for the user.
  EXPECT_EQ(scheduler.RetryPause(), milliseconds(0));
  ASSERT_TRUE(scheduler.Last().has_value());
  EXPECT_EQ(scheduler.Last()->report.error, u"密码错误");
}

TEST(SyncScheduler, TheIntervalSyncsByItself) {
  GatedJob job;
  SyncScheduler scheduler(job, {milliseconds(40), milliseconds(30), milliseconds(50)});
  QSignalSpy finished(&scheduler, &SyncScheduler::SyncFinished);
  // An interval of 1 with a 50 ms minute syncs about every 50 ms without any request.
  scheduler.Configure(true, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() >= 2; }, 3000));
  // An interval of 0 stops the timed syncs, so the count stays as it was.
  scheduler.Configure(true, 0);
  const qsizetype seen = finished.size();
  QTest::qWait(200);
  EXPECT_EQ(finished.size(), seen);
}

}  // namespace
}  // namespace quellora
