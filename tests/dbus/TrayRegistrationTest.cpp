#include "PrivateBus.h"
#include "ProgramLaunch.h"
#include "TestEnvironment.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace quellora::test {
namespace {

// The part of a desktop's StatusNotifierWatcher that a tray icon talks to: a host is there, and
// items register themselves by their bus name.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
  Q_PROPERTY(int ProtocolVersion READ Protocol)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
 public:
  QStringList items;
  bool HostRegistered() const { return true; }
  int Protocol() const { return 0; }
  QStringList Items() const { return items; }

 public slots:
  void RegisterStatusNotifierItem(const QString &service) { items << service; }
  void RegisterStatusNotifierHost(const QString &) {}

 signals:
  void StatusNotifierItemRegistered(const QString &service);
  void StatusNotifierItemUnregistered(const QString &service);
  void StatusNotifierHostRegistered();
};

// Under a desktop that offers the protocol (GNOME with its extension, KDE, most panels) the tray
// icon is an item on the session bus rather than an X11 embed.
TEST(TrayRegistrationTest, TheTrayIconRegistersWithTheDesktopsWatcher) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().isEmpty());
  QDBusConnection desktop = bus.Connect(QStringLiteral("desktop"));
  FakeWatcher watcher;
  ASSERT_TRUE(desktop.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                     QDBusConnection::ExportAllSlots |
                                         QDBusConnection::ExportAllProperties |
                                         QDBusConnection::ExportAllSignals));
  ASSERT_TRUE(desktop.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

  const QString home = FreshFolder(QStringLiteral("tray"));
  QProcess program;
  const QString trace = home + QStringLiteral("/trace.txt");
  QProcessEnvironment env = ProgramEnvironment(trace, QStringLiteral("xcb"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
  StartProgram(program, env, {QStringLiteral("aa"), QStringLiteral("--home"), home});
  ASSERT_TRUE(program.waitForStarted());
  const bool registered = QTest::qWaitFor([&] { return !watcher.items.isEmpty(); }, 20000);
  EXPECT_TRUE(registered) << "no item registered with the watcher";
  if (registered) {
    // The item is the program's own connection.
    const QString item = watcher.items.first();
    const QString owner =
        item.startsWith(u':') ? item : desktop.interface()->serviceOwner(item).value();
    EXPECT_EQ(desktop.interface()->servicePid(owner).value(),
              static_cast<uint>(program.processId()))
        << item.toStdString();
  }
  // The watcher answers from this thread: every wait keeps serving it.
  const auto traced = [&] { return FileText(trace); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return traced().contains(u"started"); }, 20000));
  // A notification area is there, so an autostart shows no window.
  EXPECT_FALSE(traced().contains(u"main-window-shown")) << traced().toStdString();
  program.terminate();
  const bool ended =
      QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 15000);
  if (!ended) program.kill();
  EXPECT_TRUE(ended) << traced().toStdString();
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace quellora::test

#include "TrayRegistrationTest.moc"
