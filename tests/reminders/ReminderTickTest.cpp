/*
 * Tests the once-per-second reminder tick against a manual clock. Each tick test adds records to
 * the fixture's store and builds a ReminderTick from Wiring(popup_). It runs the tick once at the
 * starting time, then moves clock_ and runs it again. It reads what was delivered from entries_
 * and from the recording sound, shell, power and countdown doubles. Two replays are also compared
 * over random records and awkward spans: ReplayTick, which skips quiet seconds, must report
 * exactly what ReplayTickEverySecond reports. The last tests call CarryOutTask, RunArrivalItems
 * and RepeatButtonFor directly, without a tick.
 */
#include "RandomReminders.h"
#include "TestCalendars.h"
#include "TickFixture.h"
#include "reminders/ReminderActions.h"
#include "reminders/TickReplay.h"

#include <QFile>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quellora {
namespace {

using test::At;
using test::RecordingCountdown;
using test::Reminder;

// Adds a stepping helper and a recording popup to the fixture's store, clock, entries and
// recorders.
class ReminderTickTest : public test::TickFixture {
 protected:
  // Runs the tick with the clock moved on by `step` seconds each time until `to`, and answers
  // each delivery as "moment #id" (the moment the entry fell due).
  std::vector<std::string> RunUntil(ReminderTick &tick, const char *to, int step = 1) {
    std::vector<std::string> seen;
    // The loop stops as soon as the clock reaches `end`, so it never runs the tick past it.
    const qint64 end = At(to).TotalSeconds();
    while (clock_.Now().TotalSeconds() < end) {
      // The last step is clamped to what is left. With step 13 and 20 seconds to go, the steps are
      // 13 and then 7, so the clock lands exactly on `end`.
      clock_.AdvanceSeconds(std::min<qint64>(step, end - clock_.Now().TotalSeconds()));
      // Only entries appended by this Run are read; whatever was in entries_ before is skipped.
      const int before = entries_.Count();
      tick.Run();
      for (int i = before; i < entries_.Count(); ++i) {
        // firedAt is the due moment, not the clock time of the late tick, so a firing found at
        // 08:05:09 still reads 08:05:00.
        seen.push_back(FormatDateTime(entries_.At(i).firedAt).toStdString() + " #" +
                       std::to_string(entries_.At(i).record.id));
      }
    }
    return seen;
  }

  // Handed to Wiring; its arrivals counter tells how many entries the popup took in.
  test::RecordingPopupControl popup_;
};

TEST_F(ReminderTickTest, ADailyReminderRepeatsTwiceEveryDayEvenWhenTheTimerComesLate) {
  // Per the expected list below, this record is delivered at 08:00, 08:05 and 08:10 each day: once
  // at its moment, then two more five minutes apart.
  ReminderRecord r = Reminder(ReminderMode::Daily, "2026-03-02 08:00:00");
  r.cfsj = 5;
  r.xhcs = 2;
  const int id = Add(r);
  ReminderTick tick(Wiring(popup_));
  // The first Run happens at the fixture's start time, before 08:00, so nothing is delivered yet.
  tick.Run();
  // Every tick 13 seconds late: the seconds in between are evaluated all the same.
  const auto seen = RunUntil(tick, "2026-03-04 09:00:00", 13);
  // Every expected line ends with this suffix because only one record exists.
  const std::string n = " #" + std::to_string(id);
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "2026-03-02 08:00:00" + n, "2026-03-02 08:05:00" + n, "2026-03-02 08:10:00" + n,
                "2026-03-03 08:00:00" + n, "2026-03-03 08:05:00" + n, "2026-03-03 08:10:00" + n,
                "2026-03-04 08:00:00" + n, "2026-03-04 08:05:00" + n, "2026-03-04 08:10:00" + n}));
}

