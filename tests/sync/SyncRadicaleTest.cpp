// Two homes syncing their reminder files through one collection of a real server: Radicale,
// started by the tests on 127.0.0.1, through the CalDAV client the program uses.

#include "RadicaleServer.h"
#include "ReminderSyncFixtures.h"
#include "SyncHome.h"
#include "TestEnvironment.h"
#include "db/DbConnection.h"
#include "db/SqlSupport.h"
#include "sync/CalDavClient.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace quellora {
namespace {

using test::ExpectSameReminders;
using test::Home;
using test::RadicaleServer;
using test::Reminder;

const QString kUser = QStringLiteral("lin");
const QString kPassword = QStringLiteral("lin-pw-4711");
const QString kConflict = QStringLiteral("(冲突副本)");

// The real client with a hook run before each of its calls: a test stops the server from it.
class HookedCollection final : public RemoteCollection {
 public:
  HookedCollection(RemoteCollection &inner, std::function<void(int call)> before)
      : inner_(inner), before_(std::move(before)) {}

  RemoteError Check() override { return Next(), inner_.Check(); }
  RemoteResult<RemoteChanges> Changes(const QByteArray &token) override {
    return Next(), inner_.Changes(token);
  }
  RemoteResult<std::vector<RemoteResource>> Fetch(const std::vector<QString> &hrefs) override {
    return Next(), inner_.Fetch(hrefs);
  }
  RemoteResult<QByteArray> Create(const QString &href, const QByteArray &body) override {
    return Next(), inner_.Create(href, body);
  }
  RemoteResult<QByteArray> Replace(const QString &href, const QByteArray &body,
                                   const QByteArray &etag) override {
    return Next(), inner_.Replace(href, body, etag);
  }
  RemoteError Remove(const QString &href, const QByteArray &etag) override {
    return Next(), inner_.Remove(href, etag);
  }
  QString HrefFor(const QString &uid) const override { return inner_.HrefFor(uid); }

 private:
  void Next() { before_(calls_++); }

  RemoteCollection &inner_;
  std::function<void(int)> before_;
  int calls_ = 0;
};

// Rows of the sync state in a reminder file; a table not there counts none.
int SyncStateRows(const QString &path) {
  DbConnection connection;
  EXPECT_TRUE(connection.Open(path)) << connection.LastErrorText().toStdString();
  int rows = 0;
  for (const char *table : {"sync_item", "sync_skipped", "sync_collection"}) {
    QString error;
    const detail::Statement statement = detail::Prepare(
        connection.Handle(), QStringLiteral("select count(*) from %1").arg(table), &error);
    if (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
      rows += ColumnInt(statement.get(), 0);
    }
  }
  return rows;
}

// One server for the suite; each test (or each round of one) syncs through a calendar of its own.
class SyncRadicaleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<RadicaleServer>();
    ASSERT_TRUE(server_->Running()) << server_->Error().toStdString();
    ASSERT_TRUE(server_->AddUser(kUser, kPassword));
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(server_->Running() || server_->Start()) << server_->Error().toStdString();
    NewCollection();
  }

  // A new empty calendar for the two homes, with new homes and clients.
  void NewCollection() {
    static int made = 0;
    url_ = server_->CreateCalendar(kUser, kPassword, QStringLiteral("cal%1").arg(++made));
    ASSERT_FALSE(url_.isEmpty()) << server_->Error().toStdString();
    a_ = std::make_unique<Home>(lunar_);
    b_ = std::make_unique<Home>(lunar_);
    anchors_ = test::FreshFolder(QStringLiteral("anchors"));
    for (Home *home : {a_.get(), b_.get()}) {
      home->options().collectionUrl = url_.toString();
      // As the program keeps it: away from the reminder file, where a restore does not reach.
      home->options().anchorPath = anchors_ + (home == a_.get() ? "/a.anchor" : "/b.anchor");
    }
    clientA_ = Client(kPassword);
    clientB_ = Client(kPassword);
  }
  std::unique_ptr<CalDavClient> Client(const QString &password) const {
    return std::make_unique<CalDavClient>(CalDavAccount{url_, kUser, password, {}});
  }

  SyncReport SyncA(int fetchBatch = 100) { return a_->Sync(*clientA_, fetchBatch); }
  SyncReport SyncB(int fetchBatch = 100) { return b_->Sync(*clientB_, fetchBatch); }

  // Every resource of the collection and its ETag, as another client lists them.
  std::map<QString, QByteArray> ServerItems() const {
    const auto listing = Client(kPassword)->Changes({});
    EXPECT_TRUE(listing.Ok()) << listing.error.words.toStdString();
    std::map<QString, QByteArray> items;
    for (const RemoteItem &item : listing.value.changed) items[item.href] = item.etag;
    return items;
  }
  test::DavAnswer Dav(const QByteArray &verb, const QString &name, const QByteArray &body = {}) {
    return server_->Request(verb, url_.resolved(QUrl(name)), kUser, kPassword, body,
                            {{"Content-Type", "text/calendar; charset=utf-8"}});
  }

  static inline std::unique_ptr<RadicaleServer> server_;
  LunarCalendar lunar_;
  QUrl url_;
  QString anchors_;
  std::unique_ptr<Home> a_, b_;
  std::unique_ptr<CalDavClient> clientA_, clientB_;
};

