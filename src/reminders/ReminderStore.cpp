#include "reminders/ReminderStore.h"

#include "common/Clock.h"
#include "common/Gbk.h"
#include "db/LockDigest.h"

#include <QStringList>

#include <algorithm>

namespace quellora {
namespace {

const QString kProtectedDate = QStringLiteral("****-**-**");
const QString kProtectedTime = QStringLiteral("**:**:**");
const QString kProtectedText = QStringLiteral("********");

// A text of at most this many UTF-16 units takes at most 2 bytes per unit in GBK/GB18030 (a
// surrogate pair is two units and four bytes), so it needs no cut.
QString CutContent(const QString &text, int bytes) {
  if (text.size() * 2 <= bytes) return text;
  return GbkCut(text, bytes);
}

int ColumnOf(const DbRecordset &rs, const char *name) {
  const QString wanted = QString::fromLatin1(name);
  for (int i = 0; i < rs.FieldCount(); ++i) {
    if (rs.FieldName(i).compare(wanted, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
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

void ReminderStore::Close() {
  cursor_.Close();
  connection_.Close();
}

bool ReminderStore::Load() {
  if (!connection_.IsOpen()) return false;
  if (!cursor_.OpenSql(QStringLiteral("select * from txsj limit 1"))) return false;
  if (cursor_.FieldCount() < 35) {
    cursor_.Close();
    // Tables of older versions lack the repeat columns; a table that has them refuses harmlessly.
    connection_.Execute(QStringLiteral("alter table txsj add txdate DATETIME"));
    connection_.Execute(QStringLiteral("alter table txsj add cftx int"));
    connection_.Execute(QStringLiteral("alter table txsj add gqtx int"));
  }
  if (!cursor_.OpenSql(QStringLiteral("select count(*) from txsj"))) return false;
  const int count = cursor_.GetInt(0);
  cursor_.Close();
  if (count <= 0) {
    // An emptied table (after a restore of an empty data set) must not leave the old reminders
    // firing from memory.
    records_.clear();
    scanner_.InvalidateAll();
    return true;
  }

  if (connection_.BeginTransaction() == 0) return false;
  // Rows written without a bytx value count as not set aside, like the ones reset here.
  const bool reset =
      connection_.Execute(QStringLiteral("update txsj set bytx=0 where bytx=1 or bytx is null")) &&
      connection_.Execute(QStringLiteral("update txsj set txdate=ksdate,cftx=1 where txfs=5"));
  if (!reset || !connection_.CommitTransaction()) {
    connection_.RollbackTransaction();
    return false;
  }

  if (!cursor_.OpenSql(QStringLiteral("select * from txsj where bytx=0 order by id"))) return false;
  const int rows = cursor_.RecordCount();
  const DateTime now = Now();
  std::vector<ReminderRecord> loaded(static_cast<std::size_t>(std::max(rows, 0)));

  enum Col {
    id,
    ksdate,
    jsdate,
    nlsj,
    qzzx,
    gjys,
    tqsj,
    cfsj,
    txfs,
    txrw,
    txzt,
    txjh,
    txlx,
    txbt,
    txjm,
    txnr,
    txyy,
    txwy,
    txcx,
    txgl,
    nltx,
    txdz,
    jmtx,
    gzjd,
    gbsj,
    cfdw,
    xhcs,
    bytx,
    txdate,
    cftx,
    gqtx,
    kCount
  };
  static const char *const kNames[kCount] = {
      "id",   "ksdate", "jsdate", "nlsj", "qzzx", "gjys", "tqsj",   "cfsj", "txfs", "txrw", "txzt",
      "txjh", "txlx",   "txbt",   "txjm", "txnr", "txyy", "txwy",   "txcx", "txgl", "nltx", "txdz",
      "jmtx", "gzjd",   "gbsj",   "cfdw", "xhcs", "bytx", "txdate", "cftx", "gqtx"};
  int pos[kCount];
  for (int c = 0; c < kCount; ++c) pos[c] = ColumnOf(cursor_, kNames[c]);
  // A missing column reads as Null (0, "", the zero date).
  const auto i = [&](int c) { return pos[c] < 0 ? 0 : cursor_.GetInt(pos[c]); };
  const auto b = [&](int c) { return pos[c] >= 0 && cursor_.GetBool(pos[c]) ? 1 : 0; };
  const auto d = [&](int c) { return pos[c] < 0 ? DateTime() : cursor_.GetDateTime(pos[c]); };
  const auto t = [&](int c) { return pos[c] < 0 ? QString() : cursor_.GetText(pos[c]); };

  for (std::size_t n = 0; n < loaded.size(); ++n) {
    ReminderRecord &r = loaded[n];
    r.id = i(id);
    r.tqsj = i(tqsj);
    r.gjys = i(gjys);
    r.cfsj = i(cfsj);
    r.txfs = i(txfs);
    r.txrw = i(txrw);
    r.txzt = i(txzt);
    r.txjh = i(txjh);
    r.nltx = i(nltx);
    r.txdz = i(txdz);
    r.gzjd = i(gzjd);
    r.gbsj = i(gbsj);
    r.cfdw = i(cfdw);
    r.xhcs = i(xhcs);
    r.cftx = i(cftx);
    r.gqtx = i(gqtx);
    r.qzzx = b(qzzx);
    r.txjm = b(txjm);
    r.jmtx = b(jmtx);
    r.ksdate = d(ksdate);
    r.jsdate = d(jsdate);
    r.txdate = d(txdate);
    r.nlsj = t(nlsj);
    r.txlx = t(txlx);
    r.txbt = t(txbt);
    r.txyy = t(txyy);
    r.txwy = t(txwy);
    r.txcx = t(txcx);
    r.txgl = t(txgl);
    r.txnr = CutContent(t(txnr), kMemoryContentBytes);
    if (r.cftx == 1 && r.cfdw == kUnitFreshMinutes && NotBefore(now, r.ksdate) &&
        NotBefore(now, r.txdate)) {
      r.txdate = now;
    }
    if (!cursor_.MoveNext() && n + 1 < loaded.size()) {
      loaded.resize(n + 1);
      break;
    }
  }
  cursor_.Close();
  records_ = std::move(loaded);
  scanner_.InvalidateAll();
  return true;
}

bool ReminderStore::LoadWithoutWriting() {
  if (!connection_.IsOpen() || connection_.BeginTransaction() == 0) return false;
  const bool loaded = Load();
  connection_.RollbackTransaction();
  return loaded;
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
  for (ReminderRow &row : list) row.icon = StatusIcon(IndexOf(row.id));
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
    const ReminderRecord stored = ReadCurrentRow(true);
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
