#pragma once

#include "PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QVariantList>

namespace quellora::test {

// python-dbusmock's notification server on a session bus of the test's own. The server records
// every call, which a test reads back through the mock's control interface.
class NotificationServerMock {
 public:
  static constexpr char kPython[] = "/usr/bin/python3";  // the pyenv python3 on PATH lacks dbusmock
  static inline const QString kServer = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString kServerPath = QStringLiteral("/org/freedesktop/Notifications");

  NotificationServerMock() = default;
  ~NotificationServerMock() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      server_.waitForFinished(5000);
    }
  }
  NotificationServerMock(const NotificationServerMock &) = delete;
  NotificationServerMock &operator=(const NotificationServerMock &) = delete;

  // Whether python3-dbusmock is there to be started.
  static bool Installed() {
    return QFileInfo::exists(QString::fromLatin1(kPython)) &&
           QProcess::execute(QString::fromLatin1(kPython), {"-c", "import dbusmock"}) == 0;
  }

  // Starts the server with the given capabilities and waits until it is on the bus. False with
  // the reason when it does not come up.
  bool Start(QString *problem) {
    if (bus_.Address().isEmpty()) {
      *problem = QStringLiteral("no dbus-daemon for a private bus");
      return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.Address());
    server_.setProcessEnvironment(environment);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(QString::fromLatin1(kPython),
                  {"-m", "dbusmock", "--template", "notification_daemon", "-p",
                   R"({"capabilities": "body actions"})"});
    control_ = bus_.Connect(QStringLiteral("notification-server-control"));
    if (!QTest::qWaitFor([&] { return control_.interface()->isServiceRegistered(kServer).value(); },
                         20000)) {
      *problem = QStringLiteral("the notification server mock did not come up");
      return false;
    }
    return true;
  }

  PrivateBus &Bus() { return bus_; }

  // A call to the mock's control interface.
  QDBusMessage Mock(const QString &method, const QVariantList &arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kServer, kServerPath, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    return CallAndWait(control_, call);
  }

  // Has the server send a signal; false when the mock refused.
  bool Emit(const QString &signal, const QString &signature, const QVariantList &arguments) {
    return Mock(QStringLiteral("EmitSignal"), {kServer, signal, signature, arguments}).type() ==
           QDBusMessage::ReplyMessage;
  }

  // The arguments of each call the server got to `method`, oldest first.
  QList<QVariantList> Calls(const QString &method) {
    const QDBusMessage reply = Mock(QStringLiteral("GetMethodCalls"), {method});
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
    const auto list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      list.beginStructure();
      quint64 timestamp = 0;
      list >> timestamp;
      QVariantList arguments;
      list.beginArray();
      while (!list.atEnd()) {
        QDBusVariant argument;
        list >> argument;
        arguments << argument.variant();
      }
      list.endArray();
      list.endStructure();
      calls << arguments;
    }
    list.endArray();
    return calls;
  }

 private:
  PrivateBus bus_;
  QDBusConnection control_{QString()};
  QProcess server_;
};

}  // namespace quellora::test
