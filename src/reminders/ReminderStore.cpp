#include "reminders/ReminderStore.h"

#include "common/Clock.h"
#include "common/Gbk.h"
#include "db/DatabaseFiles.h"
#include "db/LockDigest.h"
#include "reminders/ReminderColumns.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace quellora {
namespace {

const QString kProtectedDate = QStringLiteral("****-**-**");
const QString kProtectedTime = QStringLiteral("**:**:**");
const QString kProtectedText = QStringLiteral("********");

// Most contents are ASCII and common Chinese, whose GBK sizes are known without encoding: ASCII
// takes 1 byte and the CJK ideographs of GBK 2. Anything else may take 4 in GB18030 (Hangul,
// kana, most accented letters), so it is counted as 4; a text that fits even so needs no cut.
QString CutContent(const QString &text, int bytes) {
  int most = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    most += u < 0x80 ? 1 : (u >= 0x4E00 && u <= 0x9FA5) ? 2 : 4;
    if (most > bytes) return GbkCut(text, bytes);
  }
  return text;
}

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

QString ReminderTitleOf(const QString &content) { return CutContent(content, kMemoryContentBytes); }

ReminderStore::ReminderStore(const Clock &clock, const LunarCalendar &calendar)
    : clock_(clock), calendar_(calendar), scanner_(calendar) {}

DateTime ReminderStore::Now() const {
  return DateTime::FromTotalSeconds(clock_.Now().TotalSeconds());
}

bool ReminderStore::NotBefore(DateTime a, DateTime b) const {
  return ElapsedUnits(a, b, IntervalUnit::Seconds) >= 0;
}

bool ReminderStore::Fail(const QString &message) {
  error_ = message;
  return false;
}

bool ReminderStore::Open(const QString &password, const QString &path) {
  error_.clear();
  connection_.Close();
  if (path.isEmpty()) return false;
  if (!connection_.OpenAccessFile(path, password)) return false;
  cursor_.Attach(connection_);
  return true;
}

