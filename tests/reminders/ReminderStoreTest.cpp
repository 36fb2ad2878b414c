/*
 * Tests ReminderStore against a real reminder table file. For each test the fixture writes a fresh
 * template, opens and loads the store on it, and opens a second raw connection to the same file.
 * Through that connection tests change or count rows behind the store's back and then check what
 * the store reports. Time comes only from a ManualClock, set to 2026-03-02 10:00:00 unless a test
 * moves it, so due checks and icons are deterministic. Many tests compare an in-memory view (list,
 * due set, icons) with what the table holds afterwards, because several operations change one side
 * only.
 */
#include "TestDates.h"
#include "common/Clock.h"
#include "common/Gbk.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "db/TableLayouts.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderChanges.h"
#include "reminders/ReminderStore.h"

#include "TestCalendars.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <random>

namespace quellora {
namespace {

using test::At;

// Start and end are the same moment, which the tests treat as no date range. The title comes from
// ReminderTitleOf, so it follows the store's own cut. The id stays at its default, so Save adds a
// new row instead of changing one.
ReminderRecord Reminder(ReminderMode mode, const char *moment,
                        const QString &content = QStringLiteral("x")) {
  ReminderRecord r;
  r.txfs = mode;
  r.ksdate = At(moment);
  r.jsdate = r.ksdate;
  r.txnr = content;
  r.txbt = ReminderTitleOf(content);
  r.txlx = QStringLiteral("普通提醒");
  return r;
}

// Each test sees two views of one file: store_ with its loaded list, and raw_/rs_ for direct SQL
// on the txsj table.
class ReminderStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is written from the reminders template before anything opens it, so each test
    // starts with an empty txsj table.
    path_ = test::FreshFolder(QStringLiteral("store")) + QStringLiteral("/tx.dat");
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, path_, QString(), &error))
        << error.toStdString();
    ASSERT_TRUE(store_.Open(QString(), path_));
    ASSERT_TRUE(store_.Load());
    // Opening a second connection lets tests delete or alter rows without the store knowing, which
    // is how rows that went away or were set aside are made.
    ASSERT_TRUE(raw_.OpenAccessFile(path_));
    rs_.Attach(raw_);
  }

  // Takes the record by value, so Save writes the new id into the copy, which is returned. The
  // caller's record keeps its old id and can be added again as a new reminder.
  int Add(ReminderRecord r) {
    EXPECT_TRUE(store_.Save(r));
    return r.id;
  }
  // Reads column 0 of the first row only, so callers pass count(*) or a single-row select.
  int TableInt(const QString &sql) {
    rs_.OpenSql(sql);
    const int value = rs_.GetInt(0);
    rs_.Close();
    return value;
  }

  QString path_;
  // Every "now" the store uses comes from this clock; tests move it with Set or AdvanceMinutes.
  ManualClock clock_{At("2026-03-02 10:00:00")};
  LunarCalendar calendar_;
  // Members are built in declaration order, so clock_ and calendar_ already exist when store_
  // takes them.
  ReminderStore store_{clock_, CalendarsOf(calendar_)};
  DbConnection raw_;
  // Declared after raw_, so it is destroyed before the connection it was attached to in SetUp.
  DbRecordset rs_;
};

TEST_F(ReminderStoreTest, SavedRemindersGetTheInsertedIdAndListOnlySixtyBytes) {
  // "a" and 35 two-byte characters: 71 bytes; a cut at 60 would split the 30th character.
  const QString content = QStringLiteral("a") + QString(35, QChar(0x4E2D));
  // Worked numbers: the first character takes 1 byte and each of the others 2, so 1 + 35 × 2 = 71
  // bytes.
  const int first = Add(Reminder(ReminderMode::Once, "2026-03-02 11:00:00", content));
  raw_.Execute(QStringLiteral("delete from txsj where id=?"), {first});  // ids are never reused
  const int second = Add(Reminder(ReminderMode::Daily, "2026-03-02 12:00:00", content));
  // The deleted first id is skipped: the next insert gets first + 1, not first.
  EXPECT_EQ(second, first + 1);
  // The store still counts the reminder whose row was deleted, although Records below returns only
  // one.
  ASSERT_EQ(store_.Count(), 2u);
  // A reminder whose row went from under the store is not read back whole.
  const std::vector<ReminderRecord> listed = store_.Records();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, second);
  // The cut keeps 30 characters: 1 + 29 × 2 = 59 bytes. The 30th two-byte character would make it
  // 61, over 60.
  EXPECT_EQ(listed[0].txnr, content.left(30));
  EXPECT_EQ(GbkByteCount(listed[0].txnr), 59);
  // The list holds no kind and no title, after a save as after a load; the table keeps both.
  EXPECT_TRUE(listed[0].txbt.isEmpty() && listed[0].txlx.isEmpty());
  EXPECT_EQ(store_.ContentOf(second), content);
  // An id with no reminder gives an empty string, not a failure.
  EXPECT_EQ(store_.ContentOf(9999), QString());

  // Reloading from the table gives the same cut list as right after the save.
  ASSERT_TRUE(store_.Load());
  ASSERT_EQ(store_.Records().size(), 1u);
  EXPECT_EQ(store_.Records()[0].txnr, content.left(30));
  EXPECT_TRUE(store_.Records()[0].txbt.isEmpty() && store_.Records()[0].txlx.isEmpty());
  const ReminderRecord full = store_.LoadById(second);
  EXPECT_EQ(full.txnr, content);
  // The stored title uses the same 30-character cut that ReminderTitleOf made in Reminder().
  EXPECT_EQ(full.txbt, content.left(30));
  EXPECT_EQ(full.txlx, QStringLiteral("普通提醒"));
  EXPECT_EQ(full.cftx, 0);
  // An unknown id gives a record whose id is 0.
  EXPECT_EQ(store_.LoadById(9999).id, 0);
}