void ExpectCompleted(const SyncReport &report) {
  EXPECT_TRUE(report.Completed()) << report.error.toStdString();
}

// Every field of every kind of reminder travels through the server and back unchanged, and what
// the server gives back is no change to either side.
TEST_F(SyncRadicaleTest, TwoHomesEndWithTheSameRemindersFieldByField) {
  std::vector<ReminderRecord> table = test::EveryKindOfReminder(lunar_);
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i].txnr += QStringLiteral(" #%1").arg(i);  // unique texts pair the homes' reminders
    if (table[i].txbt != QLatin1String("a title of its own"))
      table[i].txbt = ReminderTitleOf(table[i].txnr);
    a_->Add(table[i]);
  }
  const SyncReport sent = SyncA();
  ExpectCompleted(sent);
  EXPECT_EQ(sent.sent, static_cast<int>(table.size()));
  const SyncReport received = SyncB();
  ExpectCompleted(received);
  EXPECT_EQ(received.received, static_cast<int>(table.size()));
  EXPECT_TRUE(received.skipped.isEmpty()) << received.skipped.join(u'\n').toStdString();
  ExpectSameReminders(*a_, *b_);
  EXPECT_EQ(ServerItems().size(), table.size());
  for (const bool atA : {true, false}) {
    const SyncReport again = atA ? SyncA() : SyncB();
    EXPECT_EQ(again.sent + again.received + again.deletedHere + again.deletedThere, 0);
  }
}

// With lunar rules written as rules, this server refuses them (it cannot read RSCALE): each
// refused reminder is named, and every other one still travels.
TEST_F(SyncRadicaleTest, RulesTheServerRefusesHoldBackNothingElse) {
  std::vector<ReminderRecord> table = test::EveryKindOfReminder(lunar_);
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i].txnr += QStringLiteral(" #%1").arg(i);
    a_->Add(table[i]);
  }
  a_->options().lunarAsDates = false;
  const SyncReport sent = SyncA();
  ExpectCompleted(sent);
  EXPECT_FALSE(sent.skipped.isEmpty());
  for (const QString &line : sent.skipped)
    EXPECT_TRUE(line.contains(QStringLiteral("服务器不接受"))) << line.toStdString();
  EXPECT_EQ(sent.sent + static_cast<int>(sent.skipped.size()), static_cast<int>(table.size()));
  EXPECT_EQ(ServerItems().size(), static_cast<std::size_t>(sent.sent));
}

