/*
 * Tests that ReminderTick hands due reminders marked kShowAsNotification to a recording desktop
 * notifier instead of the popup, and that the notifier's actions change the stored reminder. The
 * fixture wires a ReminderNotifications into the tick next to a recording popup control. It then
 * sets the clock one second before 08:00 and runs one tick, so every test starts from the same
 * moment. Tests add records and step the fake clock with RunTo, then check what the notifier,
 * popup, sound, shell and stores recorded. Switching the recorder's availability and action
 * support drives the fall-back to the popup.
 */
#include "RecordingDesktopNotifier.h"
#include "TickFixture.h"
#include "reminders/ReminderNotifications.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

using test::At;
using test::Reminder;

class ReminderNotificationsTest : public test::TickFixture {
 protected:
  // The notices pointer is set on the wiring before the tick is built from it.
  void SetUp() override {
    TickFixture::SetUp();
    ReminderTick::Wiring wiring = Wiring(popup_);
    wiring.notices = &notices_;
    tick_ = std::make_unique<ReminderTick>(wiring);
    clock_.Set(At("2026-03-02 07:59:59"));
    tick_->Run();
  }
  // Runs one tick per second until the clock reaches `to`. From 07:59:59 to 08:00:00 that is
  // exactly one tick; a target at or before the current time runs none.
  void RunTo(const char *to) {
    while (clock_.Now().TotalSeconds() < At(to).TotalSeconds()) {
      clock_.AdvanceSeconds(1);
      tick_->Run();
    }
  }
  // Builds a Once reminder whose tzfs marks it for the desktop notifier rather than the popup.
  static ReminderRecord Notice(const char *moment, const QString &content) {
    ReminderRecord r = Reminder(ReminderMode::Once, moment, content);
    r.tzfs = kShowAsNotification;
    return r;
  }

  test::RecordingPopupControl popup_;
  test::RecordingDesktopNotifier notifier_;
  // Declared after notifier_ so that notifier_ is constructed before notices_ binds to it; tick_
  // comes last and is built in SetUp.
  ReminderNotifications notices_{{.notifier = notifier_,
                                  .store = store_,
                                  .rowIcons = rowIcons_,
                                  .sound = sound_,
                                  .shell = shell_}};
  std::unique_ptr<ReminderTick> tick_;
};

TEST_F(ReminderNotificationsTest, AReminderOnTimeComesAsANotificationWithThePopupsAnswers) {
  // The first content line becomes the summary, and the body is the moment followed by the
  // remaining lines, as checked below.
  ReminderRecord r = Notice("2026-03-02 08:00:00", QStringLiteral("买菜\n牛奶\n鸡蛋"));
  r.txyy = QStringLiteral("/sounds/a.wav");
  r.txcx = QStringLiteral("/usr/bin/true");
  Add(r);
  RunTo("2026-03-02 08:00:00");
  ASSERT_EQ(notifier_.shown.size(), 1);
  const auto &shown = notifier_.shown[0];
  EXPECT_EQ(shown.summary, QStringLiteral("买菜"));
  EXPECT_EQ(shown.body, QStringLiteral("2026-03-02 08:00:00\n牛奶\n鸡蛋"));
  EXPECT_EQ(shown.actions, (QList<NotificationAction>{{"snooze", QStringLiteral("推迟 10 分钟")},
                                                      {"close", QStringLiteral("关闭")}}));
  // Critical here because a sound is set, as the next test's cases show.
  EXPECT_TRUE(shown.critical);
  EXPECT_EQ(popup_.arrivals, 0);
  EXPECT_TRUE(entries_.IsEmpty());
  EXPECT_EQ(sound_.Playing(), QStringLiteral("/sounds/a.wav"));
  // The program set in txcx gives one shell entry.
  ASSERT_EQ(shell_.Entries().size(), 1);

  // 关闭 ends it and its sound.
  notifier_.Invoke(shown.id, QStringLiteral("close"));
  // Closing acts on that notification's id and also stops the sound it started.
  EXPECT_EQ(notifier_.closed, QList<quint32>{shown.id});
  EXPECT_TRUE(sound_.Playing().isEmpty());
}