// The repeats are set for the reminder's own moment: an advance that fires (and repeats) first
// must not use them up.
TEST_F(ReminderTickTest, AOnceReminderWithAnAdvanceRepeatsAfterTheAdvanceAndAfterItsMoment) {
  // The expected list holds eight firings. The first group starts 30 minutes before 10:00 and
  // repeats three times at five-minute steps. The same group of four then follows at 10:00 itself.
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 10:00:00");
  r.tqsj = 30;
  r.cfsj = 5;
  r.xhcs = 3;
  const int id = Add(r);
  const std::string n = " #" + std::to_string(id);
  const std::vector<std::string> expected{"2026-03-02 09:30:00" + n, "2026-03-02 09:35:00" + n,
                                          "2026-03-02 09:40:00" + n, "2026-03-02 09:45:00" + n,
                                          "2026-03-02 10:00:00" + n, "2026-03-02 10:05:00" + n,
                                          "2026-03-02 10:10:00" + n, "2026-03-02 10:15:00" + n};
  ReminderTick tick(Wiring(popup_));
  tick.Run();
  EXPECT_EQ(RunUntil(tick, "2026-03-02 11:00:00", 7), expected);

  // The command line's replay of the same span, from a fresh load, finds the same firings.
  clock_.Set(At("2026-03-02 07:00:00"));
  ASSERT_TRUE(store_.Load());
  std::vector<std::string> replayed;
  // The replay reports through a callback per firing instead of through entries_, so its moments
  // are formatted the same way here for comparison.
  ReplayTick(
      store_, clock_, At("2026-03-02 07:00:00"), At("2026-03-02 11:00:00"),
      [&replayed](const Firing &f) {
        replayed.push_back(FormatDateTime(f.moment).toStdString() + " #" + std::to_string(f.id));
      });
  EXPECT_EQ(replayed, expected);
}

// The fire command's replay jumps over the seconds in which nothing can happen and reads each
// reminder's texts once; it must find exactly the firings of the replay that asks every second,
// wherever the span begins and ends: across midnight, a month's and a year's end, a leap day,
// and on the very seconds of firings.
TEST_F(ReminderTickTest, ReplayThatSkipsQuietSecondsFiresAsTheReplayOfEverySecond) {
  // A named stretch of time that both replays cover.
  struct Span {
    const char *name;
    const char *from;
    const char *to;
  };
  const Span spans[] = {
      {"a day and a half", "2026-03-01 18:00:00", "2026-03-03 06:00:00"},
      {"over a year's end", "2026-12-31 06:00:00", "2027-01-01 18:00:00"},
      {"over a leap day and a month's end", "2028-02-28 22:00:00", "2028-03-01 02:00:00"},
      {"into the National Day holiday", "2026-09-30 18:00:00", "2026-10-02 06:00:00"},
  };
  // A fixed seed makes every run build the same records and pick the same sub-spans, so a failure
  // can be reproduced.
  std::mt19937 random(20261213);
  // Task and content are included so the replays must agree on what they read for each firing, not
  // only on when and which id.
  const auto text = [](const Firing &f) {
    return FormatDateTime(f.moment).toStdString() + " #" + std::to_string(f.id) + " " +
           std::to_string(static_cast<int>(f.task)) + " " + f.content.toStdString();
  };
  // Both replays over one span, each on its own store freshly loaded from the file at `from`.
  const auto replay = [&](const QString &path, DateTime from, DateTime to, bool skipping) {
    // Each replay gets its own clock and store, so neither sees state the other left behind.
    ManualClock clock(from);
    ReminderStore store(clock, CalendarsOf(calendar_));
    EXPECT_TRUE(store.Open(QString(), path));
    EXPECT_TRUE(store.Load());
    std::vector<std::string> seen;
    const auto record = [&](const Firing &f) { seen.push_back(text(f)); };
    const int count = skipping ? ReplayTick(store, clock, from, to, record)
                               : ReplayTickEverySecond(store, clock, from, to, record);
    // The returned count must match the number of callbacks made.
    EXPECT_EQ(count, static_cast<int>(seen.size()));
    // Both replays must leave the clock exactly at `to`.
    EXPECT_EQ(clock.Now().TotalSeconds(), to.TotalSeconds());
    return seen;
  };
  std::size_t fired = 0;
  for (const Span &span : spans) {
    SCOPED_TRACE(span.name);
    // Each span writes to a fresh folder, so its records never mix with those of another span.
    const QString path = test::FreshFolder(QStringLiteral("replay")) + QStringLiteral("/tx.dat");
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, path, QString(), &error));
    std::vector<ReminderRecord> records =
        test::RandomRecords(random, 150, At(span.from).AddSeconds(43200), calendar_);
    for (ReminderRecord &r : records) {
      // Ids are reset to 0 before saving.
      r.id = 0;
      // Task codes are drawn from 0 to 5.
      r.txrw = static_cast<ReminderTask>(std::uniform_int_distribution<int>(0, 5)(random));
      // The txjm flag is set on about one record in eight.
      r.txjm = random() % 8 == 0 ? 1 : 0;
      // Contents carry a tab, a newline and a random number, so texts differ between records and
      // include control characters.
      r.txnr = QStringLiteral("内容\t%1\n").arg(random() % 1000);
      r.txlx = QStringLiteral("普通提醒");
    }
    {
      ManualClock clock(At(span.from));
      ReminderStore writer(clock, CalendarsOf(calendar_));
      ASSERT_TRUE(writer.Open(QString(), path));
      ASSERT_TRUE(writer.Load());
      ASSERT_TRUE(writer.SaveAll(records));
    }
    const DateTime from = At(span.from);
    const DateTime to = At(span.to);
    const std::vector<std::string> everySecond = replay(path, from, to, false);
    EXPECT_EQ(replay(path, from, to, true), everySecond);
    // Guards against a trivial pass: two empty lists would compare equal.
    ASSERT_GT(everySecond.size(), 20u);  // the span really fired
    fired += everySecond.size();

    // Spans that begin or end on a firing second, or are that second alone.
    for (int k = 0; k < 2; ++k) {
      // Each line starts with a 19-character timestamp, so the substr calls below turn two random
      // firings back into moments.
      const std::string &a = everySecond[random() % everySecond.size()];
      const std::string &b = everySecond[random() % everySecond.size()];
      const DateTime x = At(a.substr(0, 19).c_str());
      const DateTime y = At(b.substr(0, 19).c_str());
      // x and y may come in either order, or be the same firing; first and last put them in order.
      const DateTime first = IsEarlier(x, y) ? x : y;
      const DateTime last = IsEarlier(x, y) ? y : x;
      // Four sub-spans: between two firings, a single firing second, from the span's start to a
      // firing, and from a firing to the span's end.
      for (const auto &[begin, end] : {std::pair{first, last}, std::pair{first, first},
                                       std::pair{from, first}, std::pair{last, to}}) {
        SCOPED_TRACE(FormatDateTime(begin).toStdString() + " to " +
                     FormatDateTime(end).toStdString());
        const std::vector<std::string> expected = replay(path, begin, end, false);
        EXPECT_EQ(replay(path, begin, end, true), expected);
        fired += expected.size();
      }
    }
  }
  // Summed over every span and sub-span, so the comparison covered many firings.
  EXPECT_GT(fired, 1000u);
}

