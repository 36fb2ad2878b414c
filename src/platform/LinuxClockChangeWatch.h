#pragma once

#include "common/FileDescriptor.h"
#include "platform/ClockChangeWatch.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QFileSystemWatcher;
class QSocketNotifier;

namespace quellora {

// Clock settings through a timerfd armed on CLOCK_REALTIME with TFD_TIMER_CANCEL_ON_SET: the
// kernel cancels it, and a read of it fails with ECANCELED, whenever the clock is set. Zone
// changes through a watch on the zone file and its folder, since a new zone usually comes as a
// new symbolic link put in place of the old one.
class LinuxClockChangeWatch final : public QObject, public ClockChangeWatch {
  Q_OBJECT
 public:
  // One read of the timer: 0 when it expired, otherwise the error number of the failed read.
  using TimerRead = std::function<int(int fd)>;
  static int ReadTimer(int fd);

  // The file the zone of a process comes from, given its TZ: /etc/localtime without TZ, the
  // file a TZ of ":/path" or "/path" names, and nothing when TZ names a zone outright (the
  // system's setting then does not apply to this process).
  static QString ZoneFileFor(const QByteArray &tz);

  // `zoneFile` empty: no zone watch. `read` reads the timer; tests replace it.
  explicit LinuxClockChangeWatch(QString zoneFile = ZoneFileFor(qgetenv("TZ")),
                                 TimerRead read = ReadTimer);
  ~LinuxClockChangeWatch() override;

  bool Watch(std::function<void()> clockSet, std::function<void()> zoneChanged) override;

  // The timer's descriptor, -1 before Watch() or when it could not be made.
  int TimerDescriptor() const { return timer_ ? timer_->Get() : -1; }

 private:
  bool StartTimer();
  bool ArmTimer();
  void TimerReadable();
  void StartZoneWatch();
  void ZoneFileTouched();
  QByteArray ZoneSignature() const;

  QString zoneFile_;
  TimerRead read_;
  std::function<void()> clockSet_;
  std::function<void()> zoneChanged_;
  std::optional<FileDescriptor> timer_;
  QSocketNotifier *notifier_ = nullptr;
  QFileSystemWatcher *zoneWatcher_ = nullptr;
  QByteArray zoneSignature_;
};

}  // namespace quellora
