#include "MemoryCollection.h"
#include "ReminderSyncFixtures.h"
#include "SyncHome.h"
#include "TestCalendars.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "sync/ReminderResource.h"
#include "sync/ReminderSync.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quellora {
namespace {

using test::At;
using test::ExpectSameReminders;
using test::Home;
using test::MemoryCollection;
using test::Reminder;

const QString kConflict = QStringLiteral("(冲突副本)");

class SyncTest : public ::testing::Test {
 protected:
  LunarCalendar lunar_;
  MemoryCollection server_;
  Home a_{lunar_}, b_{lunar_};
};

TEST_F(SyncTest, TwoHomesEndWithTheSameRemindersAndThenHaveNothingToSend) {
  std::vector<ReminderRecord> table = test::EveryKindOfReminder(lunar_);
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Unique texts, to pair the homes' reminders.
    table[i].txnr += QStringLiteral(" #%1").arg(i);
    if (table[i].txbt != QLatin1String("a title of its own"))
      table[i].txbt = ReminderTitleOf(table[i].txnr);
    a_.Add(table[i]);
  }
  const SyncReport first = a_.Sync(server_);
  EXPECT_TRUE(first.Completed()) << first.error.toStdString();
  EXPECT_EQ(first.sent, static_cast<int>(table.size()));
  EXPECT_FALSE(first.merged);
  const SyncReport second = b_.Sync(server_);
  EXPECT_TRUE(second.Completed()) << second.error.toStdString();
  EXPECT_EQ(second.received, static_cast<int>(table.size()));
  ExpectSameReminders(a_, b_);

  // A day later, with lunar dates listed from another day, neither side has a change.
  for (Home *home : {&a_, &b_}) {
    home->clock().AdvanceDays(1);
    const SyncReport again = home->Sync(server_);
    EXPECT_EQ(again.sent + again.received + again.deletedHere + again.deletedThere, 0);
    EXPECT_FALSE(again.merged);
  }
}

TEST_F(SyncTest, ChangesAndDeletionsOnEitherSideReachTheOther) {
  const int one = a_.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  const int two = a_.Add(Reminder(ReminderMode::Weekly, "2025-03-03 09:00:00"));
  a_.Add(Reminder(ReminderMode::Once, "2025-03-04 10:00:00"));
  a_.Sync(server_);
  b_.Sync(server_);
  // A changes one and deletes two; B changes the third.
  a_.Change(one, [](ReminderRecord &r) { r.txnr = QStringLiteral("changed at A"); });
  a_.Delete(two);
  b_.Change(b_.IdOf(QStringLiteral("content of 2025-03-04 10:00:00")),
            [](ReminderRecord &r) { r.txnr = QStringLiteral("changed at B"); });
  const SyncReport fromA = a_.Sync(server_);
  EXPECT_EQ(fromA.sent, 1);
  EXPECT_EQ(fromA.deletedThere, 1);
  const SyncReport atB = b_.Sync(server_);
  EXPECT_EQ(atB.received, 1);
  EXPECT_EQ(atB.deletedHere, 1);
  EXPECT_EQ(atB.sent, 1);
  a_.Sync(server_);
  EXPECT_EQ(a_.Texts(), (QStringList{"changed at A", "changed at B"}));
  ExpectSameReminders(a_, b_);
  EXPECT_EQ(server_.Resources().size(), 2u);
}

TEST_F(SyncTest, ChangedOnBothSidesKeepsTheServersVersionAndACopy) {
  a_.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  a_.Sync(server_);
  b_.Sync(server_);
  const QString text = QStringLiteral("content of 2025-03-02 08:00:00");
  a_.Change(a_.IdOf(text), [](ReminderRecord &r) { r.txnr = QStringLiteral("A's version"); });
  b_.Change(b_.IdOf(text), [](ReminderRecord &r) {
    r.txnr = QStringLiteral("B's version");
    r.tqsj = 30;
  });
  a_.Sync(server_);
  const SyncReport atB = b_.Sync(server_);
  EXPECT_TRUE(atB.Completed());
  EXPECT_EQ(atB.conflictCopies, QStringList{kConflict + "B's version"});
  a_.Sync(server_);
  EXPECT_EQ(b_.Texts(), (QStringList{kConflict + "B's version", "A's version"}));
  ExpectSameReminders(a_, b_);
  // The copy keeps what B had, its title following its text.
  const ReminderRecord copy = b_.All().front();
  EXPECT_EQ(copy.tqsj, 30);
  EXPECT_EQ(copy.txbt, ReminderTitleOf(copy.txnr));
}