bool ReminderStore::OpenForReading(const QString &path) {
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

void ReminderStore::Close() {
  cursor_.Close();
  connection_.Close();
}

bool ReminderStore::PresentColumns(QStringList *present) {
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

bool ReminderStore::HasReminderTable() {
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

bool ReminderStore::Load() { return LoadRows(true, kUseLoad); }

bool ReminderStore::LoadWithoutWriting(LoadFields fields) {
  return LoadRows(false, fields == LoadFields::Whole ? kUseLoad : kUseList);
}

bool ReminderStore::LoadRows(bool write, unsigned use) {
  error_.clear();
  if (!connection_.IsOpen()) return false;
  QStringList present;
  if (!PresentColumns(&present)) return false;
  if (write && present.size() < 35) {
    // Tables of older versions lack the repeat columns; a table that has them refuses harmlessly.
    connection_.Execute(QStringLiteral("alter table txsj add txdate DATETIME"));
    connection_.Execute(QStringLiteral("alter table txsj add cftx int"));
    connection_.Execute(QStringLiteral("alter table txsj add gqtx int"));
    if (!PresentColumns(&present)) return false;
  }
  int count = 0;
  if (!cursor_.OpenSql(QStringLiteral("select count(*) from txsj"))) return false;
  count = cursor_.GetInt(0);
  cursor_.Close();
  if (write && count > 0) {
    if (connection_.BeginTransaction() == 0) return false;
    // Rows written without a bytx value count as not set aside, like the ones reset here.
    const bool reset =
        connection_.Execute(
            QStringLiteral("update txsj set bytx=0 where bytx=1 or bytx is null")) &&
        // Rows already in that state are left alone: a load rewrites nothing it need not.
        connection_.Execute(QStringLiteral("update txsj set txdate=ksdate,cftx=1 where txfs=5 "
                                           "and (txdate is not ksdate or cftx is not 1)"));
    if (!reset || !connection_.CommitTransaction()) {
      connection_.RollbackTransaction();
      return false;
    }
  }
  std::vector<ReminderTiming> loaded;
  loaded.reserve(static_cast<std::size_t>(std::max(count, 0)));
  if (!ReadRows(present, !write, use,
                [&loaded](ReminderRecord &r) { loaded.push_back(TimingOf(r)); })) {
    return false;
  }
  // Rows that vanished between the count and the read leave no idle capacity behind.
  loaded.shrink_to_fit();
  // An emptied table (after a restore of an empty data set) must not leave the old reminders
  // firing from memory.
  records_ = std::move(loaded);
  scanner_.InvalidateAll();
  // The pages the load read stay in the engine's cache, megabytes on a long list, until the
  // next change, which reads only the pages it changes.
  sqlite3_db_release_memory(connection_.Handle());
  return true;
}

bool ReminderStore::ScanDate(DateTime date,
                             const std::function<void(const ReminderRecord &)> &visit) {
  error_.clear();
  if (!connection_.IsOpen()) return false;
  QStringList present;
  if (!PresentColumns(&present)) return false;
  // The rule columns come first; the rest is read only for a reminder that falls on the day.
  static const char *const kNames[] = {"ksdate", "jsdate", "txfs", "nlsj", "txgl", "nltx",
                                       "cfsj",   "cfdw",   "id",   "txrw", "txjm", "txnr"};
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
  const DayMatcher matcher(date, calendar_);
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
    if (!matcher.Matches(TimingOf(r))) continue;
    read(8, r);
    read(9, r);
    read(10, r);
    read(11, r);
    r.txnr = CutContent(r.txnr, kMemoryContentBytes);
    visit(r);
  }
  if (rc != SQLITE_DONE) return Fail(StepError(st));
  return true;
}

bool ReminderStore::ReadRows(const QStringList &present, bool resetInMemory, unsigned use,
                             const std::function<void(ReminderRecord &)> &take) {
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
  const DateTime now = Now();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ReminderRecord r;
    ReadReminderRow(st, use, r);
    r.txnr = CutContent(r.txnr, kMemoryContentBytes);
    if (resetInMemory) {
      r.bytx = 0;
      if (r.txfs == ReminderMode::Loop) {
        r.txdate = r.ksdate;
        r.cftx = 1;
      }
    }
    if (r.cftx == 1 && r.cfdw == LoopUnit::FreshMinutes && NotBefore(now, r.ksdate) &&
        NotBefore(now, r.txdate)) {
      r.txdate = now;
    }
    take(r);
  }
  if (rc != SQLITE_DONE) return Fail(StepError(st));
  return true;
}

std::optional<ReminderRecord> ReminderStore::ReadById(int id, unsigned use) {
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

bool ReminderStore::WriteColumns(const ReminderRecord &r) {
  for (const ReminderColumn &column : ReminderColumns()) {
    if ((column.uses & kUseSave) != 0 && !WriteReminderColumn(cursor_, column, r)) return false;
  }
  return cursor_.SetDateTime("gxdate", Now()) &&
         cursor_.SetInt("cftx", r.txfs == ReminderMode::Loop ? 1 : 0) &&
         cursor_.SetDateTime("txdate", r.ksdate);
}

bool ReminderStore::Save(ReminderRecord &record) {
  error_.clear();
  if (!connection_.IsOpen()) return false;
  const bool change = record.id > 0;
  int storedBytx = 0;
  if (change) {
    if (!cursor_.OpenSql(QStringLiteral("select * from txsj where id=?"), {record.id}) ||
        cursor_.RecordCount() != 1) {
      cursor_.Close();
      return false;
    }
    storedBytx = cursor_.GetInt("bytx");
  } else {
    if (!cursor_.OpenSql(QStringLiteral("select * from txsj limit 1")) || !cursor_.AddNew()) {
      cursor_.Close();
      return false;
    }
    // A new row is never set aside.
    cursor_.SetInt("bytx", 0);
  }
  // A value the table refuses would leave its column as it was while the list took the new one:
  // the whole save fails instead.
  if (!WriteColumns(record) || !cursor_.Update()) {
    const QString reason = cursor_.LastErrorText();
    cursor_.CancelUpdate();
    cursor_.Close();
    return Fail(reason);
  }
  const qint64 newId = change ? record.id : cursor_.LastInsertId();
  cursor_.Close();

  record.cftx = record.txfs == ReminderMode::Loop ? 1 : 0;
  record.txdate = record.ksdate;
  record.freshLoop = false;
  const DateTime now = Now();
  if (record.cftx == 1 && record.cfdw == LoopUnit::FreshMinutes && NotBefore(now, record.ksdate)) {
    record.txdate = now;
    record.freshLoop = true;
  }
  record.firings = 0;
  record.txnr = CutContent(record.txnr, kMemoryContentBytes);

  if (!change) {
    record.id = static_cast<int>(newId);
    record.bytx = 0;
  }
  ReminderTiming listed = TimingOf(record);
  if (change) {
    const int index = IndexOf(record.id);
    if (storedBytx == 0 && index >= 0) {
      records_[static_cast<std::size_t>(index)] = listed;
      scanner_.Invalidate(static_cast<std::size_t>(index));
    }
  } else {
    records_.push_back(listed);
    scanner_.Appended(records_.size() - 1);
  }
  return true;
}

bool ReminderStore::SaveAll(std::vector<ReminderRecord> &records) {
  error_.clear();
  if (!connection_.IsOpen()) return Fail(QStringLiteral("the reminder file is not open"));
  // What a failure must put back: added records are appended to the list, changed ones replaced
  // where they stand.
  const std::size_t countBefore = records_.size();
  std::vector<std::pair<std::size_t, ReminderTiming>> changedBefore;
  for (const ReminderRecord &record : records) {
    const int index = record.id > 0 ? IndexOf(record.id) : -1;
    if (index < 0) continue;
    const auto at = static_cast<std::size_t>(index);
    changedBefore.emplace_back(at, records_[at]);
  }
  const std::vector<ReminderRecord> handedIn = records;
  if (connection_.BeginTransaction() == 0) return false;
  bool saved = true;
  for (ReminderRecord &record : records) {
    if (!Save(record)) {
      saved = false;
      break;
    }
  }
  if (saved && connection_.CommitTransaction()) return true;
  const QString reason = LastErrorText();
  connection_.RollbackTransaction();
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(countBefore), records_.end());
  for (const auto &[index, record] : changedBefore) records_[index] = record;
  records = handedIn;
  scanner_.InvalidateAll();
  return Fail(reason);
}

bool ReminderStore::Delete(int id, DeleteScope scope) {
  error_.clear();
  switch (scope) {
    case DeleteScope::Selected: {
      if (!connection_.Execute(QStringLiteral("delete from txsj where id=?"), {id})) return false;
      const int index = IndexOf(id);
      if (index >= 0) {
        records_.erase(records_.begin() + index);
        scanner_.InvalidateAll();
      }
      return true;
    }
    case DeleteScope::All:
      if (!connection_.Execute(QStringLiteral("delete from txsj"))) return false;
      records_.clear();
      scanner_.InvalidateAll();
      return true;
  }
  return false;
}

int ReminderStore::IndexOf(int id) const {
  // The list is loaded in id order and grows by new, larger ids, so it is normally sorted: look
  // there first, which keeps a tick that delivers thousands of reminders at once from scanning
  // the whole list for each. Should the order ever differ, the scan still finds it.
  std::size_t low = 0;
  std::size_t high = records_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (records_[middle].id < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < records_.size() && records_[low].id == id) return static_cast<int>(low);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

ReminderTiming *ReminderStore::RecordById(int id) {
  const int index = IndexOf(id);
  return index < 0 ? nullptr : &records_[static_cast<std::size_t>(index)];
}

namespace {

// The icon of a record at a moment; the rule of StatusIcon.
// Reads only timing fields, so that a whole record read for a list row is judged as it stands.
template <typename Reminder>
RowIcon IconAt(const Reminder &r, DateTime now) {
  if (r.bytx != 0) return RowIcon::SetAside;
  const int lunar = r.nltx == 1 ? 4 : 0;
  const auto icon = [lunar](RowIcon base) {
    return static_cast<RowIcon>(static_cast<int>(base) + lunar);
  };
  if (r.txzt == 1) return icon(RowIcon::Paused);
  if (r.txzt != 0) return RowIcon::Active;
  const auto before = [now](DateTime x) { return ElapsedUnits(now, x, IntervalUnit::Seconds) < 0; };
  const RowIcon plain = r.cfsj < 1 ? RowIcon::Active : RowIcon::Repeating;
  const RowIcon pending = before(r.txdate) ? RowIcon::Repeating : RowIcon::Expired;
  if (r.HasDateRange()) {
    if (before(r.jsdate)) {
      if (r.cftx == 1 && before(r.txdate)) return icon(RowIcon::Repeating);
      return icon(plain);
    }
    return icon(r.cftx != 1 ? RowIcon::Expired : pending);
  }
  if (r.cftx == 1) {
    if (r.txfs == ReminderMode::Once) return icon(pending);
    // A repeat whose moment passed without an interval is over (EndFinishedRepeat).
    return icon(before(r.txdate) || r.cfsj != 0 ? RowIcon::Repeating : RowIcon::Active);
  }
  if (r.txfs == ReminderMode::Once) return icon(before(r.ksdate) ? plain : RowIcon::Expired);
  return icon(plain);
}

}  // namespace

RowIcon ReminderStore::StatusIcon(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return RowIcon::Active;
  return IconAt(records_[static_cast<std::size_t>(index)], Now());
}

bool ReminderStore::EndFinishedRepeat(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return false;
  ReminderTiming &r = records_[static_cast<std::size_t>(index)];
  if (r.bytx != 0 || r.txzt != 0 || r.HasDateRange() || r.cftx != 1 ||
      r.txfs == ReminderMode::Once || r.cfsj != 0 || !NotBefore(Now(), r.txdate)) {
    return false;
  }
  r.cftx = 0;
  scanner_.Invalidate(static_cast<std::size_t>(index));
  return true;
}

QString ReminderStore::ContentOf(int id) {
  if (!cursor_.OpenSql(QStringLiteral("select id,txnr from txsj where id=?"), {id}) ||
      cursor_.RecordCount() < 1) {
    cursor_.Close();
    return {};
  }
  QString text = cursor_.GetText("txnr");
  cursor_.Close();
  return text;
}

namespace {

// What the third cell of a row shows: the mode and the task or the content's first bytes.
void FillRowCell(const ReminderRecord &r, ReminderRow &row, int contentBytes) {
  row.mode = r.txfs;
  row.task = r.txrw;
  row.unit = r.cfdw;
  row.repeat = r.cfsj;
  row.content = r.txrw == ReminderTask::Remind ? CutContent(r.txnr, contentBytes) : QString();
}

}  // namespace

void ReminderStore::FillRowTexts(const ReminderRecord &r, ReminderRow &row,
                                 int contentBytes) const {
  row.id = r.id;
  row.starred = r.txjm == 1;
  if (row.starred) return;
  row.lunarDate = r.nltx == 1;
  if (row.lunarDate) {
    row.lunarDay = r.nlsj.split(QLatin1Char('-')).mid(0, 3).join(QLatin1Char('-'));
  } else {
    row.dateShown = r.ksdate;
  }
  row.timeShown = r.ksdate;
  if (r.txfs == ReminderMode::Loop && r.cfdw == LoopUnit::FreshMinutes) {
    row.lunarDate = false;
    row.dateShown = r.txdate;
    row.timeShown = r.txdate;
  }
  FillRowCell(r, row, contentBytes);
}

namespace {

// The bracketed mode, then the task or the content, added to `text`.
void AppendRowText(QString &text, ReminderMode mode, ReminderTask task, int repeat, LoopUnit unit,
                   const QString &content) {
  const QString modeText = ModeText(mode);
  const QString tail = task != ReminderTask::Remind ? TaskText(task) : content;
  text.reserve(text.size() + modeText.size() + tail.size() + 16);
  text += QLatin1Char('(');
  text += modeText;
  if (mode == ReminderMode::Loop) {
    text += QLatin1String(")[");
    text += QString::number(repeat);
    text += UnitText(unit);
    text += QLatin1Char(']');
  } else {
    text += QLatin1Char(')');
  }
  text += tail;
}

}  // namespace

QString RowContentText(const ReminderRecord &r, int contentBytes) {
  if (r.txjm == 1) return kProtectedText;
  QString text;
  AppendRowText(text, r.txfs, r.txrw, r.cfsj, r.cfdw,
                r.txrw == ReminderTask::Remind ? CutContent(r.txnr, contentBytes) : QString());
  return text;
}

QString ReminderRow::DateText() const {
  if (starred) return kProtectedDate;
  return lunarDate ? lunarDay : FormatDateTime(dateShown, DateTimeFormat::Date);
}

QString ReminderRow::TimeText() const {
  return starred ? kProtectedTime : FormatDateTime(timeShown, DateTimeFormat::Time);
}

QString ReminderRow::Text() const {
  if (starred) return kProtectedText;
  QString text;
  AppendRowText(text, mode, task, repeat, unit, content);
  return text;
}

void ReminderRow::AppendText(QString &text) const {
  if (starred) {
    text += kProtectedText;
  } else {
    AppendRowText(text, mode, task, repeat, unit, content);
  }
}

namespace {

// The rows of the list are made in list order and then put in order by the moment their date
// and time cells show, to the second; protected rows, whose stars the page shows instead, stay
// together at the top in list order.
class ListRowMaker {
 public:
  ListRowMaker(DateTime now, std::size_t expected) : now_(now) {
    made_.reserve(expected);
    keys_.reserve(expected);
  }

  void Add(const ReminderRecord &r) {
    ReminderRow row;
    row.id = r.id;
    row.starred = r.txjm == 1;
    if (!row.starred) {
      row.dateShown = r.txdate;
      row.timeShown = r.txdate;
      FillRowCell(r, row, kMemoryContentBytes);
    }
    row.icon = IconAt(r, now_);
    keys_.emplace_back(row.starred ? std::numeric_limits<qint64>::min() : r.txdate.TotalSeconds(),
                       made_.size());
    made_.push_back(std::move(row));
  }

  // The rows are moved into their places along the cycles of the order, so that a long list is
  // never held twice.
  void Finish(ReminderRows &list) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Place k takes the row made at keys_[k].second; a place that has its row points at itself.
    for (std::size_t start = 0; start < keys_.size(); ++start) {
      if (keys_[start].second == start) continue;
      ReminderRow first = std::move(made_[start]);
      std::size_t place = start;
      while (keys_[place].second != start) {
        const std::size_t next = keys_[place].second;
        made_[place] = std::move(made_[next]);
        keys_[place].second = place;
        place = next;
      }
      made_[place] = std::move(first);
      keys_[place].second = place;
    }
    keys_ = {};
    list = std::move(made_);
  }

 private:
  DateTime now_;
  ReminderRows made_;
  std::vector<std::pair<qint64, std::size_t>> keys_;
};

}  // namespace

void ReminderStore::FillList(ReminderRows &list) {
  ListRowMaker maker(Now(), records_.size());
  ForEachListed([&maker](ReminderRecord &r) { maker.Add(r); });
  maker.Finish(list);
}

bool ReminderStore::ListFromTable(ReminderRows &list) {
  error_.clear();
  if (!connection_.IsOpen()) return false;
  QStringList present;
  if (!PresentColumns(&present)) return false;
  // The count comes from the smallest index, a fraction of the table: cheaper than the pages a
  // list growing row by row fills and leaves behind.
  if (!cursor_.OpenSql(QStringLiteral("select count(*) from txsj"))) return false;
  const int count = cursor_.GetInt(0);
  cursor_.Close();
  ListRowMaker maker(Now(), static_cast<std::size_t>(std::max(count, 0)));
  if (!ReadRows(present, true, kUseList, [&maker](ReminderRecord &r) { maker.Add(r); })) {
    return false;
  }
  maker.Finish(list);
  return true;
}

int ReminderStore::RefreshIcons(ReminderRows &list) {
  // One lookup table for the whole list keeps a long list from costing a scan per row.
  QHash<int, int> indexById;
  indexById.reserve(static_cast<qsizetype>(records_.size()));
  for (std::size_t i = 0; i < records_.size(); ++i) {
    indexById.insert(records_[i].id, static_cast<int>(i));
  }
  for (ReminderRow &row : list) row.icon = StatusIcon(indexById.value(row.id, -1));
  return static_cast<int>(list.size());
}

void ReminderStore::WriteRow(ReminderRows &list, bool setIcon, int row, int id) {
  if (row < 0) {
    if (records_.empty()) return;
    const ReminderRecord last = Materialise(records_.size() - 1);
    ReminderRow fresh;
    FillRowTexts(last, fresh, kMemoryContentBytes);
    if (setIcon) fresh.icon = StatusIcon(static_cast<int>(records_.size()) - 1);
    list.push_back(std::move(fresh));
    return;
  }
  if (static_cast<std::size_t>(row) >= list.size()) return;
  ReminderRow &target = list[static_cast<std::size_t>(row)];
  // A row set aside is not in memory: draw it from the table, whose row alone holds the base
  // moment a "分~" loop shows.
  const std::optional<ReminderRecord> stored = ReadById(id, kUseLoad);
  if (stored && stored->bytx != 0) {
    FillRowTexts(*stored, target, 50);
    if (setIcon) target.icon = RowIcon::SetAside;
    return;
  }
  const int index = IndexOf(id);
  if (index < 0) return;
  FillRowTexts(Materialise(static_cast<std::size_t>(index)), target, kMemoryContentBytes);
  if (setIcon) target.icon = StatusIcon(index);
}

bool ReminderStore::SetPaused(ReminderRows &list, int id, int row, PauseAction action) {
  error_.clear();
  const bool pause = action == PauseAction::Pause;
  if (!connection_.Execute(QStringLiteral("update txsj set txzt=? where id=?"),
                           {pause ? 1 : 0, id})) {
    return false;
  }
  const int index = IndexOf(id);
  ReminderRow *target = row >= 0 && static_cast<std::size_t>(row) < list.size()
                            ? &list[static_cast<std::size_t>(row)]
                            : nullptr;
  if (index < 0) return true;
  ReminderTiming &r = records_[static_cast<std::size_t>(index)];
  scanner_.Invalidate(static_cast<std::size_t>(index));
  if (pause) {
    r.txzt = 1;
    if (target) target->icon = r.nltx == 1 ? RowIcon::LunarPaused : RowIcon::Paused;
    return true;
  }
  r.txzt = 0;
  if (target) target->icon = StatusIcon(index);
  const DateTime now = Now();
  if (r.cftx == 1 && r.cfdw == LoopUnit::FreshMinutes && NotBefore(now, r.ksdate)) {
    r.txdate = now;
    if (target) target->timeShown = r.txdate;
  }
  return true;
}

int ReminderStore::RowOf(const ReminderRows &list, int id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) return static_cast<int>(i);
  }
  return -2;
}