TEST_F(SyncRadicaleTest, ChangesAndDeletionsOnEitherSideReachTheOther) {
  const int one = a_->Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  const int two = a_->Add(Reminder(ReminderMode::Weekly, "2025-03-03 09:00:00"));
  a_->Add(Reminder(ReminderMode::Once, "2025-03-04 10:00:00"));
  a_->Add(Reminder(ReminderMode::Monthly, "2025-03-05 11:00:00"));
  ExpectCompleted(SyncA());
  ExpectCompleted(SyncB());
  a_->Change(one, [](ReminderRecord &r) {
    r.txnr = QStringLiteral("changed at A");
    r.tqsj = 25;
  });
  a_->Delete(two);
  b_->Change(b_->IdOf(QStringLiteral("content of 2025-03-04 10:00:00")),
             [](ReminderRecord &r) { r.txnr = QStringLiteral("changed at B"); });
  b_->Delete(b_->IdOf(QStringLiteral("content of 2025-03-05 11:00:00")));

  const SyncReport fromA = SyncA();
  ExpectCompleted(fromA);
  EXPECT_EQ(fromA.sent, 1);
  EXPECT_EQ(fromA.deletedThere, 1);
  const SyncReport atB = SyncB();
  ExpectCompleted(atB);
  EXPECT_EQ(atB.received, 1);
  EXPECT_EQ(atB.deletedHere, 1);
  EXPECT_EQ(atB.sent, 1);
  EXPECT_EQ(atB.deletedThere, 1);
  const SyncReport backAtA = SyncA();
  EXPECT_EQ(backAtA.received, 1);
  EXPECT_EQ(backAtA.deletedHere, 1);
  EXPECT_EQ(a_->Texts(), (QStringList{"changed at A", "changed at B"}));
  ExpectSameReminders(*a_, *b_);
  EXPECT_EQ(b_->All().front().tqsj, 25);
  EXPECT_EQ(ServerItems().size(), 2u);
}

TEST_F(SyncRadicaleTest, ChangedOnBothSidesKeepsTheServersVersionAndACopyOnBothHomes) {
  a_->Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  ExpectCompleted(SyncA());
  ExpectCompleted(SyncB());
  const QString text = QStringLiteral("content of 2025-03-02 08:00:00");
  a_->Change(a_->IdOf(text), [](ReminderRecord &r) { r.txnr = QStringLiteral("A's version"); });
  b_->Change(b_->IdOf(text), [](ReminderRecord &r) {
    r.txnr = QStringLiteral("B's version");
    r.tqsj = 30;
  });
  ExpectCompleted(SyncA());
  const SyncReport atB = SyncB();
  ExpectCompleted(atB);
  EXPECT_EQ(atB.conflictCopies, QStringList{kConflict + "B's version"});
  ExpectCompleted(SyncA());
  const QStringList expected{kConflict + "B's version", "A's version"};
  EXPECT_EQ(a_->Texts(), expected);
  EXPECT_EQ(b_->Texts(), expected);
  ExpectSameReminders(*a_, *b_);
  EXPECT_EQ(a_->All().front().tqsj, 30);  // the copy is B's version whole
  EXPECT_EQ(ServerItems().size(), 2u);
}

// Another client's items: one we cannot represent stays byte for byte and is listed in every
// report; one we can becomes a reminder and is not written back while nobody changes it here.
TEST_F(SyncRadicaleTest, AnotherClientsItemsStayAsTheyWere) {
  const QByteArray skipped =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:team\r\n"
      "DTSTAMP:20250101T000000Z\r\nDTSTART:20250107T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\n"
      "SUMMARY:Team meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  const QByteArray plain =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:walk\r\n"
      "DTSTAMP:20250101T000000Z\r\nDTSTART:20250301T180000\r\nRRULE:FREQ=DAILY\r\n"
      "SUMMARY:Evening walk\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  ASSERT_EQ(Dav("PUT", QStringLiteral("team.ics"), skipped).status, 201);
  ASSERT_EQ(Dav("PUT", QStringLiteral("walk.ics"), plain).status, 201);
  const QByteArray skippedBefore = Dav("GET", QStringLiteral("team.ics")).body;
  const QByteArray plainBefore = Dav("GET", QStringLiteral("walk.ics")).body;
  const std::map<QString, QByteArray> etagsBefore = ServerItems();

  const int mine = a_->Add(Reminder(ReminderMode::Once, "2025-03-04 10:00:00"));
  for (int round = 0; round < 3; ++round) {
    for (const bool atA : {true, false}) {
      const SyncReport report = atA ? SyncA() : SyncB();
      ExpectCompleted(report);
      EXPECT_EQ(report.skipped.size(), 1) << report.skipped.join(u'\n').toStdString();
      EXPECT_TRUE(report.skipped.join(u'\n').contains(QStringLiteral("team Team meeting：")))
          << report.skipped.join(u'\n').toStdString();
    }
    // Our own reminder changes, so that each round sends something beside them.
    a_->Change(mine, [round](ReminderRecord &r) { r.txnr = QStringLiteral("mine %1").arg(round); });
  }
  EXPECT_EQ(Dav("GET", QStringLiteral("team.ics")).body, skippedBefore);
  EXPECT_EQ(Dav("GET", QStringLiteral("walk.ics")).body, plainBefore);
  const std::map<QString, QByteArray> etagsAfter = ServerItems();
  for (const auto &[href, etag] : etagsBefore) {
    ASSERT_TRUE(etagsAfter.contains(href)) << href.toStdString();
    EXPECT_EQ(etagsAfter.at(href), etag) << href.toStdString();
  }
  EXPECT_EQ(etagsAfter.size(), 3u);
  EXPECT_TRUE(b_->Texts().contains(QStringLiteral("Evening walk")))
      << b_->Texts().join(u',').toStdString();
}

