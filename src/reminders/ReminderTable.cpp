#include "reminders/ReminderTable.h"

#include "db/DatabaseFiles.h"
#include "db/LockDigest.h"
#include "reminders/ReminderColumns.h"
#include "reminders/Schedule.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <iterator>
#include <memory>
#include <utility>

namespace quellora {
namespace {

// One prepared statement on the store's connection, finalized when it goes.
struct Finalizer {
  void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

Statement Prepare(sqlite3 *db, const QString &sql, QString *error) {
  sqlite3_stmt *statement = nullptr;
  const QByteArray text = sql.toUtf8();
  if (db == nullptr) {
    *error = QStringLiteral("the reminder file is not open");
    return Statement();
  }
  if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &statement,
                         nullptr) != SQLITE_OK) {
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return Statement();
  }
  return Statement(statement);
}

QString StepError(sqlite3_stmt *statement) {
  return QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
}

}  // namespace

bool ReminderTable::Fail(const QString &message) {
  error_ = message;
  return false;
}

bool ReminderTable::Open(const QString &password, const QString &path) {
  error_.clear();
  connection_.Close();
  if (path.isEmpty()) return false;
  if (!connection_.OpenAccessFile(path, password)) return false;
  cursor_.Attach(connection_);
  return true;
}

bool ReminderTable::OpenForReading(const QString &path) {
  error_.clear();
  connection_.Close();
  // Open() would create a missing file; a look must find the file there.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  if (!connection_.Open(path)) return false;
  // A damaged file or one of another layout is refused here, at a cost that does not grow with
  // the rows; damage deeper in fails the query that reaches it.
  if (!CheckDataFile(connection_, DataSet::Reminders)) {
    error_ = connection_.LastErrorText();
    connection_.Close();
    return false;
  }
  // A look reads the table once from end to end: mapping the file spares copying every page.
  connection_.Execute(QStringLiteral("PRAGMA mmap_size=1073741824"));
  // Whatever a look goes on to do with the records (a replay of the tick marks expiries), the
  // file is never written.
  connection_.Execute(QStringLiteral("PRAGMA query_only=1"));
  cursor_.Attach(connection_);
  return true;
}

void ReminderTable::Close() {
  cursor_.Close();
  connection_.Close();
}

bool ReminderTable::PresentColumns(QStringList *present, bool upgrade) {
  if (!ReadColumns(present)) return false;
  if (!upgrade) return true;
  // Tables of older versions lack the later columns: the repeat state, then the working-day rule.
  static const std::pair<const char *, const char *> kLaterColumns[] = {
      {"txdate", "DATETIME"},
      {"cftx", "int"},
      {"gqtx", "int"},
      {"jjgz", "INTEGER DEFAULT 0"},
      {"cqqx", "INTEGER DEFAULT 0"},
      {"hxdn", "BOOLEAN DEFAULT 0"},
      {"tzfs", "INTEGER DEFAULT 0"}};
  bool added = false;
  for (const auto &[name, type] : kLaterColumns) {
    if (present->contains(QLatin1String(name))) continue;
    connection_.Execute(
        QStringLiteral("alter table txsj add %1 %2").arg(QLatin1String(name), QLatin1String(type)));
    added = true;
  }
  return added ? ReadColumns(present) : true;
}

bool ReminderTable::ReadColumns(QStringList *present) {
  // Preparing is enough to learn the columns; no row is read.
  QString error;
  const Statement statement =
      Prepare(connection_.Handle(), QStringLiteral("select * from txsj"), &error);
  if (!statement) return Fail(error);
  present->clear();
  const int count = sqlite3_column_count(statement.get());
  for (int c = 0; c < count; ++c) {
    *present << QString::fromUtf8(sqlite3_column_name(statement.get(), c)).toLower();
  }
  return true;
}

bool ReminderTable::HasReminderTable() {
  error_.clear();
  QStringList present;
  if (!connection_.IsOpen()) return Fail(QStringLiteral("the reminder file is not open"));
  if (!PresentColumns(&present)) {
    // A damaged file is reported as such; only a sound one can lack the table.
    if (!error_.startsWith(QLatin1String("no such table"))) return false;
    return Fail(QStringLiteral("the file holds no reminder table (txsj)"));
  }
  // Only the repeat columns may be missing: a load adds them.
  for (const ReminderColumn &column : ReminderColumns()) {
    const QString name = QLatin1String(column.name);
    if (name == QLatin1String("txdate") || name == QLatin1String("cftx") ||
        name == QLatin1String("gqtx")) {
      continue;
    }
    if (!present.contains(name)) {
      return Fail(QStringLiteral("the reminder table (txsj) has no column %1").arg(name));
    }
  }
  return true;
}

bool ReminderTable::CountRows(int *count) {
  if (!cursor_.OpenSql(QStringLiteral("select count(*) from txsj"))) return false;
  *count = cursor_.GetInt(0);
  cursor_.Close();
  return true;
}