void ReminderStore::MarkExpired(int index, int id) {
  if (!connection_.Execute(QStringLiteral("update txsj set gqtx=1 where id=?"), {id})) return;
  if (index >= 0 && static_cast<std::size_t>(index) < records_.size()) {
    records_[static_cast<std::size_t>(index)].gqtx = 1;
  }
}

void ReminderStore::Snooze(int id, int minutes) {
  ReminderTiming *r = RecordById(id);
  if (!r) return;
  r->cftx = 1;
  r->txdate = Now().AddMinutes(minutes);
  scanner_.Invalidate(static_cast<std::size_t>(IndexOf(id)));
  connection_.Execute(QStringLiteral("update txsj set cftx=1,txdate=? where id=?"),
                      {QVariant::fromValue(r->txdate), id});
}

int ReminderStore::CancelRepeat(int id) {
  const int index = IndexOf(id);
  if (index < 0) return index;
  ReminderTiming &r = records_[static_cast<std::size_t>(index)];
  if (r.txfs == ReminderMode::Loop) {
    r.txzt = 1;
  } else {
    r.cftx = 0;
  }
  scanner_.Invalidate(static_cast<std::size_t>(index));
  return index;
}

ReminderRecord ReminderStore::LoadById(int id) {
  error_.clear();
  return ReadById(id, kUseById).value_or(ReminderRecord());
}