// The program saves a reminder while the sync is fetching the server's change of it: the save
// is not overwritten but kept as a conflict copy.
TEST_F(SyncTest, ASaveMadeWhileTheSyncIsOnTheNetworkIsNotLost) {
  a_.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  a_.Sync(server_);
  b_.Sync(server_);
  const QString text = QStringLiteral("content of 2025-03-02 08:00:00");
  b_.Change(b_.IdOf(text), [](ReminderRecord &r) { r.txnr = QStringLiteral("from B"); });
  b_.Sync(server_);
  const int id = a_.IdOf(text);
  server_.whileFetching = [this, id] {
    a_.Change(id, [](ReminderRecord &r) { r.txnr = QStringLiteral("saved meanwhile"); });
  };
  const SyncReport report = a_.Sync(server_);
  EXPECT_EQ(report.conflictCopies, QStringList{kConflict + "saved meanwhile"});
  EXPECT_EQ(a_.Texts(), (QStringList{kConflict + "saved meanwhile", "from B"}));
}

TEST_F(SyncTest, ASecondSyncOfTheSameFileWaitsForTheFirst) {
  a_.Add(Reminder(ReminderMode::Once, "2025-03-02 08:00:00"));
  a_.Sync(server_);
  SyncReport nested;
  server_.whileFetching = [this, &nested] {
    server_.whileFetching = nullptr;
    nested = b_.Sync(server_);
  };
  EXPECT_TRUE(b_.Sync(server_).Completed());
  EXPECT_THAT(nested.error.toStdString(), ::testing::HasSubstr("另一次同步正在进行"));
  EXPECT_EQ(nested.sent + nested.received, 0);
  const SyncReport again = b_.Sync(server_);
  EXPECT_TRUE(again.Completed()) << again.error.toStdString();
  EXPECT_EQ(again.sent + again.received, 0);
  EXPECT_EQ(b_.Texts(), QStringList{QStringLiteral("content of 2025-03-02 08:00:00")});
}

TEST_F(SyncTest, AReminderTheServerRefusesHoldsBackNoOther) {
  for (const char *moment : {"2025-03-02 08:00:00", "2025-03-03 08:00:00", "2025-03-04 08:00:00"})
    a_.Add(Reminder(ReminderMode::Once, moment));
  server_.refuses = [](const QByteArray &body) { return body.contains("2025-03-03"); };
  const SyncReport refused = a_.Sync(server_);
  EXPECT_TRUE(refused.Completed()) << refused.error.toStdString();
  EXPECT_EQ(refused.sent, 2);
  ASSERT_EQ(refused.skipped.size(), 1);
  EXPECT_THAT(refused.skipped.front().toStdString(),
              ::testing::HasSubstr("content of 2025-03-03 08:00:00"));
  EXPECT_EQ(server_.Resources().size(), 2U);

  server_.refuses = nullptr;
  const SyncReport later = a_.Sync(server_);
  EXPECT_EQ(later.sent, 1);
  EXPECT_TRUE(later.skipped.isEmpty());
  b_.Sync(server_);
  ExpectSameReminders(a_, b_);
}

// Deleted on one side and changed on the other: the change wins, whichever syncs first.
TEST_F(SyncTest, AChangeWinsOverADeletion) {
  for (const bool deleterFirst : {false, true}) {
    SCOPED_TRACE(deleterFirst ? "the deleting side syncs first" : "the changing side syncs first");
    MemoryCollection server;
    Home a(lunar_), b(lunar_);
    a.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
    a.Sync(server);
    b.Sync(server);
    a.Delete(a.IdOf(QStringLiteral("content of 2025-03-02 08:00:00")));
    b.Change(b.IdOf(QStringLiteral("content of 2025-03-02 08:00:00")),
             [](ReminderRecord &r) { r.txnr = QStringLiteral("kept"); });
    Home &first = deleterFirst ? a : b;
    Home &second = deleterFirst ? b : a;
    EXPECT_TRUE(first.Sync(server).Completed());
    EXPECT_TRUE(second.Sync(server).Completed());
    EXPECT_TRUE(first.Sync(server).Completed());
    EXPECT_EQ(a.Texts(), QStringList{"kept"});
    EXPECT_EQ(b.Texts(), QStringList{"kept"});
    EXPECT_EQ(server.Resources().size(), 1u);
  }
}

