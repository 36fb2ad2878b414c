#pragma once

#include "shutdown/CountdownActions.h"

#include <QObject>

#include <functional>

class QTimer;

namespace quellora {

// The controller's second count of a shutdown countdown. It runs beside the window's count so
// that the action still happens when the window goes away without a cancel: once the window is
// gone and this count has run out, it acts (without the note of the program ending on its own).
class BackupCountdown : public QObject {
  Q_OBJECT
 public:
  // `actor` must outlive this object.
  BackupCountdown(CountdownActor &actor, QObject *parent = nullptr);

  // Counts `inputs.seconds` from now; `windowOpen` tells whether the countdown window is still
  // there.
  void Start(const CountdownInputs &inputs, std::function<bool()> windowOpen);
  void Stop();
  bool IsRunning() const;
  int Count() const { return count_; }
  // One second of 关机时钟.
  void Tick();

 private:
  CountdownActor &actor_;
  QTimer *timer_;
  CountdownInputs inputs_;
  std::function<bool()> windowOpen_;
  int count_ = 0;
};

}  // namespace quellora