TEST_F(ReminderTickTest, CatchesUpOnSkippedSecondsOnceAndNeverAgainAfterTheClockGoesBack) {
  // This record is due one second after the loop below, so the late tick must report them in due
  // order.
  const int once = Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:01"));
  // Judging by the later steps, this loop falls due every minute from 07:50, so 08:00:00 is one of
  // its seconds.
  ReminderRecord loop = Reminder(ReminderMode::Loop, "2026-03-02 07:50:00");
  loop.cfdw = LoopUnit::Minutes;
  loop.cfsj = 1;
  loop.cftx = 1;
  loop.txdate = loop.ksdate;
  const int minutes = Add(loop);
  ReminderTick tick(Wiring(popup_));
  tick.Run();  // at 07:00:00
  clock_.Set(At("2026-03-02 07:59:59"));
  tick.Run();
  // Anything delivered by the 07:59:59 run is dropped, so the counts below see only the late tick.
  entries_.Clear();

  // The tick of 08:00:00 does not come; the next one, three seconds late, finds both.
  clock_.Set(At("2026-03-02 08:00:03"));
  tick.Run();
  // The tick at 08:00:03 covers 08:00:00 to 08:00:03. The loop (08:00:00) comes before the once
  // record (08:00:01).
  ASSERT_EQ(entries_.Count(), 2);
  EXPECT_EQ(entries_.At(0).record.id, minutes);
  EXPECT_EQ(entries_.At(0).firedAt.TotalSeconds(), At("2026-03-02 08:00:00").TotalSeconds());
  EXPECT_EQ(entries_.At(1).record.id, once);
  EXPECT_EQ(entries_.At(1).firedAt.TotalSeconds(), At("2026-03-02 08:00:01").TotalSeconds());

  // Suspended for ten minutes: the loop fell due ten times and is delivered once, as at its
  // latest second.
  entries_.Clear();
  // From 08:00:03 to 08:10:30 the loop fell due at 08:01 through 08:10. Only the one at 08:10:00
  // is delivered.
  clock_.Set(At("2026-03-02 08:10:30"));
  tick.Run();
  ASSERT_EQ(entries_.Count(), 1);
  EXPECT_EQ(entries_.At(0).firedAt.TotalSeconds(), At("2026-03-02 08:10:00").TotalSeconds());

  // The clock goes back an hour and runs forward again: nothing fires twice, while a reminder
  // saved meanwhile for a moment of the repeated stretch still does.
  entries_.Clear();
  clock_.Set(At("2026-03-02 07:10:30"));
  // The backward jump itself must deliver nothing, since entries_ was just cleared and seen only
  // counts later runs.
  tick.Run();
  const int saved = Add(Reminder(ReminderMode::Once, "2026-03-02 08:05:30"));
  // One-second steps from 07:10:30 to 08:10:30 pass the old 08:00:00 and 08:00:01 firings again,
  // but only the newly saved record appears.
  const auto seen = RunUntil(tick, "2026-03-02 08:10:30");
  EXPECT_EQ(seen, (std::vector<std::string>{"2026-03-02 08:05:30 #" + std::to_string(saved)}));
}

