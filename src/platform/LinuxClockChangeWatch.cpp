#include "platform/LinuxClockChangeWatch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimeZone>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quellora {
namespace {

// 2200-01-01 00:00:00 UTC: a moment the timer never reaches in practice; only a setting of the
// clock ends its wait.
constexpr time_t kFarFuture = 7258118400;

}  // namespace

int LinuxClockChangeWatch::ReadTimer(int fd) {
  std::uint64_t expirations = 0;
  const ssize_t got = ::read(fd, &expirations, sizeof expirations);
  if (got == static_cast<ssize_t>(sizeof expirations)) return 0;
  return got < 0 ? errno : EIO;
}

QString LinuxClockChangeWatch::ZoneFileFor(const QByteArray &tz) {
  if (tz.isEmpty()) return QStringLiteral("/etc/localtime");
  const QByteArray path = tz.startsWith(':') ? tz.mid(1) : tz;
  return path.startsWith('/') ? QFile::decodeName(path) : QString();
}

LinuxClockChangeWatch::LinuxClockChangeWatch(QString zoneFile, TimerRead read)
    : zoneFile_(std::move(zoneFile)), read_(std::move(read)) {}

// The notifier goes before the descriptor it watches.
LinuxClockChangeWatch::~LinuxClockChangeWatch() { delete notifier_; }

bool LinuxClockChangeWatch::Watch(std::function<void()> clockSet,
                                  std::function<void()> zoneChanged) {
  clockSet_ = std::move(clockSet);
  zoneChanged_ = std::move(zoneChanged);
  if (zoneWatcher_ == nullptr) StartZoneWatch();
  return timer_ || StartTimer();
}

bool LinuxClockChangeWatch::StartTimer() {
  const int fd = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
  if (fd < 0) return false;
  timer_.emplace(fd);
  if (!ArmTimer()) {
    timer_.reset();
    return false;
  }
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { TimerReadable(); });
  return true;
}

bool LinuxClockChangeWatch::ArmTimer() {
  itimerspec expiry{};
  expiry.it_value.tv_sec = kFarFuture;
  return ::timerfd_settime(timer_->Get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry,
                           nullptr) == 0;
}

void LinuxClockChangeWatch::TimerReadable() {
  switch (const int error = read_(timer_->Get())) {
    case ECANCELED:
      // A cancelled timer stays cancelled until it is set again; it is set before the owner
      // hears of it, so that a setting made meanwhile is not missed.
      ArmTimer();
      if (clockSet_) clockSet_();
      return;
    case 0:  // the far moment was reached after all
      ArmTimer();
      return;
    case EAGAIN:
    case EINTR:
      return;
    default:
      // A timer that keeps failing would wake the event loop without end.
      qWarning("clock change watch stopped: reading its timer failed (%s)", std::strerror(error));
      notifier_->setEnabled(false);
      return;
  }
}

void LinuxClockChangeWatch::StartZoneWatch() {
  if (zoneFile_.isEmpty()) return;
  zoneSignature_ = ZoneSignature();
  zoneWatcher_ = new QFileSystemWatcher(this);
  // The folder sees a link or file put in place of the zone file; the file itself (the link's
  // target, as the watch follows links) sees a change in place.
  zoneWatcher_->addPath(QFileInfo(zoneFile_).absolutePath());
  if (QFileInfo::exists(zoneFile_)) zoneWatcher_->addPath(zoneFile_);
  connect(zoneWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] { ZoneFileTouched(); });
  connect(zoneWatcher_, &QFileSystemWatcher::fileChanged, this, [this] { ZoneFileTouched(); });
}

void LinuxClockChangeWatch::ZoneFileTouched() {
  // The watch is on the file the path named when it was set (the target of a link); after a
  // new link or file took the path's place, it is the new one that must be watched.
  zoneWatcher_->removePath(zoneFile_);
  if (QFileInfo::exists(zoneFile_)) zoneWatcher_->addPath(zoneFile_);
  QByteArray signature = ZoneSignature();
  if (signature == zoneSignature_) return;
  zoneSignature_ = std::move(signature);
  if (zoneChanged_) zoneChanged_();
}

// What identifies the zone in force: its name, the zone the file links to, and the rules in the
// file (a copied zone file, not a link, changes only there).
QByteArray LinuxClockChangeWatch::ZoneSignature() const {
  QFile file(zoneFile_);
  const QByteArray rules = file.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                               : QByteArray();
  return QTimeZone::systemTimeZoneId() + '\n' + QFile::encodeName(file.symLinkTarget()) + '\n' +
         rules.toHex();
}

}  // namespace quellora