// The checked changes quellora-cli and the bus service make: a refused record of several is named
// and stores nothing; a reminder set aside (in the table, not in the list) can still be deleted.
TEST_F(ReminderStoreTest, CheckedChangesNameTheRefusedRecordAndReachSetAsideReminders) {
  ReminderRecord looped = Reminder(ReminderMode::Loop, "2026-03-02 11:00:00", QStringLiteral("x"));
  looped.cfsj = 0;  // a loop needs an interval
  std::vector<ReminderRecord> records = {
      Reminder(ReminderMode::Once, "2026-03-02 11:00:00", QStringLiteral("a")), looped};
  // The first record is valid, but nothing is written because the second is refused: the count
  // below stays 0.
  const ReminderChangeResult refused = AddCheckedReminders(store_, calendar_, records);
  EXPECT_EQ(refused.failure, ReminderChangeFailure::Invalid);
  // Records are named by 1-based position in the vector, so the loop is "record 2".
  EXPECT_TRUE(refused.message.startsWith(QStringLiteral("record 2: ")))
      << refused.message.toStdString();
  EXPECT_EQ(TableInt(QStringLiteral("select count(*) from txsj")), 0);

  records.pop_back();
  // AddCheckedReminders writes the new ids back into the vector, which the next line reads.
  ASSERT_TRUE(AddCheckedReminders(store_, calendar_, records).Ok());
  const int id = records[0].id;
  raw_.Execute(QStringLiteral("update txsj set bytx=2 where id=?"), {id});
  ASSERT_TRUE(store_.Load());
  // After the reload the set-aside reminder is not in the list, yet deleting it by id still
  // succeeds.
  ASSERT_EQ(store_.IndexOf(id), -1);
  EXPECT_TRUE(DeleteReminderById(store_, id).Ok());
  EXPECT_EQ(TableInt(QStringLiteral("select count(*) from txsj")), 0);
  // A second delete of the same id reports NotFound, with the id in the message.
  const ReminderChangeResult missing = DeleteReminderById(store_, id);
  EXPECT_EQ(missing.failure, ReminderChangeFailure::NotFound);
  EXPECT_EQ(missing.message, QStringLiteral("no reminder with id %1").arg(id));
}

// Hangul is not in GBK: GB18030 takes 4 bytes for each of these single UTF-16 units.
TEST_F(ReminderStoreTest, ContentOutsideGbkIsCutToSixtyBytesToo) {
  // Worked numbers: 30 units × 4 bytes = 120 bytes, and 15 × 4 = 60 fits exactly, so the cut keeps
  // 15 characters.
  const QString content(30, QChar(0xAC00));
  ASSERT_EQ(GbkByteCount(content), 120);
  EXPECT_EQ(ReminderTitleOf(content), content.left(15));
  const int id = Add(Reminder(ReminderMode::Once, "2026-03-02 11:00:00", content));
  // The cut applies both right after a save and after a reload, while ContentOf still returns all
  // 30 characters.
  EXPECT_EQ(store_.Records().back().txnr, content.left(15));
  ASSERT_TRUE(store_.Load());
  EXPECT_EQ(store_.Records().back().txnr, content.left(15));
  EXPECT_EQ(store_.ContentOf(id), content);
}

// Builds an old-style table with every layout column except the last three, then checks that Load
// adds them and resets loop and set-aside state.
TEST_F(ReminderStoreTest, LoadUpgradesAnOldTableAndRestartsLoopsAndSetAsideRows) {
  const QString oldPath = test::FreshFolder(QStringLiteral("old")) + QStringLiteral("/tx.dat");
  auto old = std::make_unique<DbConnection>();
  ASSERT_TRUE(old->Open(oldPath));
  QStringList columns;
  const auto &layout = ReminderTableLayout().columns;
  // Writing i + 3 < size instead of i < size - 3 avoids unsigned wrap-around if the layout had
  // fewer than three columns.
  for (std::size_t i = 0; i + 3 < layout.size(); ++i) {
    columns << QStringLiteral("%1 %2").arg(QLatin1String(layout[i].name),
                                           QLatin1String(layout[i].type));
  }
  ASSERT_TRUE(old->Execute(QStringLiteral("create table txsj (%1)").arg(columns.join(u','))));
  // Starts with bytx=1 and without the three newer columns, so the values read back after Load
  // come from Load itself.
  ASSERT_TRUE(old->Execute(
      QStringLiteral(
          "insert into txsj (ksdate,jsdate,txfs,cfdw,cfsj,bytx,txnr) values (?,?,5,1,5,1,'a')"),
      {QVariant::fromValue(At("2026-03-01 09:00:00")),
       QVariant::fromValue(At("2026-03-01 09:00:00"))}));
  // Closes the first connection before the store opens the same file.
  old.reset();
  // The store's Open returns 1 for this older file.
  ASSERT_EQ(store_.Open(QString(), oldPath), 1);

  ASSERT_TRUE(store_.Load());
  DbConnection check;
  ASSERT_TRUE(check.OpenAccessFile(oldPath));
  // rs_ is reattached to a fresh connection so the check sees what Load wrote.
  rs_.Attach(check);
  rs_.OpenSql(QStringLiteral("select * from txsj"));
  // 39 columns: the layout is complete again after the upgrade.
  EXPECT_EQ(rs_.FieldCount(), 39);
  // bytx went from 1 to 0, so the set-aside row is back. The loop restarts with cftx 1 and its
  // base txdate at ksdate.
  EXPECT_EQ(rs_.GetInt("bytx"), 0);
  EXPECT_EQ(rs_.GetInt("jjgz"), 0);
  EXPECT_EQ(rs_.GetInt("cftx"), 1);
  EXPECT_EQ(rs_.GetDateTime("txdate").Value(), At("2026-03-01 09:00:00").Value());
  rs_.Close();
  ASSERT_EQ(store_.Records().size(), 1u);
  EXPECT_EQ(store_.Records()[0].cftx, 1);
  EXPECT_EQ(store_.Records()[0].txdate.Value(), store_.Records()[0].ksdate.Value());

  // The existing comment's claim is checked by the column count alone; row values are not read
  // again.
  ASSERT_TRUE(store_.Load());  // a second load finds the columns and alters nothing
  rs_.OpenSql(QStringLiteral("select * from txsj"));
  EXPECT_EQ(rs_.FieldCount(), 39);
  rs_.Close();
}