TEST_F(ReminderTickTest, AFiredOnceReminderIsMarkedExpiredInTableListAndItsPopupCopy) {
  // Two once records and a daily one all fall due at 08:00:00. Only nltx tells the first two
  // apart.
  ReminderRecord lunar = Reminder(ReminderMode::Once, "2026-03-02 08:00:00");
  lunar.nltx = 1;
  const int gregorianId = Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00"));
  const int lunarId = Add(lunar);
  const int dailyId = Add(Reminder(ReminderMode::Daily, "2026-03-02 08:00:00"));
  // One second before the moment, so the next Run crosses exactly 08:00:00.
  clock_.Set(At("2026-03-02 07:59:59"));
  ReminderTick tick(Wiring(popup_));
  tick.Run();
  clock_.AdvanceSeconds(1);
  tick.Run();

  ASSERT_EQ(entries_.Count(), 3);
  EXPECT_EQ(popup_.arrivals, 3);  // the popup opens and then takes in the others
  // In entries_, the two once records carry txzt 2 and the daily one 0. The same split shows in
  // the row icons and the gqtx column below.
  EXPECT_EQ(entries_.At(0).record.txzt, 2);
  EXPECT_EQ(entries_.At(1).record.txzt, 2);
  EXPECT_EQ(entries_.At(2).record.txzt, 0);
  EXPECT_EQ(rowIcons_.icons.value(gregorianId), RowIcon::Expired);
  EXPECT_EQ(rowIcons_.icons.value(lunarId), RowIcon::LunarExpired);
  EXPECT_EQ(rowIcons_.icons.value(dailyId), RowIcon::Active);
  // The expired mark must land both in the store's in-memory record and in the txsj table.
  EXPECT_EQ(store_.Records()[static_cast<std::size_t>(store_.IndexOf(gregorianId))].gqtx, 1);
  EXPECT_EQ(TableInt(QStringLiteral("select gqtx from txsj where id=%1").arg(gregorianId)), 1);
  EXPECT_EQ(TableInt(QStringLiteral("select gqtx from txsj where id=%1").arg(dailyId)), 0);
}

TEST_F(ReminderTickTest, AReminderSetNotToPopUpRunsItsItemsAndLeavesThePopupAlone) {
  const QString sound = test::FreshFolder(QStringLiteral("sound")) + QStringLiteral("/ding.wav");
  // An empty file is created so the sound path exists when the tick plays it.
  QFile file(sound);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00");
  r.txdz = 1;
  r.txyy = sound;
  r.txcx = QStringLiteral("/no/such/program");
  r.txwy = QStringLiteral("https://example.org/page");
  Add(r);
  // An entry already in the popup list. It must still be the only one afterwards, which shows the
  // no-popup record added nothing.
  entries_.Append(PopupEntry{Reminder(ReminderMode::Once, "2026-03-02 07:00:00"), {}, false});
  clock_.Set(At("2026-03-02 07:59:59"));
  ReminderTick tick(Wiring(popup_));
  tick.Run();
  clock_.AdvanceSeconds(1);
  tick.Run();

  EXPECT_EQ(entries_.Count(), 1);  // as it was
  EXPECT_EQ(popup_.arrivals, 0);
  // The sound is played even though no popup opens.
  EXPECT_EQ(sound_.Played(), QStringList{sound});
  using Entry = test::RecordingShellOpener::Entry;
  // The missing program is skipped; an address with its scheme opens unchanged.
  EXPECT_EQ(shell_.Entries(),
            (QList<Entry>{{Entry::Kind::Open, QStringLiteral("https://example.org/page"), {}}}));
}