// Urgent only with a sound or when forced; a protected reminder shows nothing of itself.
TEST_F(ReminderNotificationsTest, UrgencyAndAProtectedReminder) {
  struct Case {
    const char *sound;
    int forced;
    int protect;
    bool critical;
  };
  // No sound and not forced gives a normal notification; forcing gives an urgent one; a sound
  // gives an urgent one even when the reminder is protected.
  const Case cases[] = {{"", 0, 0, false}, {"", 1, 0, true}, {"/sounds/b.wav", 0, 1, true}};
  int second = 0;
  for (const Case &c : cases) {
    ReminderRecord r = Notice("2026-03-02 08:00:00", QStringLiteral("秘密\n内容"));
    // Moments of 08:01, 08:02 and 08:03 make the reminders arrive in case order, so shown[i] lines
    // up with cases[i].
    r.ksdate = r.jsdate = At("2026-03-02 08:00:00").AddMinutes(++second);
    r.txyy = QString::fromUtf8(c.sound);
    r.qzzx = c.forced;
    r.txjm = c.protect;
    Add(r);
  }
  RunTo("2026-03-02 08:03:00");
  ASSERT_EQ(notifier_.shown.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(notifier_.shown[i].critical, cases[i].critical) << i;
  EXPECT_EQ(notifier_.shown[0].summary, QStringLiteral("秘密"));
  EXPECT_FALSE(notifier_.shown[2].summary.contains(QStringLiteral("秘密")));
  EXPECT_FALSE(notifier_.shown[2].body.contains(QStringLiteral("内容")));
}

// 推迟 10 分钟 does what the popup's snooze of ten minutes does: the reminder comes back ten
// minutes later, as a notification again.
TEST_F(ReminderNotificationsTest, SnoozingBringsTheReminderBackTenMinutesLater) {
  const int id = Add(Notice("2026-03-02 08:00:00", QStringLiteral("喝水")));
  RunTo("2026-03-02 08:00:00");
  ASSERT_EQ(notifier_.shown.size(), 1);
  // Snooze closes the notification and writes the repeat into the in-memory store, the txsj table
  // and the row icon.
  notifier_.Invoke(notifier_.shown[0].id, QStringLiteral("snooze"));
  EXPECT_EQ(notifier_.closed.size(), 1);
  const ReminderRecord stored = store_.Records()[static_cast<std::size_t>(store_.IndexOf(id))];
  EXPECT_EQ(stored.cftx, 1);
  EXPECT_EQ(FormatDateTime(stored.txdate), QStringLiteral("2026-03-02 08:10:00"));
  EXPECT_EQ(TableInt(QStringLiteral("select cftx from txsj where id=%1").arg(id)), 1);
  EXPECT_EQ(rowIcons_.icons.value(id), RowIcon::Repeating);

  // At 08:09:59 nothing new has been shown; the second notification appears only at 08:10:00.
  RunTo("2026-03-02 08:09:59");
  EXPECT_EQ(notifier_.shown.size(), 1);
  RunTo("2026-03-02 08:10:00");
  ASSERT_EQ(notifier_.shown.size(), 2);
  EXPECT_EQ(notifier_.shown[1].summary, QStringLiteral("喝水"));
  EXPECT_EQ(popup_.arrivals, 0);
}

// Without a server, or with one that shows no buttons, the popup shows the reminder; so it does
// for a reminder set to the popup and for reminders found late.
TEST_F(ReminderNotificationsTest, ThePopupShowsWhatNoNotificationCan) {
  // 甲 goes to the popup because there is no server; 乙 goes there because the server shows no
  // buttons; 丙 has no notification mark.
  notifier_.available = false;
  Add(Notice("2026-03-02 08:00:00", QStringLiteral("甲")));
  RunTo("2026-03-02 08:00:00");
  notifier_.available = true;
  notifier_.supportsActions = false;
  Add(Notice("2026-03-02 08:01:00", QStringLiteral("乙")));
  RunTo("2026-03-02 08:01:00");
  notifier_.supportsActions = true;
  Add(Reminder(ReminderMode::Once, "2026-03-02 08:02:00", QStringLiteral("丙")));
  RunTo("2026-03-02 08:02:00");
  Add(Notice("2026-03-02 08:10:00", QStringLiteral("丁")));
  Add(Notice("2026-03-02 08:20:00", QStringLiteral("戊")));
  // A single jump from 08:02 to 09:00 makes 丁 and 戊 late, so they go to the popup even though the
  // notifier is available again.
  clock_.Set(At("2026-03-02 09:00:00"));  // woke from a suspend
  tick_->Run();
  EXPECT_TRUE(notifier_.shown.isEmpty());
  // The recording popup closes nothing, so all five entries remain and index 3 is 丁. The four
  // arrivals fit 甲, 乙 and 丙 arriving one at a time and 丁 and 戊 together in one tick.
  ASSERT_EQ(entries_.Count(), 5);
  EXPECT_TRUE(entries_.At(3).late);
  EXPECT_EQ(popup_.arrivals, 4);
}

}  // namespace
}  // namespace quellora
