#pragma once

#include "platform/TerminationSignals.h"

#include <QObject>

class QSocketNotifier;

namespace quellora {

// SIGTERM and SIGINT through a socket pair: the handler only writes a byte, and a socket
// notifier on the event loop calls the program's handler. One object per process; its
// destruction restores the default actions.
class PosixTerminationSignals final : public QObject, public TerminationSignals {
  Q_OBJECT
 public:
  explicit PosixTerminationSignals(QObject *parent = nullptr);
  ~PosixTerminationSignals() override;

  void OnTermination(std::function<void()> handler) override;
  bool Installed() const { return notifier_ != nullptr; }

 private:
  std::function<void()> handler_;
  int fds_[2] = {-1, -1};
  QSocketNotifier *notifier_ = nullptr;
};

}  // namespace quellora