// Unlike the no-popup case, a missing sound file is still handed to the player here. The address
// gets a scheme and is written back into the entry.
TEST_F(ReminderTickTest, ItemsShownWithThePopupPlayOpenAndPutTheSchemeInFront) {
  PopupEntry entry{Reminder(ReminderMode::Once, "2026-03-02 08:00:00"), {}, false};
  entry.record.txyy = QStringLiteral("/sounds/missing.mp3");
  entry.record.txwy = QStringLiteral("example.org");
  RunArrivalItems(entry, sound_, shell_);
  EXPECT_EQ(sound_.Played(), QStringList{QStringLiteral("/sounds/missing.mp3")});
  EXPECT_EQ(entry.record.txwy, QStringLiteral("http://example.org"));
  ASSERT_EQ(shell_.Entries().size(), 1);
  EXPECT_EQ(shell_.Entries()[0].target, QStringLiteral("http://example.org"));
}

// One countdown case. open and running describe the countdown already on screen, fired is the task
// of the reminder that falls due, and an empty expected means no countdown call at all.
struct CountdownCase {
  const char *name;
  bool open;
  ReminderTask running;
  ReminderTask fired;
  std::optional<RecordingCountdown::Call::Kind> expected;
};

TEST_F(ReminderTickTest, PowerRemindersGoThroughTheCountdownByItsRules) {
  using Kind = RecordingCountdown::Call::Kind;
  // With no countdown open, each of the four tasks starts one. Shutdown replaces an open log-off
  // or lock countdown through Restart. Every other task arriving while a countdown is open is
  // dropped.
  const CountdownCase cases[] = {
      {"shut down, none running", false, ReminderTask::Remind, ReminderTask::Shutdown, Kind::Start},
      {"log off, none running", false, ReminderTask::Remind, ReminderTask::Logoff, Kind::Start},
      {"restart, none running", false, ReminderTask::Remind, ReminderTask::Restart, Kind::Start},
      {"lock, none running", false, ReminderTask::Remind, ReminderTask::Lock, Kind::Start},
      {"shut down replaces log off", true, ReminderTask::Logoff, ReminderTask::Shutdown,
       Kind::Restart},
      {"shut down replaces lock", true, ReminderTask::Lock, ReminderTask::Shutdown, Kind::Restart},
      {"shut down during shut down", true, ReminderTask::Shutdown, ReminderTask::Shutdown, {}},
      {"log off during any countdown", true, ReminderTask::Restart, ReminderTask::Logoff, {}},
      {"restart during any countdown", true, ReminderTask::Logoff, ReminderTask::Restart, {}},
      {"lock during any countdown", true, ReminderTask::Logoff, ReminderTask::Lock, {}},
  };
  for (const CountdownCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The store is emptied so each case sees only its own record.
    ASSERT_TRUE(store_.Delete(0, DeleteScope::All));
    // A fresh recorder, so calls from the previous case do not count.
    countdown_ = RecordingCountdown();
    countdown_.open = c.open;
    countdown_.action = c.running;
    ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00");
    r.txrw = c.fired;
    // Both values reappear in the expected call as 45 and true.
    r.gjys = 45;
    r.qzzx = 1;
    Add(r);
    clock_.Set(At("2026-03-02 07:59:59"));
    ReminderTick tick(Wiring(popup_));
    tick.Run();
    clock_.AdvanceSeconds(1);
    tick.Run();
    if (c.expected) {
      EXPECT_EQ(countdown_.calls,
                (QList<RecordingCountdown::Call>{{*c.expected, c.fired, 45, true}}));
    } else {
      EXPECT_TRUE(countdown_.calls.isEmpty());
    }
    // Power tasks go only through the countdown, never to power_ directly, and they put nothing in
    // the popup.
    EXPECT_TRUE(power_.Entries().isEmpty());
    EXPECT_EQ(entries_.Count(), 0);
  }
}

