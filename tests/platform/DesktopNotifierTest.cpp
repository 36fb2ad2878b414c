/*
 * Tests FreedesktopNotifier against a mock notification server on a private session bus. It covers
 * what Show sends in Notify, how action and closed signals are matched to the notifier's own
 * notifications, and how capabilities and a missing server are reported. The fixture starts the
 * server for each test and skips when the mock is not installed. Tests read calls back through
 * Calls, raise signals through Emit, and change the server through Mock.
 */
#include "platform/FreedesktopNotifier.h"

#include "NotificationServerMock.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>

namespace quellora {
namespace {

// python-dbusmock's notification server on a session bus of the test's own. The server records
// every call, which the test reads back through the mock's control interface.
class DesktopNotifierTest : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp keeps the test body from running. A failed start stops the test with the
  // problem text.
  void SetUp() override {
    if (!test::NotificationServerMock::Installed()) {
      GTEST_SKIP() << "python3-dbusmock is not installed";
    }
    QString problem;
    ASSERT_TRUE(server_.Start(&problem)) << problem.toStdString();
  }

  QDBusMessage Mock(const QString &method, const QVariantList &arguments) {
    return server_.Mock(method, arguments);
  }

  void Emit(const QString &signal, const QString &signature, const QVariantList &arguments) {
    // A failing ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(server_.Emit(signal, signature, arguments));
  }

  // The arguments of each call the server got to `method`, oldest first.
  QList<QVariantList> Calls(const QString &method) { return server_.Calls(method); }