// The deleted row was in the list before the load, so the test shows that Load replaces the list
// instead of keeping old entries.
TEST_F(ReminderStoreTest, LoadOfAnEmptyTableEmptiesTheListAndWritesNothing) {
  Add(Reminder(ReminderMode::Once, "2026-03-02 11:00:00"));
  raw_.Execute(QStringLiteral("delete from txsj"));
  ASSERT_TRUE(store_.Load());
  EXPECT_TRUE(store_.Records().empty());
  EXPECT_EQ(TableInt(QStringLiteral("select count(*) from txsj")), 0);
}

TEST_F(ReminderStoreTest, AMissingFileIsAFailureNotAnEmptyList) {
  ReminderStore other(clock_, CalendarsOf(calendar_));
  // A missing file makes Open fail, and a Load after a failed Open also fails instead of giving an
  // empty list.
  EXPECT_FALSE(other.Open(QString(), path_ + QStringLiteral(".missing")));
  EXPECT_FALSE(other.Load());
}

// Two loops differ only in their unit. FreshMinutes moves the base to the saving moment (10:00:00
// on the clock); Minutes keeps 08:00:00.
TEST_F(ReminderStoreTest, SavingAFreshMinuteLoopMovesItsBaseToTheSavingMoment) {
  ReminderRecord fresh = Reminder(ReminderMode::Loop, "2026-03-02 08:00:00");
  fresh.cfdw = LoopUnit::FreshMinutes;
  fresh.cfsj = 30;
  ReminderRecord plain = fresh;
  plain.cfdw = LoopUnit::Minutes;
  Add(fresh);
  Add(plain);
  // Records keep their order of adding: index 0 is fresh, index 1 is plain.
  EXPECT_EQ(store_.Records()[0].txdate.Value(), clock_.Now().Value());
  EXPECT_EQ(store_.Records()[0].cftx, 1);
  EXPECT_EQ(store_.Records()[1].txdate.Value(), At("2026-03-02 08:00:00").Value());
  // The table keeps the moment itself; the next load restarts from it.
  EXPECT_EQ(TableInt(QStringLiteral("select count(*) from txsj where txdate=ksdate and cftx=1")),
            2);
}

// With interval 60 and base 10:00:00, the first loop is due at 11:00:00, the same second the
// second loop is saved.
TEST_F(ReminderStoreTest, SavingAFreshLoopDoesNotSilenceAnotherLoopDueInThatSecond) {
  ReminderRecord other = Reminder(ReminderMode::Loop, "2026-03-02 09:00:00");
  other.cfdw = LoopUnit::FreshMinutes;
  other.cfsj = 60;
  const int otherId = Add(other);  // its base moves to 10:00:00, the saving moment
  // At the saving moment itself the moved loop is not due yet.
  EXPECT_TRUE(store_.DueNow().empty());
  clock_.AdvanceMinutes(60);
  ReminderRecord saved = other;
  // Clearing the id makes Save add a second reminder instead of changing the first.
  saved.id = 0;
  Add(saved);  // base 11:00:00: not due in the second it was saved, while the other one is
  const auto due = store_.DueNow();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].id, otherId);
}

