#include "reminders/ReminderStore.h"

#include "common/Clock.h"
#include "common/Gbk.h"
#include "db/LockDigest.h"
#include "db/SqlSupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>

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

// The select list for the given columns; a column an old table lacks reads as Null, and only the
// first 60 characters of the content are fetched, which always hold its first 60 bytes.
template <std::size_t N>
QString SelectList(const char *const (&columns)[N], const QStringList &present) {
  QStringList select;
  for (const char *name : columns) {
    const QString column = QString::fromLatin1(name);
    if (!present.contains(column)) {
      select << QStringLiteral("null");
    } else if (column == QLatin1String("txnr")) {
      select << QStringLiteral("substr(txnr,1,%1)").arg(kMemoryContentBytes);
    } else {
      select << column;
    }
  }
  return select.join(u',');
}

QString ColumnText(sqlite3_stmt *st, int c) {
  const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
  const int size = sqlite3_column_bytes(st, c);
  return size > 0 ? QString::fromUtf8(bytes, size) : QString();
}

// Moments are stored as day numbers; a text moment (an import from elsewhere) is read as ISO.
DateTime ColumnMoment(sqlite3_stmt *st, int c) {
  switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return DateTime(sqlite3_column_double(st, c));
    case SQLITE_TEXT:
      return DateTime::FromQDateTime(QDateTime::fromString(ColumnText(st, c), Qt::ISODate));
    default:
      return DateTime();
  }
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

int ReminderStore::Open(const QString &password, const QString &path) {
  connection_.Close();
  if (path.isEmpty()) return 0;
  if (!connection_.OpenAccessFile(path, password)) return 0;
  cursor_.Attach(connection_);
  return 1;
}

int ReminderStore::OpenForReading(const QString &path) {
  connection_.Close();
  // Open() would create a missing file; a look must find the file there.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return 0;
  if (!connection_.Open(path)) return 0;
  // A look reads the table once from end to end: mapping the file spares copying every page.
  connection_.Execute(QStringLiteral("PRAGMA mmap_size=1073741824"));
  cursor_.Attach(connection_);
  return 1;
}

void ReminderStore::Close() {
  cursor_.Close();
  connection_.Close();
}

bool ReminderStore::Load() { return LoadRows(true); }

bool ReminderStore::LoadWithoutWriting() { return LoadRows(false); }