// Items other programs wrote that we cannot represent stay on the server as they were, and
// every report lists them; nothing crashes and nothing is deleted.
TEST_F(SyncTest, ItemsWeCannotRepresentAreLeftAloneAndListed) {
  const QByteArray foreign =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:team\r\n"
      "DTSTART:20250101T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\nSUMMARY:Team meeting\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  const QByteArray plain =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:dup\r\nDTSTART:20250101T100000\r\n"
      "SUMMARY:same uid\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  server_.Put(QStringLiteral("/cal/team.ics"), foreign);
  server_.Put(QStringLiteral("/cal/nouid.ics"),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20250101T100000\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n");
  server_.Put(QStringLiteral("/cal/dup1.ics"), plain);
  server_.Put(QStringLiteral("/cal/dup2.ics"), plain);
  server_.Put(QStringLiteral("/cal/baddate.ics"),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:bad\r\n"
              "DTSTART:20251399T250000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  server_.Put(QStringLiteral("/cal/huge.ics"),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:huge\r\nDESCRIPTION:" +
                  QByteArray(8 * 1024 * 1024, 'x') + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  const auto before = server_.Resources();
  a_.Add(Reminder(ReminderMode::Once, "2025-03-04 10:00:00"));
  for (int round = 0; round < 2; ++round) {
    const SyncReport report = a_.Sync(server_);
    EXPECT_TRUE(report.Completed()) << report.error.toStdString();
    EXPECT_EQ(report.skipped.size(), 5) << report.skipped.join(u'\n').toStdString();
    EXPECT_TRUE(report.skipped.join(u'\n').contains(QStringLiteral("team Team meeting：")));
  }
  // The one that reads became a reminder; the rest are untouched.
  EXPECT_EQ(a_.Texts().size(), 2);
  for (const auto &[href, stored] : before) {
    ASSERT_TRUE(server_.Resources().contains(href)) << href.toStdString();
    EXPECT_EQ(server_.Resources().at(href).etag, stored.etag) << href.toStdString();
  }
  EXPECT_EQ(server_.Resources().size(), before.size() + 1);
}

// A server that goes away after any number of calls, before or after making the change asked
// (its answer lost), loses nothing: the next sync finishes the work without a conflict copy, and
// both sides end with the same reminders, each once.
TEST_F(SyncTest, ASyncCutShortLosesNothingAndTheNextOneFinishes) {
  // The sync below makes seven calls: the listing, a fetch, a change, three adds, a deletion.
  for (int round = 0; round <= 15; ++round) {
    const int calls = round % 8;
    const bool answersLost = round >= 8;
    SCOPED_TRACE(answersLost ? "answer lost" : "request lost");
    SCOPED_TRACE(calls);
    MemoryCollection server;
    Home a(lunar_), b(lunar_);
    const int changed = a.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
    const int deleted = a.Add(Reminder(ReminderMode::Daily, "2025-03-02 09:00:00"));
    a.Add(Reminder(ReminderMode::Daily, "2025-03-02 10:00:00"));
    a.Sync(server);
    b.Sync(server);
    b.Change(b.IdOf(QStringLiteral("content of 2025-03-02 10:00:00")),
             [](ReminderRecord &r) { r.txnr = QStringLiteral("changed at B"); });
    b.Sync(server);
    a.Change(changed, [](ReminderRecord &r) { r.txnr = QStringLiteral("changed at A"); });
    a.Delete(deleted);
    for (int n = 0; n < 3; ++n)
      a.Add(Reminder(ReminderMode::Once, "2025-04-01 08:00:00",
                     [n](ReminderRecord &r) { r.txnr = QStringLiteral("new %1").arg(n); }));

    server.callsBeforeFailure = calls;
    server.answersLost = answersLost;
    const SyncReport cut = a.Sync(server, 1);
    EXPECT_EQ(cut.Completed(), calls == 7) << cut.error.toStdString();
    server.callsBeforeFailure.reset();
    const SyncReport next = a.Sync(server, 1);
    EXPECT_TRUE(next.Completed()) << next.error.toStdString();
    EXPECT_TRUE(next.conflictCopies.isEmpty() && cut.conflictCopies.isEmpty());
    b.Sync(server);
    const QStringList expected{"changed at A", "changed at B", "new 0", "new 1", "new 2"};
    EXPECT_EQ(a.Texts(), expected);
    EXPECT_EQ(b.Texts(), expected);
    EXPECT_EQ(server.Resources().size(), 5u);
  }
}

// Putting back a copy of the file taken before five reminders were added and synced deletes
// nothing, on either side: the sync merges and says so.
TEST_F(SyncTest, AnOlderCopyOfTheFileMergesInsteadOfDeleting) {
  for (int i = 0; i < 3; ++i) {
    a_.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00",
                    [i](ReminderRecord &r) { r.txnr = QStringLiteral("old %1").arg(i); }));
  }
  a_.Sync(server_);
  const QString copy = a_.path() + QStringLiteral(".copy");
  ASSERT_TRUE(QFile::copy(a_.path(), copy));
  for (int i = 0; i < 5; ++i) {
    a_.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00",
                    [i](ReminderRecord &r) { r.txnr = QStringLiteral("new %1").arg(i); }));
  }
  a_.Sync(server_);
  b_.Sync(server_);
  // B deletes one of the old ones meanwhile: a merge brings it back rather than lose it.
  b_.Delete(b_.IdOf(QStringLiteral("old 0")));
  b_.Sync(server_);
  ASSERT_TRUE(QFile::remove(a_.path()));
  ASSERT_TRUE(QFile::copy(copy, a_.path()));

  const SyncReport merged = a_.Sync(server_);
  EXPECT_TRUE(merged.Completed()) << merged.error.toStdString();
  EXPECT_TRUE(merged.merged);
  EXPECT_EQ(merged.deletedHere + merged.deletedThere, 0);
  EXPECT_EQ(a_.Texts().size(), 8);
  EXPECT_EQ(server_.Resources().size(), 8u);
  const SyncReport after = a_.Sync(server_);
  EXPECT_FALSE(after.merged);
  b_.Sync(server_);
  ExpectSameReminders(a_, b_);
}

