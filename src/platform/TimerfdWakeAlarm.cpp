#include "platform/TimerfdWakeAlarm.h"

#include <sys/timerfd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace quellora {
namespace {

constexpr qint64 kNanosecondsPerMillisecond = 1000000;
constexpr qint64 kMillisecondsPerSecond = 1000;

qint64 Milliseconds(const timespec &time) {
  return static_cast<qint64>(time.tv_sec) * kMillisecondsPerSecond +
         (time.tv_nsec + kNanosecondsPerMillisecond / 2) / kNanosecondsPerMillisecond;
}

}  // namespace

TimerfdWakeAlarm::TimerSource TimerfdWakeAlarm::DefaultSource() {
  return [](int clockId, int flags) { return ::timerfd_create(clockId, flags); };
}

TimerfdWakeAlarm::TimerfdWakeAlarm(TimerSource source) : source_(std::move(source)) {}

// The timer is made once; a failure is kept, since the process's rights do not change while it
// runs.
bool TimerfdWakeAlarm::Open() {
  if (timer_) return true;
  if (openError_ != 0) return false;
  errno = 0;
  const int fd = source_(CLOCK_REALTIME_ALARM, TFD_CLOEXEC | TFD_NONBLOCK);
  if (fd < 0) {
    openError_ = errno != 0 ? errno : EINVAL;
    return false;
  }
  timer_.emplace(fd);
  return true;
}

bool TimerfdWakeAlarm::Available(QString *why) {
  if (Open()) return true;
  if (why != nullptr) {
    *why = openError_ == EPERM ? QStringLiteral(
                                     "需要 CAP_WAKE_ALARM 权限才能唤醒电脑：请用安装包安装，或以 "
                                     "setcap cap_wake_alarm+ep 授予本程序。")
                               : QStringLiteral("系统不支持定时唤醒电脑（%1）。")
                                     .arg(QString::fromLocal8Bit(std::strerror(openError_)));
  }
  return false;
}

bool TimerfdWakeAlarm::Arm(const QDateTime &moment) {
  if (!moment.isValid() || !Open()) return false;
  const qint64 at = moment.toMSecsSinceEpoch();
  if (at <= 0) return false;  // 0 would disarm the timer instead
  itimerspec expiry{};
  expiry.it_value.tv_sec = static_cast<time_t>(at / kMillisecondsPerSecond);
  expiry.it_value.tv_nsec = (at % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
  if (::timerfd_settime(timer_->Get(), TFD_TIMER_ABSTIME, &expiry, nullptr) != 0) return false;
  armed_ = true;
  return true;
}

void TimerfdWakeAlarm::Disarm() {
  if (!timer_) return;
  const itimerspec none{};
  ::timerfd_settime(timer_->Get(), TFD_TIMER_ABSTIME, &none, nullptr);
  armed_ = false;
}

std::optional<QDateTime> TimerfdWakeAlarm::ArmedFor() {
  // An alarm timer goes on reporting the time left to its last moment after it was disarmed.
  if (!armed_) return std::nullopt;
  itimerspec left{};
  if (!timer_ || ::timerfd_gettime(timer_->Get(), &left) != 0) return std::nullopt;
  if (left.it_value.tv_sec == 0 && left.it_value.tv_nsec == 0) return std::nullopt;
  // The system answers with the time left; the alarm counts on the wall clock (the alarm clock
  // reads the same, but only on machines with a real-time clock device).
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(Milliseconds(now) + Milliseconds(left.it_value));
}

}  // namespace quellora
