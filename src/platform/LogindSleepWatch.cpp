#include "platform/LogindSleepWatch.h"

#include "platform/LogindPowerControl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>

#include <utility>

namespace quellora {
namespace {

const QString kPrepareForSleep = QStringLiteral("PrepareForSleep");
constexpr int kAskTimeoutMs = 5000;

}  // namespace

LogindSleepWatch::LogindSleepWatch()
    : connectionName_(
          QStringLiteral("quellora-sleep-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

LogindSleepWatch::~LogindSleepWatch() {
  if (!connected_) return;
  QDBusConnection(connectionName_)
      .disconnect(logind::kService, logind::kManagerPath, logind::kManager, kPrepareForSleep, this,
                  SLOT(PrepareForSleep(bool)));
  QDBusConnection::disconnectFromBus(connectionName_);
}

bool LogindSleepWatch::Watch(std::function<void()> beforeSleep, std::function<void()> afterWake) {
  beforeSleep_ = std::move(beforeSleep);
  afterWake_ = std::move(afterWake);
  if (connected_) return true;
  connected_ = Connect();
  if (connected_) TakeLock();
  return connected_;
}

// A connection of its own, so that the address is read now and not when some other part of the
// process first reached the system bus.
bool LogindSleepWatch::Connect() {
  const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
  QDBusConnection bus =
      address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, connectionName_)
                        : QDBusConnection::connectToBus(address, connectionName_);
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  ask.setArguments({logind::kService});
  const QDBusMessage answer =
      bus.isConnected() ? bus.call(ask, QDBus::Block, kAskTimeoutMs) : QDBusMessage();
  const bool hasLogind = answer.type() == QDBusMessage::ReplyMessage &&
                         !answer.arguments().isEmpty() && answer.arguments().first().toBool();
  if (!hasLogind || !bus.connect(logind::kService, logind::kManagerPath, logind::kManager,
                                 kPrepareForSleep, this, SLOT(PrepareForSleep(bool)))) {
    QDBusConnection::disconnectFromBus(connectionName_);
    return false;
  }
  return true;
}

void LogindSleepWatch::PrepareForSleep(bool start) {
  if (start) {
    asleep_ = true;
    if (beforeSleep_) beforeSleep_();
    // logind puts the machine to sleep once every delay lock is gone.
    lock_.reset();
    return;
  }
  asleep_ = false;
  TakeLock();
  if (afterWake_) afterWake_();
}

// Asked without waiting: the lock matters only at the next sleep. Logind may refuse it (a
// policy, an older logind); the callbacks still run then, only without the wait.
void LogindSleepWatch::TakeLock() {
  if (lock_ || lockAsked_) return;
  QDBusMessage inhibit = QDBusMessage::createMethodCall(
      logind::kService, logind::kManagerPath, logind::kManager, QStringLiteral("Inhibit"));
  inhibit.setArguments({QStringLiteral("sleep"), QStringLiteral("Quellora"),
                        QStringLiteral("记录最后检查的时刻"), QStringLiteral("delay")});
  lockAsked_ = true;
  auto *watcher =
      new QDBusPendingCallWatcher(QDBusConnection(connectionName_).asyncCall(inhibit), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            lockAsked_ = false;
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
            if (reply.isError()) {
              qWarning("no delay lock on sleep: %s", qPrintable(reply.error().message()));
              return;
            }
            // A lock granted after the sleep began would hold up nothing; it is dropped.
            if (asleep_) return;
            const int fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
            if (fd >= 0) lock_.emplace(fd);
          });
}

}  // namespace quellora
