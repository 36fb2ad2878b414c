#include "TestEnvironment.h"
#include "TickFixture.h"
#include "reminders/LastCheckRecord.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quellora {
namespace {

using test::At;
using test::Reminder;

class LateRemindersTest : public test::TickFixture {
 protected:
  // A program that ran until `lastRun` and starts again at `start`.
  void StartAfterStop(const char *lastRun, const char *start) {
    clock_.Set(At(start));
    tick_ = std::make_unique<ReminderTick>(Wiring(popup_));
    tick_->ResumeAfter(At(lastRun).TotalSeconds());
    tick_->Run();
  }

  test::RecordingPopupControl popup_;
  std::unique_ptr<ReminderTick> tick_;
};

// Stopped for an hour: what fell due meanwhile comes once, at start, as missed reminders with
// their own moments; a power action of that hour is not carried out, a program is started.
TEST_F(LateRemindersTest, WhatFellDueWhileTheProgramWasStoppedComesOnceAtStart) {
  const int once = Add(Reminder(ReminderMode::Once, "2026-03-02 08:30:00", QStringLiteral("开会")));
  ReminderRecord shutdown = Reminder(ReminderMode::Once, "2026-03-02 08:40:00");
  shutdown.txrw = ReminderTask::Shutdown;
  const int power = Add(shutdown);
  ReminderRecord program = Reminder(ReminderMode::Once, "2026-03-02 08:50:00");
  program.txcx = QStringLiteral("/usr/bin/true");
  const int started = Add(program);

  StartAfterStop("2026-03-02 08:00:00", "2026-03-02 09:00:00");
  ASSERT_EQ(entries_.Count(), 3);
  EXPECT_EQ(popup_.arrivals, 2);  // the summary, and the missed power action's page
  const auto find = [&](int id) -> const PopupEntry & {
    for (int i = 0; i < entries_.Count(); ++i) {
      if (entries_.At(i).record.id == id) return entries_.At(i);
    }
    ADD_FAILURE() << "no entry " << id;
    return entries_.At(0);
  };
  EXPECT_TRUE(find(once).late);
  EXPECT_EQ(find(once).firedAt.TotalSeconds(), At("2026-03-02 08:30:00").TotalSeconds());
  EXPECT_EQ(find(once).lateSeconds, 1800);
  EXPECT_EQ(LatenessText(find(once).lateSeconds), QStringLiteral("迟到 30 分"));
  EXPECT_TRUE(find(power).missed);
  EXPECT_TRUE(countdown_.calls.isEmpty());
  EXPECT_TRUE(power_.Entries().isEmpty());
  ASSERT_EQ(shell_.Entries().size(), 1);
  EXPECT_EQ(shell_.Entries()[0].target, QStringLiteral("/usr/bin/true"));
  EXPECT_TRUE(find(started).late);

  // Nothing of it comes again.
  entries_.Clear();
  clock_.AdvanceSeconds(1);
  tick_->Run();
  EXPECT_EQ(entries_.Count(), 0);
}

TEST_F(LateRemindersTest, FortyLateRemindersComeInOnePopupWithOneSound) {
  for (int i = 0; i < 40; ++i) {
    ReminderRecord r = Reminder(ReminderMode::Daily, "2026-03-01 07:00:00");
    r.ksdate = r.jsdate = At("2026-03-01 07:00:00").AddMinutes(i);
    r.txyy = QStringLiteral("/sounds/%1.wav").arg(i);
    Add(r);
  }
  StartAfterStop("2026-03-02 06:00:00", "2026-03-02 08:00:00");
  EXPECT_EQ(entries_.Count(), 40);
  EXPECT_EQ(popup_.arrivals, 1);
  EXPECT_EQ(sound_.Played(), QStringList{QStringLiteral("/sounds/39.wav")});
  for (int i = 0; i < entries_.Count(); ++i) EXPECT_TRUE(entries_.At(i).late) << i;
  // Oldest first, each with its own moment.
  EXPECT_EQ(entries_.At(0).firedAt.TotalSeconds(), At("2026-03-02 07:00:00").TotalSeconds());
  EXPECT_EQ(entries_.At(39).firedAt.TotalSeconds(), At("2026-03-02 07:39:00").TotalSeconds());
}

// A timer a few seconds behind brings a single reminder in the plain popup, as ever.
TEST_F(LateRemindersTest, OneReminderAMomentLateIsNoSummary) {
  Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00"));
  clock_.Set(At("2026-03-02 07:59:59"));
  ReminderTick tick(Wiring(popup_));
  tick.Run();
  clock_.Set(At("2026-03-02 08:00:03"));
  tick.Run();
  ASSERT_EQ(entries_.Count(), 1);
  EXPECT_FALSE(entries_.At(0).late);
}

TEST(LastCheckRecordTest, WrittenOnceAMinuteAndOnFlushAndDamagedFilesReadAsNothing) {
  const QString path = test::FreshFolder(QStringLiteral("last-check")) + QStringLiteral("/last");
  LastCheckRecord record(path);
  EXPECT_FALSE(record.Read());
  record.Note(1000);
  EXPECT_EQ(record.Read(), 1000);
  record.Note(1059);
  EXPECT_EQ(record.Read(), 1000);  // not on every tick
  record.Note(1060);
  EXPECT_EQ(record.Read(), 1060);
  record.Note(1075);
  ASSERT_TRUE(record.Flush());
  EXPECT_EQ(LastCheckRecord(path).Read(), 1075);
  record.Note(500);  // the clock went back: written at once
  EXPECT_EQ(record.Read(), 500);

  for (const QByteArray &damaged : {QByteArray(), QByteArray("quellora last check\nabc\n"),
                                    QByteArray("1075\n"), QByteArray(4096, '\xff')}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();
    EXPECT_FALSE(LastCheckRecord(path).Read()) << damaged.left(40).toStdString();
  }
}

}  // namespace
}  // namespace quellora