bool ReminderStore::LoadRows(bool write) {
  if (!connection_.IsOpen()) return false;
  if (!cursor_.OpenSql(QStringLiteral("select * from txsj limit 1"))) return false;
  QStringList present;
  for (int c = 0; c < cursor_.FieldCount(); ++c) present << cursor_.FieldName(c).toLower();
  cursor_.Close();
  if (write && present.size() < 35) {
    // Tables of older versions lack the repeat columns; a table that has them refuses harmlessly.
    connection_.Execute(QStringLiteral("alter table txsj add txdate DATETIME"));
    connection_.Execute(QStringLiteral("alter table txsj add cftx int"));
    connection_.Execute(QStringLiteral("alter table txsj add gqtx int"));
    present << QStringLiteral("txdate") << QStringLiteral("cftx") << QStringLiteral("gqtx");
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
  std::vector<ReminderRecord> loaded;
  loaded.reserve(static_cast<std::size_t>(std::max(count, 0)));
  if (!ReadRows(present, !write,
                [&loaded](ReminderRecord &r) { loaded.push_back(std::move(r)); })) {
    return false;
  }
  // An emptied table (after a restore of an empty data set) must not leave the old reminders
  // firing from memory.
  records_ = std::move(loaded);
  scanner_.InvalidateAll();
  return true;
}

bool ReminderStore::ScanDate(DateTime date,
                             const std::function<void(const ReminderRecord &)> &visit) {
  if (!connection_.IsOpen()) return false;
  if (!cursor_.OpenSql(QStringLiteral("select * from txsj limit 1"))) return false;
  QStringList present;
  for (int c = 0; c < cursor_.FieldCount(); ++c) present << cursor_.FieldName(c).toLower();
  cursor_.Close();
  // The rule columns come first; the rest is read only for a reminder that falls on the day.
  static const char *const kColumns[] = {"ksdate", "jsdate", "txfs", "nlsj", "txgl", "nltx",
                                         "cfsj",   "cfdw",   "id",   "txrw", "txjm", "txnr"};
  const QString select = SelectList(kColumns, present);
  // Rows that cannot fall on the day stay in the engine: one-off reminders of another day and
  // reminders whose date range misses it (two seconds of slack for rounding to the second), and
  // weekly ones of another weekday (whichever day their moment rounds to).
  const qint64 day = date.DayNumber();
  const double first = date.DatePart().Value() - 2.0 / 86400;
  const double last = date.DatePart().Value() + 1 + 2.0 / 86400;
  const QString sql =
      QStringLiteral(
          "select %1 from txsj where (bytx=0 or bytx=1 or bytx is null) and not ("
          "typeof(ksdate) in ('real','integer') and typeof(jsdate) in ('real','integer') and "
          "((txfs=0 and (ksdate<? or ksdate>=?)) or (abs(jsdate-ksdate)>? and "
          "(ksdate>=? or jsdate<?)) or (txfs=2 and ksdate>=0 and "
          "(cast(ksdate as integer)-?)%7<>0 and (cast(ksdate+? as integer)-?)%7<>0))) "
          "order by id")
          .arg(select);
  QString error;
  detail::Statement statement = detail::Prepare(connection_.Handle(), sql, &error);
  if (!statement ||
      !detail::BindValues(statement.get(),
                          {first, last, 2.0 / 86400, last, first, day, 1.0 / 86400, day}, 1,
                          &error)) {
    return false;
  }
  sqlite3_stmt *st = statement.get();
  const auto text = [st](int c) { return ColumnText(st, c); };
  const auto moment = [st](int c) { return ColumnMoment(st, c); };
  const DayMatcher matcher(date, calendar_);
  ReminderRecord r;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    // Each mode's rule reads only some columns; the others are not fetched.
    r.txfs = sqlite3_column_int(st, 2);
    r.ksdate = moment(0);
    r.jsdate = moment(1);
    const bool calendarDay = r.txfs == kModeMonthly || r.txfs == kModeYearly;
    const bool loop = r.txfs == kModeLoop;
    r.nltx = calendarDay ? sqlite3_column_int(st, 5) : 0;
    r.nlsj = calendarDay && r.nltx != 0 ? text(3) : QString();
    r.txgl = r.txfs == kModeDaily || loop ? text(4) : QString();
    r.cfsj = loop ? sqlite3_column_int(st, 6) : 0;
    r.cfdw = loop ? sqlite3_column_int(st, 7) : 0;
    if (!matcher.Matches(r)) continue;
    r.id = sqlite3_column_int(st, 8);
    r.txrw = sqlite3_column_int(st, 9);
    r.txjm = sqlite3_column_int64(st, 10) != 0 ? 1 : 0;
    r.txnr = CutContent(text(11), kMemoryContentBytes);
    visit(r);
  }
  return rc == SQLITE_DONE;
}

