#include "PrivateBus.h"
#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "dbus/BusNames.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace quellora {
namespace {

// A start at log-in that finds a damaged data file says so, but the message waiting for a click
// holds nothing up: the reminders' tick has started and the bus service answers meanwhile.
TEST(StartupNoticeTest, TickAndBusRunWhileAStartupMessageWaits) {
  test::PrivateBus bus;
  ASSERT_FALSE(bus.Address().isEmpty()) << "no dbus-daemon";
  const QString home = test::FreshFolder(QStringLiteral("notice"));
  ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("data")));
  {
    QFile damaged(QDir(home).filePath(QStringLiteral("data/jsb.dat")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a database, so start-up shows a message");
  }
  const QString trace = QDir(home).filePath(QStringLiteral("trace.txt"));
  QProcess program;
  QProcessEnvironment env = test::ProgramEnvironment(trace);
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
  test::StartProgram(program, env, {QStringLiteral("aa"), QStringLiteral("--home"), home},
                     QProcess::ForwardedChannels);
  ASSERT_TRUE(program.waitForStarted());

  test::WaitForTrace(trace, QStringLiteral("notice "), program, 30000);
  const QString lines = test::FileText(trace);
  ASSERT_TRUE(lines.contains(u"notice ")) << lines.toStdString();
  EXPECT_LT(lines.indexOf(u"bus-registered"), lines.indexOf(u"notice ")) << lines.toStdString();
  EXPECT_GE(lines.indexOf(u"bus-registered"), 0) << lines.toStdString();
  EXPECT_LT(lines.indexOf(u"started"), lines.indexOf(u"notice ")) << lines.toStdString();
  EXPECT_GE(lines.indexOf(u"started"), 0) << "the tick had not started" << lines.toStdString();

  // The message is still up (nobody clicks it), and the program answers on the bus.
  QDBusConnection connection = bus.Connect(QStringLiteral("test"));
  ASSERT_TRUE(connection.isConnected());
  const QDBusMessage reply =
      connection.call(QDBusMessage::createMethodCall(
                          QLatin1String(bus::kServiceName), QLatin1String(bus::kObjectPath),
                          QLatin1String(bus::kInterface), QStringLiteral("Home")),
                      QDBus::Block, 10000);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(QDir(reply.arguments().value(0).toString()), QDir(home));

  program.terminate();
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitCode(), 0);
  // A clean exit leaves no lock file in the home.
  EXPECT_FALSE(QFile::exists(QDir(home).filePath(QStringLiteral(".quellora.lock"))));
  EXPECT_FALSE(QFile::exists(QDir(home).filePath(QStringLiteral("config.ini.lock"))));
}

}  // namespace
}  // namespace quellora
