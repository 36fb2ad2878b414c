#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace quellora {

// Turns SIGTERM and SIGINT into a call on the event loop, so the program ends the orderly way
// (closing its windows and data files) instead of dying in the middle of a write.
class SignalBridge : public QObject {
  Q_OBJECT
 public:
  explicit SignalBridge(std::function<void()> onSignal, QObject *parent = nullptr);
  ~SignalBridge() override;
  bool Installed() const { return notifier_ != nullptr; }

 private:
  std::function<void()> onSignal_;
  int fds_[2] = {-1, -1};
  QSocketNotifier *notifier_ = nullptr;
};

}  // namespace quellora