TEST_F(ReminderTickTest, MonitorOffActsAtOnceAndAPowerActionFoundLateIsShownAsMissed) {
  ReminderRecord monitor = Reminder(ReminderMode::Once, "2026-03-02 08:00:00");
  monitor.txrw = ReminderTask::MonitorOff;
  Add(monitor);
  ReminderRecord shutdown = Reminder(ReminderMode::Daily, "2026-03-02 09:00:00");
  shutdown.txrw = ReminderTask::Shutdown;
  const int shutdownId = Add(shutdown);
  clock_.Set(At("2026-03-02 07:59:59"));
  ReminderTick tick(Wiring(popup_));
  tick.Run();
  clock_.AdvanceSeconds(1);
  tick.Run();
  using Action = test::RecordingPowerControl::Action;
  // Monitor off goes straight to power_, with no countdown.
  EXPECT_EQ(power_.Entries(), (QList<test::RecordingPowerControl::Entry>{{Action::MonitorOff}}));

  // A minute late still shuts down; more than a minute late (the computer slept through the
  // night) does not, and the popup says so.
  clock_.Set(At("2026-03-02 09:01:00"));
  tick.Run();
  ASSERT_EQ(countdown_.calls.size(), 1);
  countdown_ = RecordingCountdown();
  // The next day's shutdown was due at 09:00:00, and this is 61 seconds past it.
  clock_.Set(At("2026-03-03 09:01:01"));
  tick.Run();
  EXPECT_TRUE(countdown_.calls.isEmpty());
  // Still just the monitor-off entry from 08:00: the missed shutdown reached no power action.
  EXPECT_EQ(power_.Entries().size(), 1);
  ASSERT_EQ(entries_.Count(), 1);
  EXPECT_TRUE(entries_.At(0).missed);
  EXPECT_EQ(entries_.At(0).record.id, shutdownId);
  // The missed entry carries the due moment, not the 09:01:01 tick.
  EXPECT_EQ(entries_.At(0).firedAt.TotalSeconds(), At("2026-03-03 09:00:00").TotalSeconds());
  EXPECT_EQ(popup_.arrivals, 1);
}

// Calls CarryOutTask directly for six tasks with each force flag.
TEST(ReminderActions, EachPowerTaskReachesItsActionWithItsForceFlag) {
  using Action = test::RecordingPowerControl::Action;
  using Entry = test::RecordingPowerControl::Entry;
  test::RecordingPowerControl power;
  for (const bool force : {false, true}) {
    for (const ReminderTask task :
         {ReminderTask::Remind, ReminderTask::Shutdown, ReminderTask::Logoff, ReminderTask::Restart,
          ReminderTask::MonitorOff, ReminderTask::Lock}) {
      CarryOutTask(power, task, force);
    }
  }
  // Twelve calls record ten entries: Remind reaches no power action. Monitor off and lock carry no
  // force flag.
  EXPECT_EQ(power.Entries(), (QList<Entry>{{Action::ShutDown, false},
                                           {Action::LogOff, false},
                                           {Action::Restart, false},
                                           {Action::MonitorOff},
                                           {Action::Lock},
                                           {Action::ShutDown, true},
                                           {Action::LogOff, true},
                                           {Action::Restart, true},
                                           {Action::MonitorOff},
                                           {Action::Lock}}));
}

TEST(RepeatButton, FollowsTheEntryAndTheStep) {
  // One record state and the button expected after each popup step.
  struct Row {
    ReminderMode mode;
    int cfsj, cftx, txzt;
    RepeatButton filled, opened, paged;
  };
  using B = RepeatButton;
  const Row rows[] = {
      {ReminderMode::Once, 0, 0, 0, B::Disabled, B::Disabled, B::Disabled},
      {ReminderMode::Once, 5, 1, 0, B::CancelRepeat, B::CancelRepeat, B::CancelRepeat},
      {ReminderMode::Once, 5, 0, 2, B::Disabled, B::CancelRepeat, B::Disabled},
      {ReminderMode::Daily, 0, 1, 0, B::Disabled, B::Disabled, B::CancelRepeat},
      {ReminderMode::Loop, 15, 1, 0, B::PauseLoop, B::PauseLoop, B::PauseLoop},
      {ReminderMode::Loop, 15, 1, 1, B::Disabled, B::PauseLoop, B::Disabled},
      {ReminderMode::Loop, 0, 0, 2, B::PauseLoop, B::Disabled, B::Disabled},
  };
  for (const Row &row : rows) {
    ReminderRecord r;
    r.txfs = row.mode;
    r.cfsj = row.cfsj;
    r.cftx = row.cftx;
    r.txzt = row.txzt;
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(row.mode) << " cfsj " << row.cfsj
                                    << " cftx " << row.cftx << " txzt " << row.txzt);
    EXPECT_EQ(RepeatButtonFor(PopupStep::Filled, r), row.filled);
    EXPECT_EQ(RepeatButtonFor(PopupStep::Opened, r), row.opened);
    // Snoozed is held to the same column as Opened.
    EXPECT_EQ(RepeatButtonFor(PopupStep::Snoozed, r), row.opened);
    EXPECT_EQ(RepeatButtonFor(PopupStep::Paged, r), row.paged);
  }
}

}  // namespace
}  // namespace quellora
