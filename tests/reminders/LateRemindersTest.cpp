#include "RecordingClockChangeWatch.h"
#include "RecordingSleepWatch.h"
#include "TestEnvironment.h"
#include "TickFixture.h"
#include "reminders/LastCheckRecord.h"
#include "reminders/TickNudges.h"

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

struct LateLimitCase {
  int limit;
  const char *found;
  bool skipped;
};

class LateLimitTest : public LateRemindersTest,
                      public ::testing::WithParamInterface<LateLimitCase> {};

// A daily reminder with a sound and a program, woken from a suspend some minutes after 08:00: past
// its lateness limit it is listed as skipped and runs nothing; within it (or with no limit) it
// runs as any late reminder. Either way the next day's 08:00 comes as usual.
TEST_P(LateLimitTest, PastTheLimitItIsSkippedAndItsNextOccurrenceKept) {
  const LateLimitCase c = GetParam();
  ReminderRecord r = Reminder(ReminderMode::Daily, "2026-03-02 08:00:00");
  r.jsdate = At("2026-03-09 08:00:00");
  r.cqqx = c.limit;
  r.txyy = QStringLiteral("/sounds/a.wav");
  r.txcx = QStringLiteral("/usr/bin/true");
  Add(r);
  clock_.Set(At("2026-03-02 07:59:59"));
  ReminderTick tick(Wiring(popup_));
  tick.Run();
  clock_.Set(At(c.found));
  tick.Run();
  ASSERT_EQ(entries_.Count(), 1);
  EXPECT_TRUE(entries_.At(0).late);
  EXPECT_EQ(entries_.At(0).skipped, c.skipped);
  EXPECT_EQ(sound_.Played().size(), c.skipped ? 0 : 1);
  EXPECT_EQ(shell_.Entries().size(), c.skipped ? 0 : 1);

  entries_.Clear();
  clock_.Set(At("2026-03-03 07:59:59"));
  tick.Run();
  clock_.AdvanceSeconds(1);
  tick.Run();
  ASSERT_EQ(entries_.Count(), 1);
  EXPECT_FALSE(entries_.At(0).late);
  EXPECT_FALSE(entries_.At(0).skipped);
}

INSTANTIATE_TEST_SUITE_P(Limits, LateLimitTest,
                         ::testing::Values(LateLimitCase{5, "2026-03-02 08:06:00", true},
                                           LateLimitCase{5, "2026-03-02 08:05:00", false},
                                           LateLimitCase{5, "2026-03-02 08:04:00", false},
                                           LateLimitCase{0, "2026-03-02 11:00:00", false}));

// A program due while the program was stopped is started at the next start, unless the stop
// outlasted its limit.
TEST_F(LateRemindersTest, AProgramDueWhileStoppedStartsUnlessItsLimitHasPassed) {
  ReminderRecord within = Reminder(ReminderMode::Once, "2026-03-02 08:30:00");
  within.txcx = QStringLiteral("/usr/bin/true");
  within.cqqx = 60;
  ReminderRecord past = within;
  past.txcx = QStringLiteral("/usr/bin/false");
  past.cqqx = 20;
  Add(within);
  const int skipped = Add(past);
  StartAfterStop("2026-03-02 08:00:00", "2026-03-02 09:00:00");
  ASSERT_EQ(shell_.Entries().size(), 1);
  EXPECT_EQ(shell_.Entries()[0].target, QStringLiteral("/usr/bin/true"));
  ASSERT_EQ(entries_.Count(), 2);
  for (int i = 0; i < entries_.Count(); ++i) {
    EXPECT_EQ(entries_.At(i).skipped, entries_.At(i).record.id == skipped) << i;
  }
}

// The tick as the program runs it, with the system's reports of sleep and clock changes; its
// timer is left out, so whatever is delivered came from a report.
class TickNudgesTest : public LateRemindersTest {
 protected:
  void SetUp() override {
    LateRemindersTest::SetUp();
    tick_ = std::make_unique<ReminderTick>(Wiring(popup_));
    tick_->Run();
    nudges_.Watch();
  }

  LastCheckRecord lastCheck_{test::FreshFolder(QStringLiteral("nudges")) +
                             QStringLiteral("/last-check")};
  test::RecordingSleepWatch sleep_;
  test::RecordingClockChangeWatch clockChanges_;
  TickNudges nudges_{{.sleep = sleep_,
                      .clockChanges = clockChanges_,
                      .runTick =
                          [this] {
                            tick_->Run();
                            lastCheck_.Note(tick_->LastEvaluated());
                          },
                      .lastCheck = lastCheck_}};
};

TEST_F(TickNudgesTest, AClockJumpOfTwoHoursAndAZoneChangeAreNoticedAtOnce) {
  Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("甲")));
  Add(Reminder(ReminderMode::Once, "2026-03-02 08:30:00", QStringLiteral("乙")));
  Add(Reminder(ReminderMode::Once, "2026-03-02 10:00:00", QStringLiteral("丙")));
  clock_.Set(At("2026-03-02 09:00:00"));
  clockChanges_.SetClock();
  ASSERT_EQ(entries_.Count(), 2);
  EXPECT_EQ(entries_.At(0).record.txnr, QStringLiteral("甲"));
  EXPECT_TRUE(entries_.At(1).late);
  EXPECT_EQ(popup_.arrivals, 1);

  entries_.Clear();
  clock_.Set(At("2026-03-02 10:00:00"));  // the zone moved an hour east
  clockChanges_.ChangeZone();
  ASSERT_EQ(entries_.Count(), 1);
  EXPECT_EQ(entries_.At(0).record.txnr, QStringLiteral("丙"));
  EXPECT_FALSE(entries_.At(0).late);
}

// Before sleep the last second evaluated is on disk; on waking what fell due comes at once.
TEST_F(TickNudgesTest, SleepWritesTheLastCheckAndWakingCatchesUp) {
  Add(Reminder(ReminderMode::Once, "2026-03-02 07:00:20", QStringLiteral("甲")));
  Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("乙")));
  clock_.Set(At("2026-03-02 07:00:20"));
  sleep_.Sleep();
  EXPECT_EQ(lastCheck_.Read(), At("2026-03-02 07:00:20").TotalSeconds());
  ASSERT_EQ(entries_.Count(), 1);  // the tick ran before the sleep

  clock_.Set(At("2026-03-02 09:00:00"));
  sleep_.Wake();
  ASSERT_EQ(entries_.Count(), 2);
  EXPECT_TRUE(entries_.At(1).late);
  EXPECT_EQ(entries_.At(1).record.txnr, QStringLiteral("乙"));
}

TEST(TickNudgesWithoutSystemTest, NothingHappensWhenTheSystemCannotTell) {
  test::RecordingSleepWatch sleep;
  sleep.available = false;
  test::RecordingClockChangeWatch clockChanges;
  clockChanges.available = false;
  LastCheckRecord lastCheck(test::FreshFolder(QStringLiteral("nudges-none")) +
                            QStringLiteral("/last-check"));
  int runs = 0;
  TickNudges nudges({sleep, clockChanges, [&runs] { ++runs; }, lastCheck});
  nudges.Watch();
  sleep.Sleep();
  sleep.Wake();
  clockChanges.SetClock();
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(lastCheck.Read());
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
