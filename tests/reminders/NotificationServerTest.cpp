#include "PrivateBus.h"
#include "TickFixture.h"
#include "platform/FreedesktopNotifier.h"
#include "reminders/ReminderNotifications.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace quellora {
namespace {

using test::At;
using test::Reminder;

const char kPython[] = "/usr/bin/python3";  // the one with dbusmock
const QString kServer = QStringLiteral("org.freedesktop.Notifications");
const QString kServerPath = QStringLiteral("/org/freedesktop/Notifications");

// A reminder set to show as a notification, through the tick and python-dbusmock's notification
// server on a bus of the test's own, snoozed from the server's side.
class NotificationServerTest : public test::TickFixture {
 protected:
  void SetUp() override {
    TickFixture::SetUp();
    if (!QFileInfo::exists(QString::fromLatin1(kPython)) ||
        QProcess::execute(QString::fromLatin1(kPython), {"-c", "import dbusmock"}) != 0) {
      GTEST_SKIP() << "python3-dbusmock is not installed";
    }
    ASSERT_FALSE(bus_.Address().isEmpty()) << "no dbus-daemon for a private bus";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.Address());
    server_.setProcessEnvironment(environment);
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(QString::fromLatin1(kPython),
                  {"-m", "dbusmock", "--template", "notification_daemon", "-p",
                   R"({"capabilities": "body actions"})"});
    control_ = bus_.Connect(QStringLiteral("reminder-notices-control"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control_.interface()->isServiceRegistered(kServer).value(); }, 20000));
  }
  void TearDown() override {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      server_.waitForFinished(5000);
    }
  }
  QDBusMessage Mock(const QString &method, const QVariantList &arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kServer, kServerPath, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    return test::CallAndWait(control_, call);
  }
  int CallCount(const QString &method) {
    const QDBusMessage reply = Mock(QStringLiteral("GetMethodCalls"), {method});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
    const auto list = reply.arguments().first().value<QDBusArgument>();
    int count = 0;
    list.beginArray();
    while (!list.atEnd()) {
      list.beginStructure();
      quint64 timestamp = 0;
      list >> timestamp;
      list.beginArray();
      while (!list.atEnd()) {
        QDBusVariant argument;
        list >> argument;
      }
      list.endArray();
      list.endStructure();
      ++count;
    }
    list.endArray();
    return count;
  }

  test::PrivateBus bus_;
  QDBusConnection control_{QString()};
  QProcess server_;
};

TEST_F(NotificationServerTest, ANotificationSnoozedAtTheServerComesBackTenMinutesLater) {
  FreedesktopNotifier notifier(bus_.Connect(QStringLiteral("reminder-notices")));
  ReminderNotifications notices({notifier, store_, rowIcons_, sound_, shell_});
  test::RecordingPopupControl popup;
  ReminderTick::Wiring wiring = Wiring(popup);
  wiring.notices = &notices;
  ReminderTick tick(wiring);
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("喝水"));
  r.tzfs = kShowAsNotification;
  const int id = Add(r);
  clock_.Set(At("2026-03-02 07:59:59"));
  tick.Run();
  clock_.AdvanceSeconds(1);
  tick.Run();
  EXPECT_EQ(popup.arrivals, 0);
  ASSERT_EQ(CallCount(QStringLiteral("Notify")), 1);

  // The mock numbers its notifications from 1.
  ASSERT_EQ(Mock(QStringLiteral("EmitSignal"),
                 {kServer, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                  QVariantList{QVariant::fromValue<uint>(1), QStringLiteral("snooze")}})
                .type(),
            QDBusMessage::ReplyMessage);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return store_.Records()[static_cast<std::size_t>(store_.IndexOf(id))].cftx == 1; },
      10000));
  EXPECT_EQ(FormatDateTime(store_.Records()[static_cast<std::size_t>(store_.IndexOf(id))].txdate),
            QStringLiteral("2026-03-02 08:10:00"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return CallCount(QStringLiteral("CloseNotification")) == 1; }, 10000));
  clock_.Set(At("2026-03-02 08:10:00"));
  tick.Run();
  EXPECT_EQ(CallCount(QStringLiteral("Notify")), 2);
  EXPECT_EQ(popup.arrivals, 0);
}

}  // namespace
}  // namespace quellora
