/*
 * Keeps one table of the reminder columns and builds everything else from it: the select lists,
 * the reads from an SQLite statement, the writes through a DbRecordset, and the exchange of single
 * values as text or QVariant. The select list and the row reader must be given the same use bits,
 * since both walk the table in order and skip columns whose uses lack them, which keeps result
 * positions and fields aligned. Mode, Task, Unit and Rule columns carry no member pointer; they
 * are reached through ReminderColumnInt and SetReminderColumnInt, which name the record's enum
 * fields directly.
 */
#include "reminders/ReminderColumns.h"

#include "common/DateTime.h"
#include "db/DbRecordset.h"
#include "db/SqlSupport.h"

#include <QDateTime>

#include <sqlite3.h>

#include <limits>

namespace quellora {
namespace {

using R = ReminderRecord;
// kAll covers load, edit and save; kListed adds what the list rows need.
constexpr unsigned kAll = kUseLoad | kUseById | kUseSave;
constexpr unsigned kListed = kAll | kUseList;

// Each entry fills only the member pointer its kind uses: number for Number and Flag, text for
// Text, moment for Moment; Mode, Task, Unit and Rule leave all three null. id, bytx, txdate and
// cftx lack kUseSave, so Save never writes them through this table.
const ReminderColumn kColumns[] = {
    {"id", ColumnKind::Number, kUseLoad | kUseById | kUseList, &R::id},
    {"ksdate", ColumnKind::Moment, kListed, nullptr, nullptr, &R::ksdate},
    {"jsdate", ColumnKind::Moment, kListed, nullptr, nullptr, &R::jsdate},
    {"nlsj", ColumnKind::Text, kListed, nullptr, &R::nlsj},
    {"qzzx", ColumnKind::Flag, kAll, &R::qzzx},
    {"gjys", ColumnKind::Number, kAll, &R::gjys},
    {"tqsj", ColumnKind::Number, kAll, &R::tqsj},
    {"cfsj", ColumnKind::Number, kListed, &R::cfsj},
    {"txfs", ColumnKind::Mode, kListed},
    {"txrw", ColumnKind::Task, kListed},
    {"txzt", ColumnKind::Number, kListed, &R::txzt},
    {"txjh", ColumnKind::Number, kAll, &R::txjh},
    // The kind and the title are written and edited, never read from the list: a load leaves
    // them out, which spares an allocation per reminder.
    {"txlx", ColumnKind::Text, kUseById | kUseSave, nullptr, &R::txlx},
    {"txbt", ColumnKind::Text, kUseById | kUseSave, nullptr, &R::txbt},
    {"txjm", ColumnKind::Flag, kListed, &R::txjm},
    {"txnr", ColumnKind::Text, kListed, nullptr, &R::txnr},
    {"txyy", ColumnKind::Text, kAll, nullptr, &R::txyy},
    {"txwy", ColumnKind::Text, kAll, nullptr, &R::txwy},
    {"txcx", ColumnKind::Text, kAll, nullptr, &R::txcx},
    {"txgl", ColumnKind::Text, kAll, nullptr, &R::txgl},
    {"nltx", ColumnKind::Number, kListed, &R::nltx},
    {"txdz", ColumnKind::Number, kAll, &R::txdz},
    {"jmtx", ColumnKind::Flag, kAll, &R::jmtx},
    {"gzjd", ColumnKind::Number, kAll, &R::gzjd},
    {"gbsj", ColumnKind::Number, kAll, &R::gbsj},
    {"cfdw", ColumnKind::Unit, kListed},
    {"xhcs", ColumnKind::Number, kAll, &R::xhcs},
    // Set aside and repeat state belong to the table and the list; Save derives them.
    {"bytx", ColumnKind::Number, kUseLoad | kUseById | kUseList, &R::bytx},
    {"txdate", ColumnKind::Moment, kUseLoad | kUseList, nullptr, nullptr, &R::txdate},
    {"cftx", ColumnKind::Number, kUseLoad | kUseList, &R::cftx},
    {"gqtx", ColumnKind::Number, kUseLoad | kUseSave, &R::gqtx},
    {"jjgz", ColumnKind::Rule, kListed},
    {"cqqx", ColumnKind::Number, kListed, &R::cqqx},
    {"hxdn", ColumnKind::Flag, kListed, &R::hxdn},
    {"tzfs", ColumnKind::Number, kListed, &R::tzfs},
};

// Moments are stored as day numbers; a text moment (an import from elsewhere) is read as ISO.
DateTime MomentOf(sqlite3_stmt *st, int c) {
  // Integer and float day numbers are both read as a double, so a fractional part is kept.
  switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return DateTime(sqlite3_column_double(st, c));
    case SQLITE_TEXT:
      return DateTime::FromQDateTime(QDateTime::fromString(ColumnText(st, c), Qt::ISODate));
    default:
      // Null, which is also what a column the table lacks is selected as, and blob values give a
      // default DateTime.
      return DateTime();
  }
}

}  // namespace

// Both bounds are widened to qint64 so the comparison cannot overflow: 3000000000 becomes
// 2147483647, and -5000000000 becomes -2147483648.
int ClampedInt(qint64 value) {
  constexpr qint64 kLeast = std::numeric_limits<int>::min();
  constexpr qint64 kMost = std::numeric_limits<int>::max();
  return static_cast<int>(value < kLeast ? kLeast : value > kMost ? kMost : value);
}

std::span<const ReminderColumn> ReminderColumns() { return kColumns; }

// qstricmp compares without case, so "TXBT" finds txbt; an unknown name gives nullptr.
const ReminderColumn *FindReminderColumn(const char *name) {
  for (const ReminderColumn &column : kColumns) {
    if (qstricmp(name, column.name) == 0) return &column;
  }
  return nullptr;
}