// Only the timing of each reminder is kept in memory: what falls due comes back whole from the
// table, with the state the check moved on, whether few fall due at once or many.
TEST_F(ReminderStoreTest, DueRemindersComeBackWithTheirTextsAndTheirStateInMemory) {
  // Runs once with few and once with many reminders due at the same moment.
  for (const int count : {3, 70}) {
    // Clears list and table between rounds, so the ids and counts of the previous round do not
    // leak in.
    ASSERT_TRUE(store_.Delete(0, DeleteScope::All));
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
      ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 11:00:00",
                                  QStringLiteral("第%1条").arg(i) + QString(40, u'长'));
      r.txyy = QStringLiteral("/sounds/%1.wav").arg(i);
      // An interval of 5 minutes is what moves each due reminder's txdate to 11:05:00 and cftx to
      // 1 below.
      r.cfsj = 5;
      ids.push_back(Add(r));
    }
    ReminderRecord absent = Reminder(ReminderMode::Once, "2026-03-02 11:00:00");
    // This row is added and then deleted through raw_, so the store keeps its timing but the table
    // has no text for it.
    const int gone = Add(absent);
    raw_.Execute(QStringLiteral("delete from txsj where id=?"), {gone});
    const std::vector<ReminderRecord> due = store_.DueAt(At("2026-03-02 11:00:00"));
    // The count includes the reminder whose row is gone, which comes last in the result.
    ASSERT_EQ(due.size(), static_cast<std::size_t>(count) + 1) << count;
    for (int i = 0; i < count; ++i) {
      const ReminderRecord &r = due[static_cast<std::size_t>(i)];
      EXPECT_EQ(r.id, ids[static_cast<std::size_t>(i)]) << count;
      // The text comes back at title length: "第i条" plus 40 two-byte characters is over 60 bytes,
      // so it is cut like ReminderTitleOf.
      EXPECT_EQ(r.txnr, ReminderTitleOf(QStringLiteral("第%1条").arg(i) + QString(40, u'长')));
      EXPECT_EQ(r.txyy, QStringLiteral("/sounds/%1.wav").arg(i)) << count;
      // Moved on by the check, in memory only.
      EXPECT_EQ(r.cftx, 1) << count;
      EXPECT_EQ(r.txdate.Value(), At("2026-03-02 11:05:00").Value()) << count;
    }
    // A reminder whose row went from under the store still comes, with its time.
    EXPECT_EQ(due.back().id, gone);
    EXPECT_EQ(due.back().ksdate.Value(), At("2026-03-02 11:00:00").Value());
    // With no row to read, the reminder comes back with its time and an empty text.
    EXPECT_TRUE(due.back().txnr.isEmpty());
  }
}

TEST_F(ReminderStoreTest, DeleteOneOrAll) {
  const int a = Add(Reminder(ReminderMode::Once, "2026-03-02 11:00:00"));
  const int b = Add(Reminder(ReminderMode::Once, "2026-03-02 12:00:00"));
  Add(Reminder(ReminderMode::Once, "2026-03-02 13:00:00"));
  EXPECT_TRUE(store_.Delete(a));
  // After a, the first of three, is deleted, b moves to index 0: indexes are list positions, not
  // ids.
  EXPECT_EQ(store_.IndexOf(a), -1);
  EXPECT_EQ(store_.IndexOf(b), 0);
  EXPECT_EQ(store_.Records().size(), 2u);
  // Scope All clears every reminder from the list and from the table.
  EXPECT_TRUE(store_.Delete(0, DeleteScope::All));
  EXPECT_TRUE(store_.Records().empty());
  EXPECT_EQ(TableInt(QStringLiteral("select count(*) from txsj")), 0);
}

TEST_F(ReminderStoreTest, ChangingAReminderWhoseRowIsGoneWritesNothing) {
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 11:00:00");
  const int id = Add(r);
  raw_.Execute(QStringLiteral("delete from txsj"));
  // Keeps the id of the deleted row, so Save tries to change a row that no longer exists.
  r.id = id;
  r.txnr = QStringLiteral("changed");
  // Save reports failure, the list keeps the old record, and no row is inserted in its place.
  EXPECT_FALSE(store_.Save(r));
  EXPECT_EQ(store_.Count(), 1u);  // the list is left as it was
  EXPECT_EQ(TableInt(QStringLiteral("select count(*) from txsj")), 0);
}

// A value the table cannot hold must not be reported as saved while the table keeps the old
// value and the list the new one.
TEST_F(ReminderStoreTest, AValueTheTableRefusesFailsTheWholeSave) {
  ReminderRecord r = Reminder(ReminderMode::Daily, "2026-03-02 11:00:00");
  r.txyy = QStringLiteral("/old.wav");
  r.txgl = QStringLiteral("1-7");
  const int id = Add(r);
  // Each case breaks one column's size limit; both are tried as a change of the existing row and
  // as a new row.
  const struct {
    const char *name;
    void (*change)(ReminderRecord &);
  } cases[] = {
      {"a 300-character sound path", [](ReminderRecord &x) { x.txyy = QString(300, u'a'); }},
      {"a 21-character weekday filter",
       [](ReminderRecord &x) { x.txgl = QStringLiteral("1-2-3-4-5-6-7-1-2-3-4"); }},
  };
  for (const auto &c : cases) {
    for (const int target : {id, 0}) {  // a change and an addition
      // Copied from the list each time, so a change kept in memory by an earlier failed attempt
      // would show up here.
      ReminderRecord changed = store_.Records()[0];
      changed.id = target;
      changed.txnr = QStringLiteral("changed");
      c.change(changed);
      EXPECT_FALSE(store_.Save(changed)) << c.name;
      // A failed save leaves a reason in LastErrorText.
      EXPECT_FALSE(store_.LastErrorText().isEmpty()) << c.name;
      ASSERT_EQ(store_.Records().size(), 1u) << c.name;
      EXPECT_EQ(store_.Records()[0].txnr, QStringLiteral("x")) << c.name;
      const ReminderRecord stored = store_.LoadById(id);
      EXPECT_EQ(stored.txnr, QStringLiteral("x")) << c.name;
      EXPECT_EQ(stored.txyy, QStringLiteral("/old.wav")) << c.name;
      EXPECT_EQ(stored.txgl, QStringLiteral("1-7")) << c.name;
      // Still one row: the refused addition inserted nothing, and the refused change left the old
      // values.
      EXPECT_EQ(TableInt(QStringLiteral("select count(*) from txsj")), 1) << c.name;
    }
  }
}