bool ReminderStore::IsProtected(int id) const {
  const int index = IndexOf(id);
  return index >= 0 && records_[static_cast<std::size_t>(index)].txjm != 0;
}

std::vector<ReminderRecord> ReminderStore::DueNow() { return DueAt(Now()); }

std::vector<ReminderRecord> ReminderStore::DueAt(DateTime moment) {
  return MaterialiseAll(scanner_.DueNow(records_, moment));
}

void ReminderStore::DueIndexesAt(qint64 second, std::vector<std::uint32_t> &due) {
  scanner_.DueNow(records_, second, due);
}

qint64 ReminderStore::FirstDueCheckFrom(qint64 second) const {
  return scanner_.FirstWakeFrom(records_, second);
}

std::vector<ReminderRecord> ReminderStore::RemindersOnDate(DateTime date) {
  return MaterialiseAll(quellora::RemindersOnDate(records_, date, calendar_));
}

int ReminderStore::CountOnDate(DateTime date) const {
  return static_cast<int>(quellora::RemindersOnDate(records_, date, calendar_).size());
}

ReminderRecord ReminderStore::Materialise(std::size_t index) {
  std::vector<ReminderRecord> one = MaterialiseAll({static_cast<std::uint32_t>(index)});
  return one.empty() ? ReminderRecord() : std::move(one.front());
}

