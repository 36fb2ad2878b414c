/*
 * Runs a once-only reminder flagged to show as a desktop notification through the periodic tick.
 * The notifier is connected to a private bus where the dbusmock notification server listens. SetUp
 * starts that server, and the fixture exposes its call log and its mock-control method. The test
 * makes the server emit a snooze action as a click would, then waits for the store to record the
 * snooze and for the notice to be closed. Finally it runs the tick at the new moment and expects a
 * second Notify, with the popup never used.
 */
#include "NotificationServerMock.h"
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

// A reminder set to show as a notification, through the tick and python-dbusmock's notification
// server on a bus of the test's own, snoozed from the server's side.
class NotificationServerTest : public test::TickFixture {
 protected:
  void SetUp() override {
    TickFixture::SetUp();
    // Skipping here, after the base SetUp has run, means the test body never runs, so server_ is
    // not used before it has been started.
    if (!test::NotificationServerMock::Installed()) {
      GTEST_SKIP() << "python3-dbusmock is not installed";
    }
    QString problem;
    ASSERT_TRUE(server_.Start(&problem)) << problem.toStdString();
  }

  QDBusMessage Mock(const QString &method, const QVariantList &arguments) {
    return server_.Mock(method, arguments);
  }

  int CallCount(const QString &method) { return static_cast<int>(server_.Calls(method).size()); }

  test::NotificationServerMock server_;
  // Members are built in declaration order, so server_ exists before this reference to its bus is
  // taken; swapping the two declarations would bind to an unbuilt object.
  test::PrivateBus &bus_ = server_.Bus();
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
  // The first run is one second before the due moment and sees nothing due; the second, at
  // 08:00:00, fires. Because the record's tzfs asks for a notification, the popup must see no
  // arrival.
  clock_.Set(At("2026-03-02 07:59:59"));
  tick.Run();
  clock_.AdvanceSeconds(1);
  tick.Run();
  EXPECT_EQ(popup.arrivals, 0);
  ASSERT_EQ(CallCount(QStringLiteral("Notify")), 1);

  // The mock numbers its notifications from 1.
  ASSERT_EQ(Mock(QStringLiteral("EmitSignal"),
                 {test::NotificationServerMock::kServer, QStringLiteral("ActionInvoked"),
                  QStringLiteral("us"),
                  QVariantList{QVariant::fromValue<uint>(1), QStringLiteral("snooze")}})
                .type(),
            QDBusMessage::ReplyMessage);
  // The action signal reaches the notifier asynchronously, so the test polls for up to ten seconds
  // until the store marks the record as repeating (cftx 1).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return store_.Records()[static_cast<std::size_t>(store_.IndexOf(id))].cftx == 1; },
      10000));
  EXPECT_EQ(FormatDateTime(store_.Records()[static_cast<std::size_t>(store_.IndexOf(id))].txdate),
            QStringLiteral("2026-03-02 08:10:00"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return CallCount(QStringLiteral("CloseNotification")) == 1; }, 10000));
  // At the snoozed moment, 08:00 plus ten minutes, the tick shows the reminder again through the
  // notifier, so the Notify count reaches two and the popup still sees nothing.
  clock_.Set(At("2026-03-02 08:10:00"));
  tick.Run();
  EXPECT_EQ(CallCount(QStringLiteral("Notify")), 2);
  EXPECT_EQ(popup.arrivals, 0);
}

}  // namespace
}  // namespace quellora