// Numbers beyond the int range read the same through every read: the nearest end of the range.
TEST_F(ReminderStoreTest, StoredNumbersBeyondTheIntRangeAreClampedByEveryRead) {
  ReminderRecord r = Reminder(ReminderMode::Loop, "2026-03-02 11:00:00");
  r.cfdw = LoopUnit::Minutes;
  r.cfsj = 5;
  const int id = Add(r);
  // Worked numbers: 4294967301 is 2^32 + 5, so cutting to 32 bits would read 5 (and -5 for the
  // negative). Clamping gives INT_MAX and INT_MIN, and 1.0e30 also gives INT_MAX.
  raw_.Execute(QStringLiteral("update txsj set cfsj=?, xhcs=?, tqsj=? where id=?"),
               {Q_INT64_C(4294967301), Q_INT64_C(-4294967301), 1.0e30, id});
  ASSERT_TRUE(store_.Load());
  const ReminderRecord loaded = store_.Records()[0];
  const ReminderRecord byId = store_.LoadById(id);
  // Load and LoadById read rows separately, so both are checked.
  for (const ReminderRecord &read : {loaded, byId}) {
    EXPECT_EQ(read.cfsj, std::numeric_limits<int>::max());
    EXPECT_EQ(read.xhcs, std::numeric_limits<int>::min());
    EXPECT_EQ(read.tqsj, std::numeric_limits<int>::max());
  }
}

// Four reminders of different kinds; the list order below is protected first, then by the next
// moment shown.
TEST_F(ReminderStoreTest, ListRowsShowTheNextMomentSortedWithProtectedRowsHidden) {
  const int later =
      Add(Reminder(ReminderMode::Once, "2026-03-03 08:00:00", QStringLiteral("later")));
  ReminderRecord loop = Reminder(ReminderMode::Loop, "2026-03-02 11:00:00", QStringLiteral("loop"));
  loop.cfdw = LoopUnit::Minutes;
  loop.cfsj = 15;
  const int loopId = Add(loop);
  ReminderRecord secret =
      Reminder(ReminderMode::Daily, "2026-03-02 12:00:00", QStringLiteral("secret"));
  // txjm=1 protects the reminder: its date and text show as stars, and it sorts first.
  secret.txjm = 1;
  const int secretId = Add(secret);
  // A once reminder a day before now counts as expired, icon 1, and sorts before the loop at 11:00
  // and the reminder on 03-03.
  ReminderRecord shutdown = Reminder(ReminderMode::Once, "2026-03-01 08:00:00");
  shutdown.txrw = ReminderTask::Shutdown;
  const int shutdownId = Add(shutdown);

  ReminderRows rows;
  store_.FillList(rows);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].id, secretId);
  EXPECT_EQ(rows[0].DateText(), QStringLiteral("****-**-**"));
  EXPECT_EQ(rows[0].Text(), QStringLiteral("********"));
  EXPECT_EQ(rows[1].id, shutdownId);
  EXPECT_EQ(rows[1].Text(), QStringLiteral("(一次)关机"));
  EXPECT_EQ(static_cast<int>(rows[1].icon), 1);  // expired
  EXPECT_EQ(rows[2].id, loopId);
  // The loop text carries its mode and interval in front of the content.
  EXPECT_EQ(rows[2].Text(), QStringLiteral("(循环)[15分]loop"));
  EXPECT_EQ(static_cast<int>(rows[2].icon), 2);
  EXPECT_EQ(rows[3].id, later);
  EXPECT_EQ(rows[3].DateText(), QStringLiteral("2026-03-03"));
  EXPECT_EQ(rows[3].TimeText(), QStringLiteral("08:00:00"));
  EXPECT_EQ(ReminderStore::RowOf(rows, loopId), 2);
  // An id not in the rows gives -2.
  EXPECT_EQ(ReminderStore::RowOf(rows, 9999), -2);

  ReminderRecord lunar =
      Reminder(ReminderMode::Yearly, "2026-09-25 20:00:00", QStringLiteral("中秋"));
  lunar.nltx = 1;
  lunar.nlsj = QStringLiteral("2026-8-15-0");
  Add(lunar);
  // With row -1 and id 0, the call appended a row for the lunar reminder just added, as index 4
  // shows.
  store_.WriteRow(rows, true, -1, 0);
  ASSERT_EQ(rows.size(), 5u);
  // A lunar reminder shows its date from nlsj (year-month-day without the last field), not from
  // ksdate.
  EXPECT_EQ(rows[4].DateText(), QStringLiteral("2026-8-15"));
  EXPECT_EQ(rows[4].Text(), QStringLiteral("(每年)中秋"));
  EXPECT_EQ(static_cast<int>(rows[4].icon), 4);

  // Pausing changes both the row icon (4 to 7) and txzt in the table; resuming brings icon 4 back.
  EXPECT_TRUE(store_.SetPaused(rows, rows[4].id, 4, PauseAction::Pause));
  EXPECT_EQ(static_cast<int>(rows[4].icon), 7);
  EXPECT_EQ(
      TableInt(QStringLiteral("select txzt from txsj where id=") + QString::number(rows[4].id)), 1);
  EXPECT_TRUE(store_.SetPaused(rows, rows[4].id, 4, PauseAction::Resume));
  EXPECT_EQ(static_cast<int>(rows[4].icon), 4);

  // The row is set aside through raw_ and given 60 characters, then rewritten in place at row 3 by
  // id.
  raw_.Execute(QStringLiteral("update txsj set bytx=2, txnr=? where id=?"),
               {QString(60, QLatin1Char('z')), later});
  store_.WriteRow(rows, true, 3, later);
  EXPECT_EQ(static_cast<int>(rows[3].icon), 8);
  // A set-aside row shows icon 8, and its text is cut to 50 characters after the mode prefix.
  EXPECT_EQ(rows[3].Text(), QStringLiteral("(一次)") + QString(50, QLatin1Char('z')));

  // A set-aside "分~" loop shows the base moment of its table row.
  raw_.Execute(QStringLiteral("update txsj set bytx=2, cfdw=8, txdate=? where id=?"),
               {QVariant::fromValue(At("2026-03-05 07:06:05")), loopId});
  store_.WriteRow(rows, true, 2, loopId);
  EXPECT_EQ(rows[2].DateText(), QStringLiteral("2026-03-05"));
  EXPECT_EQ(rows[2].TimeText(), QStringLiteral("07:06:05"));
}