std::vector<ReminderRecord> ReminderStore::MaterialiseAll(
    const std::vector<std::uint32_t> &indexes) {
  std::vector<ReminderRecord> result(indexes.size());
  for (std::size_t k = 0; k < indexes.size(); ++k) {
    if (indexes[k] < records_.size()) result[k].id = records_[indexes[k]].id;
  }
  // Should a row have gone or the file fail, the reminder still comes with its time and task.
  // A few reminders are looked up by id; many in one pass over the table.
  constexpr std::size_t kLookups = 64;
  if (indexes.size() > kLookups) {
    QHash<int, std::size_t> wanted;
    wanted.reserve(static_cast<qsizetype>(indexes.size()));
    for (std::size_t k = 0; k < indexes.size(); ++k) wanted.insert(result[k].id, k);
    ForEachListed([&](ReminderRecord &row) {
      const auto found = wanted.constFind(row.id);
      if (found != wanted.constEnd()) result[found.value()] = std::move(row);
    });
  } else {
    for (ReminderRecord &record : result) {
      if (std::optional<ReminderRecord> row = ReadById(record.id, kUseLoad)) {
        record = std::move(*row);
      }
    }
  }
  for (std::size_t k = 0; k < indexes.size(); ++k) {
    if (indexes[k] >= records_.size()) continue;
    result[k].txnr = CutContent(result[k].txnr, kMemoryContentBytes);
    ApplyTiming(records_[indexes[k]], result[k]);
  }
  return result;
}

bool ReminderStore::ForEachListed(const std::function<void(ReminderRecord &)> &take) {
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
    const int index = IndexOf(r.id);
    if (index < 0) continue;
    r.txnr = CutContent(r.txnr, kMemoryContentBytes);
    ApplyTiming(records_[static_cast<std::size_t>(index)], r);
    take(r);
  }
  if (rc != SQLITE_DONE) return Fail(StepError(st));
  return true;
}

std::vector<ReminderRecord> ReminderStore::Records() {
  std::vector<ReminderRecord> all;
  all.reserve(records_.size());
  ForEachListed([&all](ReminderRecord &r) { all.push_back(std::move(r)); });
  return all;
}

QString ReminderStore::ReadLockDigest() {
  QString digest = quellora::ReadLockDigest(cursor_);
  cursor_.Close();
  return digest;
}

bool ReminderStore::WriteLockDigest(const QString &digest) {
  const bool written = quellora::WriteLockDigest(cursor_, digest);
  cursor_.Close();
  return written;
}

}  // namespace quellora