bool ReminderStore::ReadRows(const QStringList &present, bool resetInMemory,
                             const std::function<void(ReminderRecord &)> &take) {
  // The columns the list keeps, in one pass straight from the engine; only the first 60
  // characters of the content are fetched, which always hold its first 60 bytes. A column an old
  // table lacks reads as Null.
  static const char *const kColumns[] = {
      "id",   "ksdate", "jsdate", "nlsj", "qzzx", "gjys", "tqsj",   "cfsj", "txfs", "txrw", "txzt",
      "txjh", "txlx",   "txbt",   "txjm", "txnr", "txyy", "txwy",   "txcx", "txgl", "nltx", "txdz",
      "jmtx", "gzjd",   "gbsj",   "cfdw", "xhcs", "bytx", "txdate", "cftx", "gqtx"};
  const QString select = SelectList(kColumns, present);
  // Without writing, the resets of a load are applied to the records read instead.
  QString where = resetInMemory ? QStringLiteral("(bytx=0 or bytx=1 or bytx is null)")
                                : QStringLiteral("bytx=0");
  QString error;
  detail::Statement statement = detail::Prepare(
      connection_.Handle(),
      QStringLiteral("select %1 from txsj where %2 order by id").arg(select, where), &error);
  if (!statement) return false;
  sqlite3_stmt *st = statement.get();

  const auto integer = [st](int c) { return sqlite3_column_int(st, c); };
  const auto flag = [st](int c) { return sqlite3_column_int64(st, c) != 0 ? 1 : 0; };
  const auto text = [st](int c) { return ColumnText(st, c); };
  const auto moment = [st](int c) { return ColumnMoment(st, c); };
  // Most rows carry the same kind text; sharing one copy saves memory per reminder.
  QString sharedKind;
  const DateTime now = Now();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    ReminderRecord r;
    r.id = integer(0);
    r.ksdate = moment(1);
    r.jsdate = moment(2);
    r.nlsj = text(3);
    r.cfsj = integer(7);
    r.txfs = integer(8);
    r.txrw = integer(9);
    r.txjm = flag(14);
    r.txnr = CutContent(text(15), kMemoryContentBytes);
    r.txgl = text(19);
    r.nltx = integer(20);
    r.cfdw = integer(25);
    r.bytx = integer(27);
    r.qzzx = flag(4);
    r.gjys = integer(5);
    r.tqsj = integer(6);
    r.txzt = integer(10);
    r.txjh = integer(11);
    r.txlx = text(12);
    if (r.txlx == sharedKind) {
      r.txlx = sharedKind;
    } else {
      sharedKind = r.txlx;
    }
    r.txbt = text(13);
    r.txyy = text(16);
    r.txwy = text(17);
    r.txcx = text(18);
    r.txdz = integer(21);
    r.jmtx = flag(22);
    r.gzjd = integer(23);
    r.gbsj = integer(24);
    r.xhcs = integer(26);
    r.txdate = moment(28);
    r.cftx = integer(29);
    r.gqtx = integer(30);
    if (resetInMemory) {
      r.bytx = 0;
      if (r.txfs == kModeLoop) {
        r.txdate = r.ksdate;
        r.cftx = 1;
      }
    }
    if (r.cftx == 1 && r.cfdw == kUnitFreshMinutes && NotBefore(now, r.ksdate) &&
        NotBefore(now, r.txdate)) {
      r.txdate = now;
    }
    take(r);
  }
  return rc == SQLITE_DONE;
}

ReminderRecord ReminderStore::ReadCurrentRow(bool fullContent) const {
  ReminderRecord r;
  r.id = cursor_.GetInt("id");
  r.ksdate = cursor_.GetDateTime("ksdate");
  r.jsdate = cursor_.GetDateTime("jsdate");
  r.nlsj = cursor_.GetText("nlsj");
  r.qzzx = cursor_.GetBool("qzzx") ? 1 : 0;
  r.gjys = cursor_.GetInt("gjys");
  r.tqsj = cursor_.GetInt("tqsj");
  r.cfsj = cursor_.GetInt("cfsj");
  r.txfs = cursor_.GetInt("txfs");
  r.txrw = cursor_.GetInt("txrw");
  r.txzt = cursor_.GetInt("txzt");
  r.txjh = cursor_.GetInt("txjh");
  r.txlx = cursor_.GetText("txlx");
  r.txjm = cursor_.GetBool("txjm") ? 1 : 0;
  r.txbt = cursor_.GetText("txbt");
  r.txnr = cursor_.GetText("txnr");
  if (!fullContent) r.txnr = CutContent(r.txnr, kMemoryContentBytes);
  r.txyy = cursor_.GetText("txyy");
  r.txwy = cursor_.GetText("txwy");
  r.txcx = cursor_.GetText("txcx");
  r.txgl = cursor_.GetText("txgl");
  r.nltx = cursor_.GetInt("nltx");
  r.txdz = cursor_.GetInt("txdz");
  r.jmtx = cursor_.GetBool("jmtx") ? 1 : 0;
  r.gzjd = cursor_.GetInt("gzjd");
  r.gbsj = cursor_.GetInt("gbsj");
  r.cfdw = cursor_.GetInt("cfdw");
  r.xhcs = cursor_.GetInt("xhcs");
  r.bytx = cursor_.GetInt("bytx");
  return r;
}