// The sync tables pass the whole-file check and live through compaction: the next sync finds
// the file it left.
TEST_F(SyncTest, TheSyncStateSurvivesCompactionAndTheFileCheck) {
  a_.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  a_.Sync(server_);
  DbConnection connection;
  EXPECT_EQ(connection.CompactFile(a_.path()), CompactResult::Done);
  ASSERT_TRUE(OpenDatabaseFile(connection, a_.path(), DataSet::Reminders))
      << connection.LastErrorText().toStdString();
  QString problem;
  EXPECT_TRUE(HasDataSetLayout(connection, DataSet::Reminders, &problem)) << problem.toStdString();
  connection.Close();
  const SyncReport again = a_.Sync(server_);
  EXPECT_TRUE(again.Completed()) << again.error.toStdString();
  EXPECT_FALSE(again.merged);
  EXPECT_EQ(again.sent + again.received, 0);
}

// A file that lost its sync tables (as a conversion writes it) merges: each reminder is found
// again by its content, so nothing is deleted and nothing doubled.
TEST_F(SyncTest, AFileWithoutItsSyncStateFindsItsRemindersAgain) {
  for (int i = 0; i < 3; ++i) {
    a_.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00",
                    [i](ReminderRecord &r) { r.txnr = QStringLiteral("kept %1").arg(i); }));
  }
  a_.Sync(server_);
  {
    DbConnection connection;
    ASSERT_TRUE(connection.Open(a_.path()));
    for (const char *table : {"sync_item", "sync_skipped", "sync_collection"}) {
      ASSERT_TRUE(connection.Execute(QStringLiteral("drop table %1").arg(QLatin1String(table))));
    }
  }
  a_.Add(Reminder(ReminderMode::Once, "2025-03-05 08:00:00"));
  const SyncReport report = a_.Sync(server_);
  EXPECT_TRUE(report.merged);
  EXPECT_EQ(report.sent, 1);
  EXPECT_EQ(report.received + report.deletedHere + report.deletedThere, 0);
  EXPECT_EQ(a_.Texts().size(), 4);
  EXPECT_EQ(server_.Resources().size(), 4u);
}

// Pointed at another collection, the file's state of the first one is not trusted: the new
// collection gets every reminder, and nothing is deleted on either side.
TEST_F(SyncTest, AnotherCollectionStartsWithAMerge) {
  a_.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  a_.Add(Reminder(ReminderMode::Weekly, "2025-03-03 08:00:00"));
  server_.Put(QStringLiteral("/cal/other.ics"), "not a calendar");
  EXPECT_EQ(a_.Sync(server_, 100, QStringLiteral("https://one/cal/")).skipped.size(), 1);
  MemoryCollection other;
  const SyncReport moved = a_.Sync(other, 100, QStringLiteral("https://two/cal/"));
  EXPECT_TRUE(moved.merged);
  EXPECT_EQ(moved.sent, 2);
  EXPECT_TRUE(moved.skipped.isEmpty());
  EXPECT_EQ(other.Resources().size(), 2u);
  EXPECT_EQ(server_.Resources().size(), 3u);
  EXPECT_EQ(a_.Texts().size(), 2);
  EXPECT_FALSE(a_.Sync(other, 100, QStringLiteral("https://two/cal/")).merged);
}

// What the periodic check writes (a snooze, the next firing, an expiry) is no change to send.
TEST_F(SyncTest, ARemindersFiringIsNotAChange) {
  const int daily = a_.Add(Reminder(ReminderMode::Daily, "2025-03-01 12:00:00"));
  const int once = a_.Add(Reminder(ReminderMode::Once, "2025-03-01 12:00:00"));
  a_.Sync(server_);
  {
    Home::Store store(a_);
    ASSERT_TRUE(store->Load());
    store->Snooze(daily, 10);
    store->MarkExpired(store->IndexOf(once), once);
  }
  const int calls = server_.calls;
  const SyncReport report = a_.Sync(server_);
  EXPECT_EQ(report.sent, 0);
  EXPECT_EQ(server_.calls - calls, 1);  // the listing of changes, nothing more
}

}  // namespace
}  // namespace quellora