bool ReminderTable::ResetForLoad() {
  if (connection_.BeginTransaction() == 0) return false;
  // Rows written without a bytx value count as not set aside, like the ones reset here.
  const bool reset =
      connection_.Execute(QStringLiteral("update txsj set bytx=0 where bytx=1 or bytx is null")) &&
      // Rows already in that state are left alone: a load rewrites nothing it need not.
      connection_.Execute(QStringLiteral("update txsj set txdate=ksdate,cftx=1 where txfs=5 "
                                         "and (txdate is not ksdate or cftx is not 1)"));
  if (!reset || !connection_.CommitTransaction()) {
    connection_.RollbackTransaction();
    return false;
  }
  return true;
}

bool ReminderTable::ScanDate(DateTime date, DayCalendars calendars,
                             const std::function<void(const ReminderRecord &)> &visit) {
  if (!connection_.IsOpen()) return false;
  QStringList present;
  if (!PresentColumns(&present)) return false;
  // The rule columns come first; the rest is read only for a reminder that falls on the day.
  static const char *const kNames[] = {"ksdate", "jsdate", "txfs", "nlsj", "txgl", "nltx",
                                       "cfsj",   "cfdw",   "id",   "txrw", "txjm", "txnr",
                                       "jjgz",   "cqqx",   "hxdn", "tzfs"};
  const ReminderColumn *columns[std::size(kNames)];
  QStringList select;
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    columns[i] = FindReminderColumn(kNames[i]);
    select << (present.contains(QLatin1String(kNames[i])) ? QLatin1String(kNames[i])
                                                          : QLatin1String("null"));
  }
  // Every reminder that is not set aside comes out of the engine and the day rules judge it
  // here: a filter in the query that sets rows aside by their dates costs the engine more per
  // row than the rules themselves do.
  QString error;
  const Statement statement = Prepare(
      connection_.Handle(),
      QStringLiteral("select %1 from txsj where bytx=0 or bytx=1 or bytx is null order by id")
          .arg(select.join(u',')),
      &error);
  if (!statement) return Fail(error);
  sqlite3_stmt *st = statement.get();
  const DayMatcher matcher(date, calendars);
  const auto read = [&](int c, ReminderRecord &r) { ReadReminderColumn(st, c, *columns[c], r); };
  ReminderRecord r;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    // Each mode's rule reads only some columns; the others are not fetched.
    read(2, r);
    read(0, r);
    read(1, r);
    const bool calendarDay = r.txfs == ReminderMode::Monthly || r.txfs == ReminderMode::Yearly;
    const bool loop = r.txfs == ReminderMode::Loop;
    r.nltx = 0;
    if (calendarDay) read(5, r);
    r.nlsj.clear();
    if (calendarDay && r.nltx != 0) read(3, r);
    r.txgl.clear();
    if (r.txfs == ReminderMode::Daily || loop) read(4, r);
    r.cfsj = 0;
    r.cfdw = LoopUnit{0};
    if (loop) {
      read(6, r);
      read(7, r);
    }
    read(12, r);
    if (!matcher.Matches(TimingOf(r))) continue;
    read(8, r);
    read(9, r);
    read(10, r);
    read(11, r);
    for (int c = 13; c <= 15; ++c) read(c, r);
    r.txnr = CutReminderContent(r.txnr, kMemoryContentBytes);
    visit(r);
  }
  if (rc != SQLITE_DONE) return Fail(StepError(st));
  return true;
}

bool ReminderTable::ReadRows(const QStringList &present, bool resetInMemory, unsigned use,
                             DateTime now, const std::function<void(ReminderRecord &)> &take) {
  // The columns the list keeps, in one pass straight from the engine. Without writing, the
  // resets of a load are applied to the records read instead.
  const QString where = resetInMemory ? QStringLiteral("(bytx=0 or bytx=1 or bytx is null)")
                                      : QStringLiteral("bytx=0");
  QString error;
  const Statement statement = Prepare(connection_.Handle(),
                                      QStringLiteral("select %1 from txsj where %2 order by id")
                                          .arg(ReminderSelectList(use, present, true), where),
                                      &error);
  if (!statement) return Fail(error);
  sqlite3_stmt *st = statement.get();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ReminderRecord r;
    ReadReminderRow(st, use, r);
    r.txnr = CutReminderContent(r.txnr, kMemoryContentBytes);
    if (resetInMemory) {
      r.bytx = kNotSetAside;
      if (r.txfs == ReminderMode::Loop) {
        r.txdate = r.ksdate;
        r.cftx = kRepeatPending;
      }
    }
    if (r.cftx == kRepeatPending && r.cfdw == LoopUnit::FreshMinutes && NotBefore(now, r.ksdate) &&
        NotBefore(now, r.txdate)) {
      r.txdate = now;
    }
    take(r);
  }
  if (rc != SQLITE_DONE) return Fail(StepError(st));
  return true;
}