// Walks the table in the same order and with the same use filter as ReadReminderRow, so the n-th
// selected expression is the n-th column read.
QString ReminderSelectList(unsigned use, const QStringList &present, bool cutContent) {
  QStringList select;
  for (const ReminderColumn &column : kColumns) {
    if ((column.uses & use) == 0) continue;
    const QString name = QLatin1String(column.name);
    if (!present.contains(name)) {
      // A placeholder instead of dropping the column keeps every later result column at its
      // position.
      select << QStringLiteral("null");
    } else if (cutContent && name == QLatin1String("txnr")) {
      // The first 60 characters always hold the first 60 bytes.
      select << QStringLiteral("substr(txnr,1,%1)").arg(kMemoryContentBytes);
    } else {
      select << name;
    }
  }
  // With kUseById and txlx absent from present, the list reads "...,null,txbt,..." with txlx's
  // place held.
  return select.join(u',');
}

// Every int-valued kind shares one path: the 64-bit value is clamped, then SetReminderColumnInt
// picks the field and any enum cast.
void ReadReminderColumn(sqlite3_stmt *st, int c, const ReminderColumn &column, ReminderRecord &r) {
  switch (column.kind) {
    case ColumnKind::Flag:
      r.*column.number = sqlite3_column_int64(st, c) != 0 ? 1 : 0;
      break;
    case ColumnKind::Text:
      r.*column.text = ColumnText(st, c);
      break;
    case ColumnKind::Moment:
      r.*column.moment = MomentOf(st, c);
      break;
    case ColumnKind::Number:
    case ColumnKind::Mode:
    case ColumnKind::Task:
    case ColumnKind::Unit:
    case ColumnKind::Rule:
      SetReminderColumnInt(r, column, ClampedInt(sqlite3_column_int64(st, c)));
      break;
  }
}

void ReadReminderRow(sqlite3_stmt *st, unsigned use, ReminderRecord &r) {
  // c counts selected columns, not table rows: with kUseById, txdate, cftx and gqtx are skipped,
  // so jjgz is read from the result column right after bytx.
  int c = 0;
  for (const ReminderColumn &column : kColumns) {
    if ((column.uses & use) == 0) continue;
    ReadReminderColumn(st, c++, column, r);
  }
}

// Each case returns the cursor setter's own result; Flag is written as a bool and the enum kinds
// as their integer codes.
bool WriteReminderColumn(DbRecordset &cursor, const ReminderColumn &column,
                         const ReminderRecord &r) {
  switch (column.kind) {
    case ColumnKind::Flag:
      return cursor.SetBool(column.name, r.*column.number != 0);
    case ColumnKind::Text:
      return cursor.SetText(column.name, r.*column.text);
    case ColumnKind::Moment:
      return cursor.SetDateTime(column.name, r.*column.moment);
    case ColumnKind::Number:
    case ColumnKind::Mode:
    case ColumnKind::Task:
    case ColumnKind::Unit:
    case ColumnKind::Rule:
      return cursor.SetInt(column.name, ReminderColumnInt(r, column));
  }
  // Reached only for a kind value outside the enumerators.
  return false;
}

// The table holds exactly one column of each enum kind, so the kind alone names the field; Number
// and Flag go through the number pointer.
int ReminderColumnInt(const ReminderRecord &r, const ReminderColumn &column) {
  switch (column.kind) {
    case ColumnKind::Mode:
      return static_cast<int>(r.txfs);
    case ColumnKind::Task:
      return static_cast<int>(r.txrw);
    case ColumnKind::Unit:
      return static_cast<int>(r.cfdw);
    case ColumnKind::Rule:
      return static_cast<int>(r.jjgz);
    default:
      return r.*column.number;
  }
}

// Rule goes through WorkdayRuleOf, so an out-of-range code becomes Unknown; the other casts keep
// whatever integer they are given.
void SetReminderColumnInt(ReminderRecord &r, const ReminderColumn &column, int value) {
  switch (column.kind) {
    case ColumnKind::Mode:
      r.txfs = static_cast<ReminderMode>(value);
      break;
    case ColumnKind::Task:
      r.txrw = static_cast<ReminderTask>(value);
      break;
    case ColumnKind::Unit:
      r.cfdw = static_cast<LoopUnit>(value);
      break;
    case ColumnKind::Rule:
      r.jjgz = WorkdayRuleOf(value);
      break;
    default:
      r.*column.number = value;
  }
}

// Flag and enum kinds come back as int; a Weekly txfs gives QVariant(2).
QVariant ReminderColumnValue(const ReminderRecord &r, const ReminderColumn &column) {
  switch (column.kind) {
    case ColumnKind::Text:
      return r.*column.text;
    case ColumnKind::Moment:
      return MomentText(r.*column.moment);
    default:
      return ReminderColumnInt(r, column);
  }
}

// Numeric kinds use toInt: "" and "12abc" fail and leave the record as it was. A Flag given "5"
// stores 5, since this path does not collapse it to 1.
bool SetReminderColumnFromText(ReminderRecord &r, const ReminderColumn &column,
                               const QString &text) {
  switch (column.kind) {
    case ColumnKind::Text:
      r.*column.text = text;
      return true;
    case ColumnKind::Moment: {
      // Only a parsed moment is assigned; a failed parse leaves the field untouched.
      const auto moment = ParseMomentText(text);
      if (moment) r.*column.moment = *moment;
      return moment.has_value();
    }
    default: {
      bool ok = false;
      const int value = text.toInt(&ok);
      if (ok) SetReminderColumnInt(r, column, value);
      return ok;
    }
  }
}

}  // namespace quellora