  test::NotificationServerMock server_;
  // Members are built in declaration order, so this reference is bound after server_ exists.
  test::PrivateBus &bus_ = server_.Bus();
};

// Hints arrive as an a{sv} still wrapped in a QDBusArgument and are unpacked here into a map.
QVariantMap Hints(const QVariant &argument) {
  return qdbus_cast<QVariantMap>(argument.value<QDBusArgument>());
}

TEST_F(DesktopNotifierTest, WhatIsShownReachesTheServer) {
  FreedesktopNotifier notifier(bus_.Connect(QStringLiteral("notifier")));
  EXPECT_TRUE(notifier.Available());
  EXPECT_TRUE(notifier.SupportsActions());

  // Actions are pairs of key and label. The final true gives urgency 2 below, and false in the
  // next call gives urgency 1.
  const quint32 id = notifier.Show(QStringLiteral("开会"), QStringLiteral("十点 三楼会议室"),
                                   {{QStringLiteral("later"), QStringLiteral("稍后提醒")},
                                    {QStringLiteral("done"), QStringLiteral("知道了")}},
                                   true);
  ASSERT_NE(id, 0U);
  // Passing the id back sends it as replaces_id, and the same id is returned.
  EXPECT_EQ(notifier.Show(QStringLiteral("开会"), QStringLiteral("改到十一点"), {}, false, id), id);

  const QList<QVariantList> calls = Calls(QStringLiteral("Notify"));
  ASSERT_EQ(calls.size(), 2);
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
  const QVariantList &first = calls[0];
  ASSERT_EQ(first.size(), 8);
  EXPECT_EQ(first[0].toString(), QStringLiteral("Quellora"));
  EXPECT_EQ(first[1].toUInt(), 0U);
  EXPECT_EQ(first[3].toString(), QStringLiteral("开会"));
  EXPECT_EQ(first[4].toString(), QStringLiteral("十点 三楼会议室"));
  // The pairs are flattened to key, label, key, label.
  EXPECT_EQ(first[5].toStringList(), QStringList({"later", "稍后提醒", "done", "知道了"}));
  const QVariantMap hints = Hints(first[6]);
  // The urgency hint must travel as a byte, not an int.
  EXPECT_EQ(hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
  EXPECT_EQ(hints.value(QStringLiteral("urgency")).toInt(), 2);
  EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(),
            QStringLiteral("org.quellora.Quellora"));

  const QVariantList &second = calls[1];
  ASSERT_EQ(second.size(), 8);
  EXPECT_EQ(second[1].toUInt(), id);
  EXPECT_EQ(second[4].toString(), QStringLiteral("改到十一点"));
  EXPECT_TRUE(second[5].toStringList().isEmpty());
  EXPECT_EQ(Hints(second[6]).value(QStringLiteral("urgency")).toInt(), 1);
}

// The server speaks to every client of every notification; a notifier hears of its own only.
TEST_F(DesktopNotifierTest, HearsTheUserAnswerItsOwnNotifications) {
  FreedesktopNotifier notifier(bus_.Connect(QStringLiteral("notifier")));
  QList<QPair<quint32, QString>> invoked;
  QList<QPair<quint32, NotificationClosedReason>> closed;
  notifier.OnActionInvoked([&](quint32 id, const QString &key) { invoked.append({id, key}); });
  notifier.OnClosed([&](quint32 id, NotificationClosedReason reason) {
    closed.append({id, reason});
  });
  const quint32 first = notifier.Show(QStringLiteral("a"), {}, {{"ok", "好"}}, false);
  const quint32 second = notifier.Show(QStringLiteral("b"), {}, {}, false);
  ASSERT_NE(first, 0U);
  ASSERT_NE(second, 0U);

  // An id 40 above the notifier's last one belongs to no notification it showed.
  const uint stranger = second + 40;
  Emit(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
       {QVariant::fromValue(stranger), QStringLiteral("ok")});
  Emit(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
       {QVariant::fromValue<uint>(first), QStringLiteral("ok")});
  // Signals arrive asynchronously. Once one has been heard, only first's action may have been
  // recorded.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !invoked.isEmpty(); }, 10000));
  EXPECT_EQ(invoked, (QList<QPair<quint32, QString>>{{first, QStringLiteral("ok")}}));

  Emit(QStringLiteral("NotificationClosed"), QStringLiteral("uu"),
       {QVariant::fromValue(stranger), QVariant::fromValue<uint>(2)});
  Emit(QStringLiteral("NotificationClosed"), QStringLiteral("uu"),
       {QVariant::fromValue<uint>(second), QVariant::fromValue<uint>(2)});
  // Close asks the server, which answers with NotificationClosed for first.
  notifier.Close(first);
  EXPECT_TRUE(QTest::qWaitFor([&] { return closed.size() >= 2; }, 10000));
  // The short wait lets any stray signal for the stranger arrive before the check.
  QTest::qWait(100);
  // The mock server reports a closing on request as expired.
  EXPECT_EQ(closed, (QList<QPair<quint32, NotificationClosedReason>>{
                        {second, NotificationClosedReason::Dismissed},
                        {first, NotificationClosedReason::Expired}}));
  EXPECT_EQ(Calls(QStringLiteral("CloseNotification")).size(), 1);
}

TEST_F(DesktopNotifierTest, ServerWithoutButtons) {
  // GetCapabilities is replaced with one that lacks actions before the notifier is made.
  ASSERT_EQ(Mock(QStringLiteral("AddMethod"),
                 {test::NotificationServerMock::kServer, QStringLiteral("GetCapabilities"),
                  QString(), QStringLiteral("as"), QStringLiteral("ret = ['body', 'body-markup']")})
                .type(),
            QDBusMessage::ReplyMessage);
  FreedesktopNotifier notifier(bus_.Connect(QStringLiteral("notifier")));
  EXPECT_TRUE(notifier.Available());
  EXPECT_FALSE(notifier.SupportsActions());
}

TEST(DesktopNotifier, WithoutAServerNothingIsShown) {
  // A private bus with no server: Available is false, and Show returns 0 because nothing was
  // shown.
  test::PrivateBus bus;
  ASSERT_FALSE(bus.Address().isEmpty());
  FreedesktopNotifier notifier(bus.Connect(QStringLiteral("lonely")));
  EXPECT_FALSE(notifier.Available());
  EXPECT_FALSE(notifier.SupportsActions());
  EXPECT_EQ(notifier.Show(QStringLiteral("a"), QStringLiteral("b"), {}, false), 0U);
}

}  // namespace
}  // namespace quellora