void ReminderStore::WriteColumns(const ReminderRecord &r) {
  cursor_.SetDateTime("ksdate", r.ksdate);
  cursor_.SetDateTime("jsdate", r.jsdate);
  cursor_.SetText("nlsj", r.nlsj);
  cursor_.SetBool("qzzx", r.qzzx != 0);
  cursor_.SetInt("gjys", r.gjys);
  cursor_.SetInt("tqsj", r.tqsj);
  cursor_.SetInt("cfsj", r.cfsj);
  cursor_.SetInt("txfs", r.txfs);
  cursor_.SetInt("txrw", r.txrw);
  cursor_.SetInt("txzt", r.txzt);
  cursor_.SetInt("txjh", r.txjh);
  cursor_.SetText("txlx", r.txlx);
  cursor_.SetBool("txjm", r.txjm != 0);
  cursor_.SetText("txbt", r.txbt);
  cursor_.SetText("txnr", r.txnr);
  cursor_.SetText("txyy", r.txyy);
  cursor_.SetText("txwy", r.txwy);
  cursor_.SetText("txcx", r.txcx);
  cursor_.SetInt("nltx", r.nltx);
  cursor_.SetInt("txdz", r.txdz);
  cursor_.SetDateTime("gxdate", Now());
  cursor_.SetBool("jmtx", r.jmtx != 0);
  cursor_.SetInt("gzjd", r.gzjd);
  cursor_.SetInt("gbsj", r.gbsj);
  cursor_.SetInt("cfdw", r.cfdw);
  cursor_.SetInt("xhcs", r.xhcs);
  cursor_.SetText("txgl", r.txgl);
  cursor_.SetInt("gqtx", r.gqtx);
  cursor_.SetInt("cftx", r.txfs == kModeLoop ? 1 : 0);
  cursor_.SetDateTime("txdate", r.ksdate);
}

int ReminderStore::Save(ReminderRecord &record) {
  if (!connection_.IsOpen()) return 0;
  const bool change = record.id > 0;
  int storedBytx = 0;
  if (change) {
    if (!cursor_.OpenSql(QStringLiteral("select * from txsj where id=?"), {record.id}) ||
        cursor_.RecordCount() != 1) {
      cursor_.Close();
      return 0;
    }
    storedBytx = cursor_.GetInt("bytx");
  } else {
    if (!cursor_.OpenSql(QStringLiteral("select * from txsj limit 1")) || !cursor_.AddNew()) {
      cursor_.Close();
      return 0;
    }
    // A new row is never set aside.
    cursor_.SetInt("bytx", 0);
  }
  WriteColumns(record);
  if (!cursor_.Update()) {
    cursor_.CancelUpdate();
    cursor_.Close();
    return 0;
  }
  const qint64 newId = change ? record.id : cursor_.LastInsertId();
  cursor_.Close();

  record.cftx = record.txfs == kModeLoop ? 1 : 0;
  record.txdate = record.ksdate;
  record.freshLoop = false;
  const DateTime now = Now();
  if (record.cftx == 1 && record.cfdw == kUnitFreshMinutes && NotBefore(now, record.ksdate)) {
    record.txdate = now;
    record.freshLoop = true;
  }
  record.firings = 0;
  record.txnr = CutContent(record.txnr, kMemoryContentBytes);

  if (change) {
    const int index = IndexOf(record.id);
    if (storedBytx == 0 && index >= 0) {
      records_[static_cast<std::size_t>(index)] = record;
      scanner_.Invalidate(static_cast<std::size_t>(index));
    }
  } else {
    record.id = static_cast<int>(newId);
    record.bytx = 0;
    records_.push_back(record);
    scanner_.Appended(records_.size() - 1);
  }
  return 1;
}

int ReminderStore::Delete(int id, const QString &scope) {
  if (scope == QStringLiteral("选中")) {
    if (!connection_.Execute(QStringLiteral("delete from txsj where id=?"), {id})) return 0;
    const int index = IndexOf(id);
    if (index >= 0) {
      records_.erase(records_.begin() + index);
      scanner_.InvalidateAll();
    }
    return 1;
  }
  if (scope == QStringLiteral("全部")) {
    if (!connection_.Execute(QStringLiteral("delete from txsj"))) return 0;
    records_.clear();
    scanner_.InvalidateAll();
    return 1;
  }
  return 0;
}

