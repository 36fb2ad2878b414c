#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace quellora::test {

// A session bus daemon of the test's own, ended with the test.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000)) {
      address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
  }
  ~PrivateBus() {
    for (const QString &name : names_) QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus &) = delete;
  PrivateBus &operator=(const PrivateBus &) = delete;

  QString Address() const { return address_; }
  // A connection of this process to the bus, under a name of its own.
  QDBusConnection Connect(const QString &name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

// Calls without blocking this thread, which may be the one serving the call.
inline QDBusMessage CallAndWait(QDBusConnection &bus, const QDBusMessage &call) {
  QDBusPendingCall pending = bus.asyncCall(call, 10000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 12000));
  return pending.reply();
}

}  // namespace quellora::test