// What a sync cut short must keep: the local work of the home whose sync the server left.
void ExpectLocalWorkKept(Home &home, int added) {
  const QStringList texts = home.Texts();
  EXPECT_TRUE(texts.contains(QStringLiteral("changed at A"))) << texts.join(u',').toStdString();
  EXPECT_FALSE(texts.contains(QStringLiteral("content of 2025-03-02 09:00:00")));
  for (int n = 0; n < added; ++n) EXPECT_TRUE(texts.contains(QStringLiteral("new %1").arg(n)));
}

// A has a change, a deletion and `added` new reminders to send; B changed one of the three both
// had, and sent it.
int PrepareWorkToSend(Home &a, Home &b, const std::function<void()> &syncA,
                      const std::function<void()> &syncB, int added) {
  const int changed = a.Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  const int deleted = a.Add(Reminder(ReminderMode::Daily, "2025-03-02 09:00:00"));
  a.Add(Reminder(ReminderMode::Daily, "2025-03-02 10:00:00"));
  syncA();
  syncB();
  b.Change(b.IdOf(QStringLiteral("content of 2025-03-02 10:00:00")),
           [](ReminderRecord &r) { r.txnr = QStringLiteral("changed at B"); });
  syncB();
  a.Change(changed, [](ReminderRecord &r) { r.txnr = QStringLiteral("changed at A"); });
  a.Delete(deleted);
  for (int n = 0; n < added; ++n) {
    a.Add(Reminder(ReminderMode::Once, "2025-04-01 08:00:00",
                   [n](ReminderRecord &r) { r.txnr = QStringLiteral("new %1").arg(n); }));
  }
  return 2 + added;  // what both sides and the server hold in the end
}

// The server goes away before any one call of a sync: the sync says so in words and loses
// nothing; once the server is back, the next sync finishes the work without a conflict copy and
// both homes agree, each reminder once.
TEST_F(SyncRadicaleTest, AServerStoppedBetweenTwoCallsLosesNothing) {
  // The sync below makes seven calls: the listing, a fetch, a change, three adds, a deletion.
  for (int stopAt = 0; stopAt < 7; ++stopAt) {
    SCOPED_TRACE(stopAt);
    NewCollection();
    const auto total = static_cast<std::size_t>(PrepareWorkToSend(
        *a_, *b_, [this] { ExpectCompleted(SyncA()); }, [this] { ExpectCompleted(SyncB()); }, 3));
    HookedCollection hooked(*clientA_, [stopAt](int call) {
      if (call == stopAt) server_->Stop();
    });
    const SyncReport cut = a_->Sync(hooked, 1);
    EXPECT_FALSE(cut.Completed());
    EXPECT_TRUE(cut.error.contains(QStringLiteral("127.0.0.1"))) << cut.error.toStdString();
    ExpectLocalWorkKept(*a_, 3);

    ASSERT_TRUE(server_->Start()) << server_->Error().toStdString();
    const SyncReport next = SyncA(1);
    ExpectCompleted(next);
    EXPECT_TRUE(next.conflictCopies.isEmpty()) << next.conflictCopies.join(u',').toStdString();
    ExpectCompleted(SyncB());
    EXPECT_EQ(a_->Texts(),
              (QStringList{"changed at A", "changed at B", "new 0", "new 1", "new 2"}));
    ExpectSameReminders(*a_, *b_);
    EXPECT_EQ(ServerItems().size(), total);
  }
}