int ReminderStore::IndexOf(int id) const {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

ReminderRecord *ReminderStore::RecordById(int id) {
  const int index = IndexOf(id);
  return index < 0 ? nullptr : &records_[static_cast<std::size_t>(index)];
}

int ReminderStore::StatusIcon(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return 0;
  ReminderRecord &r = records_[static_cast<std::size_t>(index)];
  if (r.bytx != 0) return 8;
  const int lunar = r.nltx == 1 ? 4 : 0;
  if (r.txzt == 1) return 3 + lunar;
  if (r.txzt != 0) return 0;
  const DateTime now = Now();
  const auto before = [&](DateTime x) { return !NotBefore(now, x); };
  const int plain = r.cfsj < 1 ? 0 : 2;
  if (r.HasDateRange()) {
    if (before(r.jsdate)) {
      if (r.cftx == 1 && before(r.txdate)) return 2 + lunar;
      return plain + lunar;
    }
    if (r.cftx != 1) return 1 + lunar;
    return (before(r.txdate) ? 2 : 1) + lunar;
  }
  if (r.cftx == 1) {
    if (r.txfs == kModeOnce) return (before(r.txdate) ? 2 : 1) + lunar;
    if (before(r.txdate) || r.cfsj != 0) return 2 + lunar;
    // A repeat whose moment passed without an interval is over.
    r.cftx = 0;
    scanner_.Invalidate(static_cast<std::size_t>(index));
    return lunar;
  }
  if (r.txfs == kModeOnce) return (before(r.ksdate) ? plain : 1) + lunar;
  return plain + lunar;
}

QString ReminderStore::ContentOf(int id) {
  if (!cursor_.OpenSql(QStringLiteral("select id,txnr from txsj where id=?"), {id}) ||
      cursor_.RecordCount() < 1) {
    cursor_.Close();
    return {};
  }
  const QString text = cursor_.GetText("txnr");
  cursor_.Close();
  return text;
}

void ReminderStore::FillRowTexts(const ReminderRecord &r, ReminderRow &row,
                                 int contentBytes) const {
  row.id = r.id;
  if (r.txjm == 1) {
    row.date = kProtectedDate;
    row.time = kProtectedTime;
    row.text = kProtectedText;
    return;
  }
  if (r.nltx == 1) {
    row.date = r.nlsj.split(QLatin1Char('-')).mid(0, 3).join(QLatin1Char('-'));
  } else {
    row.date = FormatDateTime(r.ksdate, 1);
  }
  row.time = FormatDateTime(r.ksdate, 2);
  if (r.txfs == kModeLoop && r.cfdw == kUnitFreshMinutes) {
    row.date = FormatDateTime(r.txdate, 1);
    row.time = FormatDateTime(r.txdate, 2);
  }
  row.text = RowContentText(r, contentBytes);
}

QString RowContentText(const ReminderRecord &r, int contentBytes) {
  if (r.txjm == 1) return kProtectedText;
  const QString mode = r.txfs == kModeLoop
                           ? QStringLiteral("(循环)[%1%2]").arg(r.cfsj).arg(UnitText(r.cfdw))
                           : QStringLiteral("(") + ModeText(r.txfs) + QStringLiteral(")");
  return mode + (r.txrw > 0 ? TaskText(r.txrw) : CutContent(r.txnr, contentBytes));
}

void ReminderStore::FillList(ReminderRows &list) {
  list.clear();
  list.reserve(records_.size());
  for (const ReminderRecord &r : records_) {
    ReminderRow row;
    row.id = r.id;
    if (r.txjm == 1) {
      row.date = kProtectedDate;
      row.time = kProtectedTime;
      row.text = kProtectedText;
    } else {
      row.date = FormatDateTime(r.txdate, 1);
      row.time = FormatDateTime(r.txdate, 2);
      row.text = r.txfs == kModeLoop ? QStringLiteral("(循环)[%1]").arg(r.cfsj)
                                     : QStringLiteral("(") + ModeText(r.txfs) + QStringLiteral(")");
      row.text += r.txrw > 0 ? TaskText(r.txrw) : r.txnr;
    }
    list.push_back(std::move(row));
  }
  // Date and time texts in these fixed formats sort as the moments do; protected rows, whose
  // stars sort before any digit, stay together at the top in list order.
  std::stable_sort(list.begin(), list.end(), [](const ReminderRow &a, const ReminderRow &b) {
    const int byDate = a.date.compare(b.date);
    return byDate != 0 ? byDate < 0 : a.time < b.time;
  });
  RefreshIcons(list);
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
    const ReminderRecord &last = records_.back();
    ReminderRow fresh;
    FillRowTexts(last, fresh, kMemoryContentBytes);
    if (setIcon) fresh.icon = StatusIcon(static_cast<int>(records_.size()) - 1);
    list.push_back(std::move(fresh));
    return;
  }
  if (static_cast<std::size_t>(row) >= list.size()) return;
  ReminderRow &target = list[static_cast<std::size_t>(row)];
  // A row set aside is not in memory: draw it from the table.
  if (cursor_.OpenSql(QStringLiteral("select * from txsj where id=?"), {id}) &&
      cursor_.RecordCount() >= 1 && cursor_.GetInt("bytx") != 0) {
    ReminderRecord stored = ReadCurrentRow(true);
    // A "分~" loop shows its base moment, which only the table row holds here.
    stored.txdate = cursor_.GetDateTime("txdate");
    cursor_.Close();
    FillRowTexts(stored, target, 50);
    if (setIcon) target.icon = 8;
    return;
  }
  cursor_.Close();
  const int index = IndexOf(id);
  if (index < 0) return;
  FillRowTexts(records_[static_cast<std::size_t>(index)], target, kMemoryContentBytes);
  if (setIcon) target.icon = StatusIcon(index);
}