// Resuming a "分~" loop starts it again from now, which its time cell shows; a protected one
// still shows nothing but stars.
TEST_F(ReminderStoreTest, ResumingAFreshMinuteLoopShowsItsNewTimeUnlessProtected) {
  // The same steps run unprotected and protected; the clock moves between adding, pausing and
  // resuming.
  for (const int protect : {0, 1}) {
    ReminderRecord loop = Reminder(ReminderMode::Loop, "2026-03-01 08:00:00");
    loop.cfsj = 5;
    loop.cfdw = LoopUnit::FreshMinutes;
    loop.txjm = protect;
    const int id = Add(loop);
    clock_.Set(At("2026-03-02 11:12:13"));
    ReminderRows rows;
    store_.FillList(rows);
    const int row = ReminderStore::RowOf(rows, id);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(store_.SetPaused(rows, id, row, PauseAction::Pause));
    clock_.Set(At("2026-03-02 12:34:56"));
    // Resuming at 12:34:56 restarts the loop from that moment, and the row's cells show it unless
    // txjm hides them.
    ASSERT_TRUE(store_.SetPaused(rows, id, row, PauseAction::Resume));
    EXPECT_EQ(rows[static_cast<std::size_t>(row)].TimeText(),
              protect ? QStringLiteral("**:**:**") : QStringLiteral("12:34:56"));
    EXPECT_EQ(rows[static_cast<std::size_t>(row)].DateText(),
              protect ? QStringLiteral("****-**-**") : QStringLiteral("2026-03-02"));
  }
}

// Each case sets mode, range, interval, repeat and pause state, and the icon Load should give.
// Worked example: "once passed" gives 1, but with interval 5, cftx 1 and txdate 10:05 still ahead
// of now (10:00) it gives 2.
TEST_F(ReminderStoreTest, StatusIconFollowsStateRangeAndRepeat) {
  struct Case {
    const char *name;
    ReminderMode mode;
    const char *moment;
    const char *end;  // empty: no date range
    int cfsj, cftx, txzt, nltx;
    const char *txdate;
    int icon;
  };
  const Case cases[] = {
      {"once ahead", ReminderMode::Once, "2026-03-02 11:00:00", "", 0, 0, 0, 0, "", 0},
      {"once ahead with interval", ReminderMode::Once, "2026-03-02 11:00:00", "", 5, 0, 0, 0, "",
       2},
      {"once passed", ReminderMode::Once, "2026-03-02 09:00:00", "", 0, 0, 0, 0, "", 1},
      {"once passed lunar", ReminderMode::Once, "2026-03-02 09:00:00", "", 0, 0, 0, 1, "", 5},
      {"once repeat pending", ReminderMode::Once, "2026-03-02 09:00:00", "", 5, 1, 0, 0,
       "2026-03-02 10:05:00", 2},
      {"paused", ReminderMode::Daily, "2026-03-02 09:00:00", "", 0, 0, 1, 0, "", 3},
      {"paused lunar", ReminderMode::Daily, "2026-03-02 09:00:00", "", 0, 0, 1, 1, "", 7},
      {"daily", ReminderMode::Daily, "2026-03-02 09:00:00", "", 0, 0, 0, 0, "", 0},
      {"range running", ReminderMode::Daily, "2026-03-01 09:00:00", "2026-03-05 09:00:00", 0, 0, 0,
       0, "", 0},
      {"range over", ReminderMode::Daily, "2026-02-01 09:00:00", "2026-02-05 09:00:00", 0, 0, 0, 0,
       "", 1},
      {"range over, repeat ahead", ReminderMode::Daily, "2026-02-01 09:00:00",
       "2026-02-05 09:00:00", 5, 1, 0, 0, "2026-03-02 10:05:00", 2},
      {"repeat passed without interval", ReminderMode::Daily, "2026-03-02 09:00:00", "", 0, 1, 0, 0,
       "2026-03-02 09:30:00", 0},
  };
  for (const Case &c : cases) {
    ReminderRecord r = Reminder(c.mode, c.moment);
    // An empty end string keeps jsdate equal to ksdate, meaning no range.
    if (*c.end) r.jsdate = At(c.end);
    r.cfsj = c.cfsj;
    r.txzt = c.txzt;
    r.nltx = c.nltx;
    // Every case gets a lunar date, so the lunar cases have one to show.
    r.nlsj = QStringLiteral("2026-1-1-0");
    const int id = Add(r);
    // Save sets cftx and txdate by its own rules, so they are overwritten in the table and read
    // back by the Load below.
    raw_.Execute(QStringLiteral("update txsj set cftx=?, txdate=? where id=?"),
                 {c.cftx, QVariant::fromValue(*c.txdate ? At(c.txdate) : r.ksdate), id});
  }
  ASSERT_TRUE(store_.Load());
  // The table was empty before, so case i is record i.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(static_cast<int>(store_.StatusIcon(static_cast<int>(i))), cases[i].icon)
        << cases[i].name;
  }
  // Asking for icons changes nothing; ending the finished repeat is a step of its own.
  const int last = static_cast<int>(std::size(cases)) - 1;
  EXPECT_EQ(store_.Records()[static_cast<std::size_t>(last)].cftx, 1);
  // Only the last case, a repeat whose txdate has passed with no interval, is ended. Each other
  // call returns false.
  for (int i = 0; i < last; ++i) EXPECT_FALSE(store_.EndFinishedRepeat(i)) << cases[i].name;
  EXPECT_TRUE(store_.EndFinishedRepeat(last));
  EXPECT_EQ(store_.Records()[static_cast<std::size_t>(last)].cftx, 0);
  EXPECT_EQ(static_cast<int>(store_.StatusIcon(last)), 0);
  // An index past the list gives icon 0.
  EXPECT_EQ(static_cast<int>(store_.StatusIcon(99)), 0);
}

