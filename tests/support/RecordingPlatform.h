#pragma once

#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/WorkingSet.h"

#include <QStringList>

#include <functional>
#include <utility>

namespace quellora::test {

// Platform services that record what the program asked of them, for tests that must not take
// locks, install signal handlers or count on the allocator.

// Answers each claim with `answer` and records the homes claimed; a signal to the holder is
// delivered when `holderReachable`, and the holder's requests are counted in `showRequests`.
class RecordingSingleInstance final : public SingleInstance {
 public:
  InstanceClaim answer = InstanceClaim::Held;
  QString error;
  QStringList claimed;
  bool holderReachable = false;
  QStringList signalled;
  int showRequests = 0;

  bool SignalHolder(const QString &home) override {
    signalled << home;
    return holderReachable;
  }
  bool TakeShowRequests() override { return std::exchange(showRequests, 0) > 0; }

  InstanceClaim Claim(const QString &home) override {
    claimed << home;
    return answer;
  }
  QString Error() const override { return error; }
};

// Keeps the handler; Request() plays a termination request.
class RecordingTerminationSignals final : public TerminationSignals {
 public:
  void OnTermination(std::function<void()> handler) override { handler_ = std::move(handler); }
  bool Armed() const { return static_cast<bool>(handler_); }
  void Request() {
    if (handler_) handler_();
  }

 private:
  std::function<void()> handler_;
};

class RecordingWorkingSet final : public WorkingSet {
 public:
  int trims = 0;
  void Trim() override { ++trims; }
};

}  // namespace quellora::test