std::optional<ReminderRecord> ReminderTable::ReadById(int id, unsigned use) {
  QStringList present;
  if (!connection_.IsOpen() || !PresentColumns(&present)) return std::nullopt;
  QString error;
  const Statement statement = Prepare(
      connection_.Handle(),
      QStringLiteral("select %1 from txsj where id=?").arg(ReminderSelectList(use, present, false)),
      &error);
  if (!statement) {
    Fail(error);
    return std::nullopt;
  }
  sqlite3_bind_int64(statement.get(), 1, id);
  const int rc = sqlite3_step(statement.get());
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) Fail(StepError(statement.get()));
    return std::nullopt;
  }
  ReminderRecord r;
  ReadReminderRow(statement.get(), use, r);
  return r;
}

bool ReminderTable::WriteColumns(const ReminderRecord &r, DateTime now) {
  for (const ReminderColumn &column : ReminderColumns()) {
    if ((column.uses & kUseSave) != 0 && !WriteReminderColumn(cursor_, column, r)) return false;
  }
  return cursor_.SetDateTime("gxdate", now) &&
         cursor_.SetInt("cftx", r.txfs == ReminderMode::Loop ? kRepeatPending : kNoRepeatPending) &&
         cursor_.SetDateTime("txdate", r.ksdate);
}

std::optional<ReminderTable::Written> ReminderTable::Write(const ReminderRecord &record,
                                                           DateTime now) {
  if (!connection_.IsOpen()) return std::nullopt;
  const bool change = record.id > 0;
  Written written;
  if (change) {
    if (!cursor_.OpenSql(QStringLiteral("select * from txsj where id=?"), {record.id}) ||
        cursor_.RecordCount() != 1) {
      cursor_.Close();
      return std::nullopt;
    }
    written.storedBytx = cursor_.GetInt("bytx");
  } else if (!cursor_.OpenSql(QStringLiteral("select * from txsj limit 1")) || !cursor_.AddNew() ||
             // A new row is never set aside.
             !cursor_.SetInt("bytx", kNotSetAside)) {
    cursor_.Close();
    return std::nullopt;
  }
  // A value the table refuses would leave its column as it was while the list took the new one:
  // the whole write fails instead.
  if (!WriteColumns(record, now) || !cursor_.Update()) {
    const QString reason = cursor_.LastErrorText();
    cursor_.CancelUpdate();
    cursor_.Close();
    Fail(reason);
    return std::nullopt;
  }
  written.id = change ? record.id : cursor_.LastInsertId();
  cursor_.Close();
  return written;
}

bool ReminderTable::DeleteRow(int id) {
  return connection_.Execute(QStringLiteral("delete from txsj where id=?"), {id});
}

bool ReminderTable::DeleteAll() { return connection_.Execute(QStringLiteral("delete from txsj")); }

bool ReminderTable::WritePaused(int id, bool paused) {
  return connection_.Execute(QStringLiteral("update txsj set txzt=? where id=?"),
                             {paused ? 1 : 0, id});
}

bool ReminderTable::WriteExpired(int id) {
  return connection_.Execute(QStringLiteral("update txsj set gqtx=1 where id=?"), {id});
}

bool ReminderTable::WriteRepeat(int id, DateTime txdate) {
  return connection_.Execute(QStringLiteral("update txsj set cftx=1,txdate=? where id=?"),
                             {QVariant::fromValue(txdate), id});
}

bool ReminderTable::BeginChange() { return connection_.BeginTransaction() != 0; }
bool ReminderTable::CommitChange() { return connection_.CommitTransaction(); }
void ReminderTable::RollbackChange() { connection_.RollbackTransaction(); }

void ReminderTable::ReleaseMemory() { sqlite3_db_release_memory(connection_.Handle()); }

QString ReminderTable::ContentOf(int id) {
  if (!cursor_.OpenSql(QStringLiteral("select id,txnr from txsj where id=?"), {id}) ||
      cursor_.RecordCount() < 1) {
    cursor_.Close();
    return {};
  }
  QString text = cursor_.GetText("txnr");
  cursor_.Close();
  return text;
}

bool ReminderTable::ForEachRow(const std::function<void(ReminderRecord &)> &take) {
  QStringList present;
  if (!connection_.IsOpen() || !PresentColumns(&present)) return false;
  QString error;
  const Statement statement = Prepare(connection_.Handle(),
                                      QStringLiteral("select %1 from txsj order by id")
                                          .arg(ReminderSelectList(kUseLoad, present, true)),
                                      &error);
  if (!statement) return Fail(error);
  sqlite3_stmt *st = statement.get();
  int rc = SQLITE_ROW;
  ReminderRecord r;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    r = ReminderRecord();
    ReadReminderRow(st, kUseLoad, r);
    take(r);
  }
  if (rc != SQLITE_DONE) return Fail(StepError(st));
  return true;
}

QString ReminderTable::ReadLockDigest() {
  QString digest = quellora::ReadLockDigest(cursor_);
  cursor_.Close();
  return digest;
}

bool ReminderTable::WriteLockDigest(const QString &digest) {
  const bool written = quellora::WriteLockDigest(cursor_, digest);
  cursor_.Close();
  return written;
}

}  // namespace quellora