TEST_F(ReminderStoreTest, CancelRepeatSnoozeAndExpiry) {
  ReminderRecord loop = Reminder(ReminderMode::Loop, "2026-03-02 09:00:00");
  loop.cfdw = LoopUnit::Minutes;
  loop.cfsj = 1;
  const int loopId = Add(loop);
  const int onceId = Add(Reminder(ReminderMode::Once, "2026-03-02 09:00:00"));

  // CancelRepeat returns 0 and pauses the loop in memory only: txzt is 1 in the list and 0 in the
  // table.
  EXPECT_EQ(store_.CancelRepeat(loopId), 0);
  EXPECT_EQ(store_.Records()[0].txzt, 1);
  EXPECT_EQ(TableInt(QStringLiteral("select txzt from txsj where id=") + QString::number(loopId)),
            0);
  EXPECT_TRUE(store_.DueNow().empty());

  // Snoozing by 10 minutes writes cftx 1 to the table, so the once reminder falls due again at
  // 10:10.
  store_.Snooze(onceId, 10);
  EXPECT_EQ(TableInt(QStringLiteral("select cftx from txsj where id=") + QString::number(onceId)),
            1);
  // Marking it expired sets gqtx in both list and table, yet the snooze still brings it up after
  // 10 minutes.
  store_.MarkExpired(store_.IndexOf(onceId), onceId);
  EXPECT_EQ(store_.Records()[1].gqtx, 1);
  EXPECT_EQ(TableInt(QStringLiteral("select gqtx from txsj where id=") + QString::number(onceId)),
            1);
  clock_.AdvanceMinutes(10);
  auto due = store_.DueNow();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].id, onceId);

  // The reload reads txzt 0 from the table, so the cancel is lost and the loop runs again.
  ASSERT_TRUE(store_.Load());  // the cancelled loop runs again
  EXPECT_EQ(store_.Records()[0].txzt, 0);
  // With a 1-minute interval from 09:00, the loop is due at 11:00.
  clock_.Set(At("2026-03-02 11:00:00"));
  due = store_.DueNow();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].id, loopId);
  EXPECT_EQ(store_.IsProtected(loopId), 0);
}

