#pragma once

#include "common/FileDescriptor.h"
#include "platform/SleepWatch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quellora {

// Sleep and wake from logind's PrepareForSleep signal on the system bus (the bus named by
// DBUS_SYSTEM_BUS_ADDRESS when that is set), connected with Watch(). While awake it holds a
// delay lock on sleep, so that logind waits for the before-sleep callback; the lock goes once
// the callback has returned and is taken again after the wake.
class LogindSleepWatch final : public QObject, public SleepWatch {
  Q_OBJECT
 public:
  LogindSleepWatch();
  ~LogindSleepWatch() override;

  bool Watch(std::function<void()> beforeSleep, std::function<void()> afterWake) override;

  // Whether the delay lock is held now.
  bool HoldsLock() const { return lock_.has_value(); }

 private slots:
  void PrepareForSleep(bool start);

 private:
  bool Connect();
  void TakeLock();

  QString connectionName_;
  bool connected_ = false;
  bool asleep_ = false;
  bool lockAsked_ = false;
  std::function<void()> beforeSleep_;
  std::function<void()> afterWake_;
  std::optional<FileDescriptor> lock_;
};

}  // namespace quellora