int ReminderStore::SetPaused(ReminderRows &list, int id, int row, const QString &action) {
  const bool pause = action == QStringLiteral("暂停");
  if (!pause && action != QStringLiteral("提醒")) return 0;
  if (!connection_.Execute(QStringLiteral("update txsj set txzt=? where id=?"),
                           {pause ? 1 : 0, id})) {
    return 0;
  }
  const int index = IndexOf(id);
  ReminderRow *target = row >= 0 && static_cast<std::size_t>(row) < list.size()
                            ? &list[static_cast<std::size_t>(row)]
                            : nullptr;
  if (index < 0) return 1;
  ReminderRecord &r = records_[static_cast<std::size_t>(index)];
  scanner_.Invalidate(static_cast<std::size_t>(index));
  if (pause) {
    r.txzt = 1;
    if (target) target->icon = r.nltx == 1 ? 7 : 3;
    return 1;
  }
  r.txzt = 0;
  if (target) target->icon = StatusIcon(index);
  const DateTime now = Now();
  if (r.cftx == 1 && r.cfdw == kUnitFreshMinutes && NotBefore(now, r.ksdate)) {
    r.txdate = now;
    if (target) target->time = FormatDateTime(r.txdate, 2);
  }
  return 1;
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
  ReminderRecord *r = RecordById(id);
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
  ReminderRecord &r = records_[static_cast<std::size_t>(index)];
  if (r.txfs == kModeLoop) {
    r.txzt = 1;
  } else {
    r.cftx = 0;
  }
  scanner_.Invalidate(static_cast<std::size_t>(index));
  return index;
}

ReminderRecord ReminderStore::LoadById(int id) {
  ReminderRecord r;
  if (cursor_.OpenSql(QStringLiteral("select * from txsj where id=?"), {id}) &&
      cursor_.RecordCount() >= 1) {
    r = ReadCurrentRow(true);
  }
  cursor_.Close();
  return r;
}

int ReminderStore::IsProtected(int id) const {
  const int index = IndexOf(id);
  return index < 0 ? 0 : records_[static_cast<std::size_t>(index)].txjm;
}

std::vector<ReminderRecord> ReminderStore::DueNow() { return scanner_.DueNow(records_, Now()); }

std::vector<ReminderRecord> ReminderStore::RemindersOnDate(DateTime date) const {
  return quellora::RemindersOnDate(records_, date, calendar_);
}

}  // namespace quellora

namespace quellora {

QString ReminderStore::ReadLockDigest() {
  const QString digest = quellora::ReadLockDigest(cursor_);
  cursor_.Close();
  return digest;
}

bool ReminderStore::WriteLockDigest(const QString &digest) {
  const bool written = quellora::WriteLockDigest(cursor_, digest);
  cursor_.Close();
  return written;
}

}  // namespace quellora