// The look straight from the table must name the same reminders as loading them and asking the
// loaded list, also at the edges of days and date ranges.
TEST_F(ReminderStoreTest, ScanningADayAgreesWithTheLoadedList) {
  // A fixed seed makes the 400 random rows the same on every run.
  std::mt19937 random(7);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  raw_.BeginTransaction();
  for (int i = 0; i < 400; ++i) {
    const DateTime ks = At("2026-03-01 00:00:00")
                            .AddDays(pick(-20, 20))
                            .AddSeconds(pick(0, 3) == 0 ? pick(-2, 2) : pick(0, 86399));
    // One row in three gets a range from 3 days before the start to 10 days after, so some ranges
    // end before they begin.
    const DateTime js = pick(0, 2) == 0 ? ks.AddSeconds(pick(-86400 * 3, 86400 * 10)) : ks;
    const int mode = pick(0, 5);
    raw_.Execute(QStringLiteral("insert into txsj (ksdate,jsdate,txfs,cfsj,cfdw,txgl,nltx,nlsj,"
                                "txnr,bytx,txjm) values (?,?,?,?,?,?,?,?,?,?,?)"),
                 {QVariant::fromValue(ks), QVariant::fromValue(js), mode, pick(0, 5), pick(1, 8),
                  pick(0, 3) == 0 ? QStringLiteral("2-4") : QString(), pick(0, 4) == 0 ? 1 : 0,
                  QStringLiteral("2026-%1-%2-0").arg(pick(1, 12)).arg(pick(1, 30)),
                  QStringLiteral("r%1").arg(i), pick(0, 9) == 0 ? QVariant() : QVariant(pick(0, 1)),
                  pick(0, 9) == 0 ? 1 : 0});
  }
  raw_.CommitTransaction();
  // Loads without writing, so the restarts a normal Load writes do not change the rows ScanDate
  // then reads.
  ASSERT_TRUE(store_.LoadWithoutWriting());
  int found = 0;
  // 48 days, from 02-05 to 03-24, covering the spread of start moments and ranges.
  for (DateTime day = At("2026-02-05 00:00:00"); IsEarlier(day, At("2026-03-25 00:00:00"));
       day = day.AddDays(1)) {
    QStringList loaded, scanned;
    for (const ReminderRecord &r : store_.RemindersOnDate(day)) {
      loaded << QString::number(r.id) + RowContentText(r);
    }
    ASSERT_TRUE(store_.ScanDate(day, [&](const ReminderRecord &r) {
      scanned << QString::number(r.id) + RowContentText(r);
    }));
    EXPECT_EQ(scanned, loaded) << FormatDateTime(day, DateTimeFormat::Date).toStdString();
    found += static_cast<int>(loaded.size());
  }
  // More than 1000 matches in all, so the comparison is not passing on mostly empty days.
  EXPECT_GT(found, 1000);
}

// The list made straight from the table must be the list of a look-only load, row for row.
TEST_F(ReminderStoreTest, ListFromTheTableAgreesWithFillingFromALoad) {
  // Fixed seed, as in the scan test, so the rows are the same on every run.
  std::mt19937 random(11);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  raw_.BeginTransaction();
  for (int i = 0; i < 300; ++i) {
    // Moments repeat often, so that the order of equal keys shows.
    const DateTime ks = At("2026-03-01 08:00:00").AddDays(pick(-3, 3)).AddSeconds(pick(0, 2) * 60);
    const int mode = pick(0, 5);
    raw_.Execute(
        QStringLiteral("insert into txsj (ksdate,jsdate,txfs,cfsj,cfdw,nltx,nlsj,txnr,"
                       "bytx,txjm,txzt,txrw,txdate,cftx) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {QVariant::fromValue(ks), QVariant::fromValue(ks), mode, pick(1, 5), pick(1, 8),
         pick(0, 4) == 0 ? 1 : 0, QStringLiteral("2026-%1-%2-0").arg(pick(1, 12)).arg(pick(1, 30)),
         QStringLiteral("r%1 ").arg(i) + QString(pick(0, 40), QChar(0x4E2D)),
         pick(0, 9) == 0 ? QVariant() : QVariant(pick(0, 2)), pick(0, 9) == 0 ? 1 : 0,
         pick(0, 5) == 0 ? 1 : 0, pick(0, 6) == 0 ? 1 : 0,
         QVariant::fromValue(ks.AddMinutes(pick(-30, 30))), pick(0, 1)});
  }
  raw_.CommitTransaction();
  // The ListRows load gives the same look-only state that ListFromTable should match.
  ASSERT_TRUE(store_.LoadWithoutWriting(LoadFields::ListRows));
  ReminderRows filled, straight;
  store_.FillList(filled);
  ASSERT_TRUE(store_.ListFromTable(straight));
  // Ensures most of the 300 rows reach the list, so the comparison covers many rows.
  ASSERT_GT(filled.size(), 200u);
  ASSERT_EQ(straight.size(), filled.size());
  for (std::size_t i = 0; i < filled.size(); ++i) {
    const ReminderRow &a = filled[i], &b = straight[i];
    ASSERT_TRUE(a.id == b.id && a.icon == b.icon && a.DateText() == b.DateText() &&
                a.TimeText() == b.TimeText() && a.Text() == b.Text())
        << "row " << i << ": " << a.id << " against " << b.id;
  }
  // The order itself: protected rows first, then by the moment shown, equal moments in list
  // (id) order.
  const auto key = [](const ReminderRow &row) {
    // Protected rows show stars, so they get an empty key, which sorts before any real moment.
    return row.DateText().startsWith(u'*') ? QString() : row.DateText() + u' ' + row.TimeText();
  };
  for (std::size_t i = 1; i < straight.size(); ++i) {
    const ReminderRow &a = straight[i - 1], &b = straight[i];
    // Strictly increasing by key, and by id between equal keys, so any two rows have one fixed
    // order.
    ASSERT_TRUE(key(a) < key(b) || (key(a) == key(b) && a.id < b.id))
        << "rows " << a.id << " and " << b.id;
  }
}

TEST_F(ReminderStoreTest, LockDigestRoundTrips) {
  // The digest written is read back unchanged.
  EXPECT_TRUE(store_.WriteLockDigest(QStringLiteral("0123456789abcdef0123456789abcdef")));
  EXPECT_EQ(store_.ReadLockDigest(), QStringLiteral("0123456789abcdef0123456789abcdef"));
}

}  // namespace
}  // namespace quellora
