#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace quellora::test {

// A session bus of the test's own that starts no service on demand: the standard session bus
// would start the desktop's own secret store as soon as a client asked for one.
class BusWithoutActivation {
 public:
  explicit BusWithoutActivation(const QString &folder) {
    const QString config = folder + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    file.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000)) {
      address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
  }
  ~BusWithoutActivation() {
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }
  BusWithoutActivation(const BusWithoutActivation &) = delete;
  BusWithoutActivation &operator=(const BusWithoutActivation &) = delete;

  QString Address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

// A Secret Service of the test's own: gnome-keyring-daemon on the given session bus, with its
// home, data and runtime folders below `home`, and a login keyring made and unlocked with a
// password given on its standard input, ended with the test. (A keyring with an empty password
// would be written unencrypted, which would hide a password leaking into the files.)
class SecretServiceDaemon {
 public:
  SecretServiceDaemon(const QString &busAddress, const QString &home) : busAddress_(busAddress) {
    QDir(home).mkpath(QStringLiteral("data"));
    QDir(home).mkpath(QStringLiteral("config"));
    QDir(home).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                   QStringLiteral("--components=secrets")});
    if (!daemon_.waitForStarted(10000)) return;
    daemon_.write("keyring of the test");
    daemon_.closeWriteChannel();
  }
  ~SecretServiceDaemon() {
    daemon_.terminate();
    daemon_.waitForFinished(5000);
  }
  SecretServiceDaemon(const SecretServiceDaemon &) = delete;
  SecretServiceDaemon &operator=(const SecretServiceDaemon &) = delete;

  bool Running() const { return daemon_.state() == QProcess::Running; }
  // Whether the daemon took the Secret Service's name on the bus within ten seconds.
  bool Serving() const {
    const QString name = QStringLiteral("secret-service-watch");
    bool serving = false;
    {
      QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, name);
      serving = QTest::qWaitFor(
          [&] {
            return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
          },
          10000);
    }
    QDBusConnection::disconnectFromBus(name);
    return serving;
  }

 private:
  QString busAddress_;
  QProcess daemon_;
};

}  // namespace quellora::test