// Stopped while a request is on its way: the sync runs on a thread of its own, as in the
// program, and the test stops the server once the sync is well under way.
TEST_F(SyncRadicaleTest, AServerStoppedWhileARequestIsOnItsWayLosesNothing) {
  const int added = 60;
  const auto total = static_cast<std::size_t>(PrepareWorkToSend(
      *a_, *b_, [this] { ExpectCompleted(SyncA()); }, [this] { ExpectCompleted(SyncB()); }, added));
  std::atomic<int> calls{0};
  SyncReport cut;
  const std::unique_ptr<QThread> worker(QThread::create([&] {
    CalDavClient client(CalDavAccount{url_, kUser, kPassword, {}});
    HookedCollection hooked(client, [&calls](int) { ++calls; });
    cut = a_->Sync(hooked, 10);
  }));
  worker->start();
  while (calls < added / 3 && !worker->isFinished()) QThread::msleep(1);
  server_->Stop();
  ASSERT_TRUE(worker->wait(QDeadlineTimer(120000)));
  EXPECT_FALSE(cut.Completed()) << "the sync ended before the server was stopped";
  ExpectLocalWorkKept(*a_, added);

  ASSERT_TRUE(server_->Start()) << server_->Error().toStdString();
  const SyncReport next = SyncA();
  ExpectCompleted(next);
  EXPECT_TRUE(next.conflictCopies.isEmpty()) << next.conflictCopies.join(u',').toStdString();
  ExpectCompleted(SyncB());
  EXPECT_EQ(a_->Texts().size(), total);
  ExpectSameReminders(*a_, *b_);
  EXPECT_EQ(ServerItems().size(), total);
}

// Putting back a copy of the file taken before five reminders were added and synced deletes
// nothing on the server: the sync merges, says so, and the copy gets the five back.
TEST_F(SyncRadicaleTest, ARestoredBackupMergesAndDeletesNothing) {
  for (int i = 0; i < 3; ++i) {
    a_->Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00",
                     [i](ReminderRecord &r) { r.txnr = QStringLiteral("old %1").arg(i); }));
  }
  ExpectCompleted(SyncA());
  const QString backup = anchors_ + QStringLiteral("/tx.dat.backup");
  ASSERT_TRUE(QFile::copy(a_->path(), backup));
  for (int i = 0; i < 5; ++i) {
    a_->Add(Reminder(ReminderMode::Weekly, "2025-03-03 08:00:00",
                     [i](ReminderRecord &r) { r.txnr = QStringLiteral("new %1").arg(i); }));
  }
  ExpectCompleted(SyncA());
  ExpectCompleted(SyncB());
  const std::map<QString, QByteArray> before = ServerItems();
  ASSERT_EQ(before.size(), 8u);
  ASSERT_TRUE(QFile::remove(a_->path()));
  ASSERT_TRUE(QFile::copy(backup, a_->path()));

  const SyncReport merged = SyncA();
  ExpectCompleted(merged);
  EXPECT_TRUE(merged.merged);
  EXPECT_EQ(merged.deletedHere + merged.deletedThere, 0);
  EXPECT_EQ(merged.received, 5);
  EXPECT_EQ(ServerItems(), before);  // nothing deleted, nothing rewritten
  EXPECT_EQ(a_->Texts().size(), 8);
  EXPECT_FALSE(SyncA().merged);
  EXPECT_EQ(SyncB().deletedHere, 0);
  ExpectSameReminders(*a_, *b_);
}

// A refused password says so in words, and nothing is written on either side.
TEST_F(SyncRadicaleTest, AWrongPasswordSaysSoAndStoresNothing) {
  a_->Add(Reminder(ReminderMode::Daily, "2025-03-02 08:00:00"));
  a_->Add(Reminder(ReminderMode::Once, "2025-03-04 10:00:00"));
  const std::unique_ptr<CalDavClient> wrong = Client(QStringLiteral("not-the-password"));
  const SyncReport refused = a_->Sync(*wrong);
  EXPECT_FALSE(refused.Completed());
  EXPECT_TRUE(refused.error.contains(QStringLiteral("不接受这个用户名或密码")))
      << refused.error.toStdString();
  EXPECT_EQ(refused.sent, 0);
  EXPECT_EQ(SyncStateRows(a_->path()), 0);
  EXPECT_FALSE(QFile::exists(a_->options().anchorPath));
  EXPECT_TRUE(ServerItems().empty());
  // The right one then syncs as a first sync does.
  const SyncReport accepted = SyncA();
  ExpectCompleted(accepted);
  EXPECT_EQ(accepted.sent, 2);
  EXPECT_FALSE(accepted.merged);
}

}  // namespace
}  // namespace quellora
