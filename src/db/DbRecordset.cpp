/*
 * Runs a query on a connection's shared session, copies every result row into memory and serves it
 * through a cursor, per-field getters and setters, edits written back to the table, and searches.
 * Cells are stored row-major as a kind byte plus a 64-bit value, with texts in a text pool and
 * blobs in a vector that both grow until Reset. Rows can be written back only when every column
 * that comes from a table comes from the same table and the result holds that table's INTEGER
 * PRIMARY KEY column, whose values address the UPDATE and DELETE by rowid. Attach must come before
 * any Open. A pending edit lives in a separate buffer and is written by Update or by FlushEdit
 * before any move, AddNew or search. Errors go to the session, so the connection's LastErrorText
 * shows them too.
 */
#include "db/DbRecordset.h"

#include "common/Gbk.h"
#include "db/DbConnection.h"
#include "db/DbSession.h"
#include "db/SqlSupport.h"

#include <QLocale>
#include <QRegularExpression>

#include <bit>
#include <cmath>
#include <limits>

namespace quellora {
namespace {

using detail::ErrorOf;
using detail::Prepare;
using detail::Statement;

// The callers pass upper-cased text, so the prefixes are given in upper case.
bool StartsWithAny(const QString &text, std::initializer_list<const char *> prefixes) {
  for (const char *prefix : prefixes) {
    if (text.startsWith(QLatin1String(prefix))) return true;
  }
  return false;
}

// The kind and size of a column from its declared type, as the schema states it.
void Classify(const QString &declared, DbFieldType *type, int *size) {
  // A text type with a length becomes Text with that size: " varchar( 40 ) " is trimmed and
  // upper-cased to "VARCHAR( 40 )", which matches, giving size 40.
  static const QRegularExpression sized(
      QStringLiteral(R"(^(?:TEXT|N?VARCHAR|N?CHAR|CHARACTER)\s*\(\s*(\d+)\s*\)$)"));
  const QString t = declared.trimmed().toUpper();
  const QRegularExpressionMatch match = sized.match(t);
  // The order of the tests decides overlaps: "DATETIME" is caught by the DATE prefix before the
  // INT test, and a TEXT or CHAR type without a length, such as "VARCHAR", is Memo. A type
  // matching nothing, including the empty text an expression column gives, is Unknown.
  if (match.hasMatch()) {
    *type = DbFieldType::Text;
    *size = match.captured(1).toInt();
  } else if (t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CHAR")) ||
             t == QLatin1String("MEMO") || t == QLatin1String("CLOB")) {
    *type = DbFieldType::Memo;
    *size = 0;
  } else if (StartsWithAny(t, {"BOOL", "BIT", "YESNO", "LOGICAL"})) {
    *type = DbFieldType::Boolean;
    *size = 2;
  } else if (StartsWithAny(t, {"DATE", "TIME"})) {
    *type = DbFieldType::DateTime;
    *size = 8;
  } else if (t.contains(QLatin1String("INT")) || t == QLatin1String("COUNTER")) {
    *type = DbFieldType::Integer;
    *size = 4;
  } else if (StartsWithAny(t, {"REAL", "DOUB", "FLOA", "NUMERIC", "DECIMAL", "CURRENCY"})) {
    *type = DbFieldType::Double;
    *size = 8;
  } else if (StartsWithAny(t, {"BLOB", "BINARY", "VARBINARY", "IMAGE"})) {
    *type = DbFieldType::Bytes;
    *size = 0;
  } else {
    *type = DbFieldType::Unknown;
    *size = 0;
  }
}

// Reads a year-month-day text with "-" or "/" and an optional hour and minute, with or without
// seconds. Failing that, a plain number is handed to DateTime as it stands. Any other text gives
// an empty DateTime.
DateTime ParseDateText(const QString &text) {
  static const QRegularExpression date(QStringLiteral(
      R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
  const QRegularExpressionMatch m = date.match(text);
  if (m.hasMatch()) {
    // Time groups that did not match are empty and become 0, so a text with only the date part
    // gives midnight.
    return DateTime::FromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                               m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  }
  bool ok = false;
  const double days = text.trimmed().toDouble(&ok);
  return ok ? DateTime(days) : DateTime();
}

// Equal up to the case of ASCII letters; other bytes must match exactly. `lower` is already
// lower-case.
bool EqualsIgnoringAsciiCase(const QByteArray &lower, const char *name) {
  // Walks both strings up to the name's terminating zero; a length difference fails where one
  // side's zero meets the other's letter. A literal "ID" matches the stored "id".
  const char *a = lower.constData();
  for (;; ++a, ++name) {
    char b = *name;
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (*a != b) return false;
    if (b == '\0') return true;
  }
}

// Counts code points: a character outside the basic plane is a surrogate pair of two QChars and
// counts once, so a one-emoji text gives 1, not 2.
int CharacterCount(const QString &text) {
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!text[i].isLowSurrogate()) ++count;
  }
  return count;
}

}  // namespace

DbRecordset::DbRecordset() = default;
DbRecordset::~DbRecordset() = default;

// The session is shared even when the connection is closed, so a recordset attached first sees a
// later Open of the connection; the answer only tells whether it is open now.
bool DbRecordset::Attach(DbConnection &connection) {
  Reset();
  session_ = connection.session_;
  return connection.IsOpen();
}

// The connection's destructor clears owner, so this gives nullptr once the connection is gone even
// while the session lives on.
DbConnection *DbRecordset::Connection() const {
  const auto session = session_.lock();
  return session ? session->owner : nullptr;
}

// Always false, so callers can return it. A recordset that was never attached, or whose connection
// is gone, keeps the message itself.
bool DbRecordset::Fail(const QString &message) const {
  if (const auto session = session_.lock()) {
    session->lastError = message;
  } else {
    lastError_ = message;
  }
  return false;
}

QString DbRecordset::LastErrorText() const {
  const auto session = session_.lock();
  return session ? session->lastError : lastError_;
}

qint64 DbRecordset::LastInsertId() const { return lastInsertId_; }

// sql_ and params_ are kept, so Requery still works after Close or after a failed open.
void DbRecordset::Reset() {
  open_ = false;
  columns_.clear();
  columnByName_.clear();
  lowerNames_.clear();
  table_.clear();
  keyColumn_ = -1;
  // Swapped out rather than cleared, so a large result's memory is given back.
  std::vector<quint8>().swap(kinds_);
  std::vector<qint64>().swap(values_);
  std::vector<qint64>().swap(rowids_);
  // A fresh pool replaces the old one, which gives its memory back with it.
  texts_ = TextPool();
  std::vector<QByteArray>().swap(blobs_);
  position_ = 0;
  afterDelete_ = false;
  CancelUpdate();
}

// The cell holds the text's index in the pool, not the text.
DbRecordset::Cell DbRecordset::TextCell(const QString &text) {
  Cell cell;
  cell.kind = Cell::Text;
  cell.i = texts_.Add(text);
  return cell;
}

namespace {

// Reads one value of the current row of a statement into a cell, keeping texts and blobs in
// the given pools.
template <typename Cell>
Cell ReadCell(sqlite3_stmt *statement, int column, TextPool &texts,
              std::vector<QByteArray> &blobs) {
  // A NULL value leaves the default cell, which is also what SetNull stores.
  Cell cell;
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      cell.kind = Cell::Int;
      cell.i = sqlite3_column_int64(statement, column);
      break;
    case SQLITE_FLOAT:
      cell.kind = Cell::Real;
      cell.d = sqlite3_column_double(statement, column);
      break;
    case SQLITE_TEXT: {
      const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
      const int bytes = sqlite3_column_bytes(statement, column);
      cell.kind = Cell::Text;
      // The byte count is passed so the text is taken whole, zero bytes included.
      cell.i = texts.Add(text, bytes);
      break;
    }
    case SQLITE_BLOB: {
      const void *data = sqlite3_column_blob(statement, column);
      const int bytes = sqlite3_column_bytes(statement, column);
      cell.kind = Cell::Blob;
      // A blob cell holds its place in blobs_. Blobs are only appended, so the index stays valid
      // until Reset.
      cell.i = static_cast<qint64>(blobs.size());
      blobs.emplace_back(static_cast<const char *>(data), bytes);
      break;
    }
    default:
      break;
  }
  return cell;
}

// The counterpart of ReadCell; it answers SQLite's result code. SQLITE_TRANSIENT makes SQLite copy
// the bytes, so the pools may change once the bind returns.
template <typename Cell>
int BindCell(sqlite3_stmt *statement, int index, const Cell &cell, const TextPool &texts,
             const std::vector<QByteArray> &blobs) {
  switch (cell.kind) {
    case Cell::Int:
      return sqlite3_bind_int64(statement, index, cell.i);
    case Cell::Real:
      return sqlite3_bind_double(statement, index, cell.d);
    case Cell::Text: {
      const auto [text, size] = texts.Utf8(cell.i);
      return sqlite3_bind_text64(statement, index, text, static_cast<sqlite3_uint64>(size),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case Cell::Blob: {
      const QByteArray &bytes = blobs[static_cast<size_t>(cell.i)];
      return sqlite3_bind_blob64(statement, index, bytes.constData(),
                                 static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    }
    default:
      return sqlite3_bind_null(statement, index);
  }
}

}  // namespace

// Kind 1 means source is SQL text; any other kind takes it as a table name and quotes it.
bool DbRecordset::Open(const QString &source, int kind) {
  if (kind == 1) return OpenSql(source);
  return OpenSql(QStringLiteral("select * from ") + QuoteIdentifier(source));
}

bool DbRecordset::OpenSql(const QString &sql) { return OpenStatement(sql, QVariantList()); }

bool DbRecordset::OpenSql(const QString &sql, const QVariantList &params) {
  return OpenStatement(sql, params);
}

// orderBy is inserted into the SQL as given; only the table name is quoted.
bool DbRecordset::OpenOrdered(const QString &table, const QString &orderBy) {
  return OpenSql(QStringLiteral("select * from ") + QuoteIdentifier(table) +
                 QStringLiteral(" order by ") + orderBy);
}

// The condition's "?" placeholders take params in order.
bool DbRecordset::OpenWhere(const QString &table, const QString &condition,
                            const QVariantList &params) {
  return OpenSql(QStringLiteral("select * from ") + QuoteIdentifier(table) +
                     QStringLiteral(" where ") + condition,
                 params);
}

// Copies are taken because OpenStatement assigns its arguments to sql_ and params_, which must not
// be references to those same members.
bool DbRecordset::Requery() {
  if (sql_.isEmpty()) return Fail(QStringLiteral("nothing was opened before"));
  const QString sql = sql_;
  const QVariantList params = params_;
  return OpenStatement(sql, params);
}

// The SQL and values are stored before any check, so a failed open can be retried with Requery.
bool DbRecordset::OpenStatement(const QString &sql, const QVariantList &params) {
  Reset();
  sql_ = sql;
  params_ = params;
  const auto session = session_.lock();
  if (!session) return Fail(QStringLiteral("the recordset is not attached to a connection"));
  sqlite3 *db = session->db;
  if (db == nullptr) return Fail(QStringLiteral("the connection is not open"));

  QString error;
  Statement statement = Prepare(db, TranslateSql(sql), &error);
  if (!statement || !detail::BindAll(statement.get(), params, &error)) return Fail(error);
  sqlite3_stmt *st = statement.get();
  // The columns are read after the first step: a statement prepared while another connection
  // changed the table's layout is prepared again by that step, and only then shows the columns
  // the table has now.
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(ErrorOf(db));
  // A statement without result columns, such as an UPDATE, is stepped to its end, so its change is
  // made even though the open answers false.
  const int count = sqlite3_column_count(st);
  if (count == 0) {
    while (rc == SQLITE_ROW) rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) return Fail(ErrorOf(db));
    return Fail(QStringLiteral("the statement returns no rows"));
  }

  // The rows can be written back when every column that comes from a table comes from the
  // same one; they are addressed by that table's rowid column when the result includes it.
  columns_.resize(static_cast<size_t>(count));
  // Columns from expressions have no origin. They do not stop the rows being written back, but
  // they are never written themselves.
  QString table;
  QString database;
  bool oneTable = true;
  for (int c = 0; c < count; ++c) {
    Column &column = columns_[static_cast<size_t>(c)];
    column.name = QString::fromUtf8(sqlite3_column_name(st, c));
    column.declaredType = QString::fromUtf8(sqlite3_column_decltype(st, c));
    Classify(column.declaredType, &column.type, &column.definedSize);
    const char *origin = sqlite3_column_origin_name(st, c);
    const char *tableName = sqlite3_column_table_name(st, c);
    const char *databaseName = sqlite3_column_database_name(st, c);
    if (origin != nullptr && tableName != nullptr && databaseName != nullptr) {
      column.originName = QString::fromUtf8(origin);
      if (table.isEmpty()) {
        table = QString::fromUtf8(tableName);
        database = QString::fromUtf8(databaseName);
      } else if (table.compare(QString::fromUtf8(tableName), Qt::CaseInsensitive) != 0 ||
                 database != QString::fromUtf8(databaseName)) {
        oneTable = false;
      }
    }
    // With duplicate names, as a join of two tables with an "id" each gives, both the exact and
    // the lower-case lookup find the first such column. lowerNames_ stays parallel to columns_.
    if (!columnByName_.contains(column.name)) columnByName_.insert(column.name, c);
    const QString lower = column.name.toLower();
    if (!columnByName_.contains(lower)) columnByName_.insert(lower, c);
    lowerNames_.push_back(lower.toUtf8());
  }
  // Clearing every origin name and leaving table_ empty makes SetCell, AddNew and DeleteCurrent
  // refuse this result.
  if (!oneTable || table.isEmpty()) {
    for (Column &column : columns_) column.originName.clear();
  } else {
    // The table is qualified with its database, for example "main"."notes", for the writes that
    // follow.
    table_ = QuoteIdentifier(database) + QLatin1Char('.') + QuoteIdentifier(table);
    const QByteArray tableUtf8 = table.toUtf8();
    const QByteArray databaseUtf8 = database.toUtf8();
    // The key is the first column whose origin is declared exactly INTEGER PRIMARY KEY, the
    // table's rowid alias. "id INTEGER PRIMARY KEY" qualifies; "id INT PRIMARY KEY" does not, and
    // then stored rows cannot be changed.
    for (int c = 0; c < count && keyColumn_ < 0; ++c) {
      const Column &column = columns_[static_cast<size_t>(c)];
      if (column.originName.isEmpty()) continue;
      const char *declared = nullptr;
      int primaryKey = 0;
      if (sqlite3_table_column_metadata(db, databaseUtf8.constData(), tableUtf8.constData(),
                                        column.originName.toUtf8().constData(), &declared, nullptr,
                                        nullptr, &primaryKey, nullptr) == SQLITE_OK &&
          primaryKey != 0 && declared != nullptr &&
          QString::fromUtf8(declared).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
        keyColumn_ = c;
      }
    }
  }

  // Each row appends one cell per column and one rowid, so cell (r, c) is at r × count + c and
  // RowCount follows rowids_. The rowid is 0 when there is no key column.
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    for (int c = 0; c < count; ++c) AppendCell(ReadCell<Cell>(st, c, texts_, blobs_));
    rowids_.push_back(keyColumn_ >= 0 ? sqlite3_column_int64(st, keyColumn_) : 0);
  }
  // A step failing midway discards the rows already read, so a result is never half loaded.
  if (rc != SQLITE_DONE) {
    const QString message = ErrorOf(db);
    Reset();
    return Fail(message);
  }
  kinds_.shrink_to_fit();
  values_.shrink_to_fit();
  texts_.Shrink();
  open_ = true;
  position_ = 0;
  return true;
}

// Answers whether it was open before.
bool DbRecordset::Close() {
  const bool wasOpen = open_;
  Reset();
  return wasOpen;
}

bool DbRecordset::IsOpen() const { return open_; }

// Reset empties rowids_, so this is 0 on a closed recordset.
int DbRecordset::RowCount() const { return static_cast<int>(rowids_.size()); }

int DbRecordset::RecordCount() const { return open_ ? RowCount() : 0; }

int DbRecordset::FieldCount() const { return open_ ? static_cast<int>(columns_.size()) : 0; }

bool DbRecordset::HasCurrentRow() const {
  return open_ && position_ >= 0 && position_ < RowCount();
}

// position_ runs from -1 (before the first row) to RowCount (past the last); rows are at 0 to
// RowCount − 1.
bool DbRecordset::IsBof() const { return !open_ || RowCount() == 0 || position_ < 0; }

bool DbRecordset::IsEof() const { return !open_ || RowCount() == 0 || position_ >= RowCount(); }

// One-based: the first row answers 1.
int DbRecordset::AbsolutePosition() const {
  return HasCurrentRow() ? static_cast<int>(position_) + 1 : -1;
}

// A field names its column by UTF-8 bytes, by QString or by position; an unknown name or a
// position out of range gives -1.
int DbRecordset::ColumnIndex(const DbField &field) const {
  if (!open_) return -1;
  if (const char *name = field.Utf8Name()) {
    // Names in code are literals; compare them without building a QString.
    for (size_t c = 0; c < lowerNames_.size(); ++c) {
      if (EqualsIgnoringAsciiCase(lowerNames_[c], name)) return static_cast<int>(c);
    }
    return -1;
  }
  if (field.HasName()) {
    const QString &name = field.StringName();
    // The exact spelling wins: with columns "Name" and "name", "name" finds the second; the
    // lower-case map is the case-insensitive fallback.
    const int exact = columnByName_.value(name, -1);
    return exact >= 0 ? exact : columnByName_.value(name.toLower(), -1);
  }
  const int position = field.Position();
  return position >= 0 && position < static_cast<int>(columns_.size()) ? position : -1;
}

// A Real's 64 bits are kept as an integer in values_ and bit_cast back, so 1.5 makes the round
// trip unchanged.
DbRecordset::Cell DbRecordset::CellAt(size_t index) const {
  Cell cell;
  cell.kind = static_cast<Cell::Kind>(kinds_[index]);
  cell.i = values_[index];
  if (cell.kind == Cell::Real) cell.d = std::bit_cast<double>(values_[index]);
  return cell;
}

void DbRecordset::PutCell(size_t index, const Cell &cell) {
  kinds_[index] = cell.kind;
  values_[index] = cell.kind == Cell::Real ? std::bit_cast<qint64>(cell.d) : cell.i;
}

void DbRecordset::AppendCell(const Cell &cell) {
  kinds_.push_back(cell.kind);
  values_.push_back(cell.kind == Cell::Real ? std::bit_cast<qint64>(cell.d) : cell.i);
}

// While an edit is pending, reads come from the edit buffer, so a getter shows values not yet
// written, even for a new row that has no position.
std::optional<DbRecordset::Cell> DbRecordset::CurrentCell(const DbField &field) const {
  const int column = ColumnIndex(field);
  if (column < 0) return std::nullopt;
  if (editing_) return edit_[static_cast<size_t>(column)];
  if (!HasCurrentRow()) return std::nullopt;
  return CellAt(static_cast<size_t>(position_) * columns_.size() + static_cast<size_t>(column));
}

// ---- reading ----

QString DbRecordset::CellText(const Cell &cell, const Column &column) const {
  // An integer or real in a column declared as a date or time is formatted as a date; a blob is
  // decoded as UTF-8; a null gives "".
  switch (cell.kind) {
    case Cell::Int:
      if (column.type == DbFieldType::DateTime) {
        return FormatDateTime(DateTime(static_cast<double>(cell.i)));
      }
      return QString::number(cell.i);
    case Cell::Real:
      if (column.type == DbFieldType::DateTime) return FormatDateTime(DateTime(cell.d));
      // The shortest form that reads back the same value: 0.1 gives "0.1", not
      // "0.10000000000000001".
      return QString::number(cell.d, 'g', QLocale::FloatingPointShortest);
    case Cell::Text:
      return texts_.Text(cell.i);
    case Cell::Blob:
      return QString::fromUtf8(blobs_[static_cast<size_t>(cell.i)]);
    default:
      return QString();
  }
}

// Text is trimmed and parsed, so " 2.5 " gives 2.5 and "abc" gives 0.
double DbRecordset::CellDouble(const Cell &cell) const {
  switch (cell.kind) {
    case Cell::Int:
      return static_cast<double>(cell.i);
    case Cell::Real:
      return cell.d;
    case Cell::Text: {
      bool ok = false;
      const double value = texts_.Text(cell.i).trimmed().toDouble(&ok);
      return ok ? value : 0.0;
    }
    default:
      return 0.0;
  }
}

QString DbRecordset::GetText(const DbField &field) const {
  const std::optional<Cell> cell = CurrentCell(field);
  if (!cell) return QString();
  return CellText(*cell, columns_[static_cast<size_t>(ColumnIndex(field))]);
}

double DbRecordset::GetDouble(const DbField &field) const {
  const std::optional<Cell> cell = CurrentCell(field);
  return cell ? CellDouble(*cell) : 0.0;
}

float DbRecordset::GetFloat(const DbField &field) const {
  return static_cast<float>(GetDouble(field));
}

qint64 DbRecordset::GetInt64(const DbField &field) const {
  const std::optional<Cell> cell = CurrentCell(field);
  if (!cell) return 0;
  switch (cell->kind) {
    case Cell::Int:
      return cell->i;
    case Cell::Real:
      return TruncateToInt64(cell->d);
    case Cell::Text:
      return TextToInt64(texts_.Text(cell->i));
    default:
      return 0;
  }
}

int DbRecordset::GetInt(const DbField &field) const { return ClampToInt(GetInt64(field)); }

// Text counts as true when it is "true" in any case or a nonzero number: "TRUE" and "3" are true,
// while "yes" does not parse and is false.
bool DbRecordset::GetBool(const DbField &field) const {
  const std::optional<Cell> cell = CurrentCell(field);
  if (!cell) return false;
  switch (cell->kind) {
    case Cell::Int:
      return cell->i != 0;
    case Cell::Real:
      return cell->d != 0.0;
    case Cell::Text: {
      const QString text = texts_.Text(cell->i).trimmed();
      if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
      return CellDouble(*cell) != 0.0;
    }
    default:
      return false;
  }
}

// A stored number is passed to DateTime as it is; text goes through ParseDateText; a null or blob
// gives an empty DateTime.
DateTime DbRecordset::GetDateTime(const DbField &field) const {
  const std::optional<Cell> cell = CurrentCell(field);
  if (!cell) return DateTime();
  switch (cell->kind) {
    case Cell::Int:
      return DateTime(static_cast<double>(cell->i));
    case Cell::Real:
      return DateTime(cell->d);
    case Cell::Text:
      return ParseDateText(texts_.Text(cell->i));
    default:
      return DateTime();
  }
}

// A blob comes back as stored; other values come back as their text in UTF-8, so the integer 42
// gives "42".
QByteArray DbRecordset::GetBytes(const DbField &field) const {
  const std::optional<Cell> cell = CurrentCell(field);
  if (!cell || cell->kind == Cell::Null) return QByteArray();
  if (cell->kind == Cell::Blob) return blobs_[static_cast<size_t>(cell->i)];
  return GetText(field).toUtf8();
}

// Also true when the field names no column or there is no current row.
bool DbRecordset::IsNull(const DbField &field) const {
  const std::optional<Cell> cell = CurrentCell(field);
  return !cell || cell->kind == Cell::Null;
}

// ---- writing ----

bool DbRecordset::SetCell(const DbField &field, const Cell &cell) {
  // Checks run in order: open, a known column, a column that comes from the single table, then on
  // the first change of a stored row a current row and a key column.
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  const int column = ColumnIndex(field);
  if (column < 0) return Fail(QStringLiteral("the result has no column %1").arg(field.Name()));
  const Column &info = columns_[static_cast<size_t>(column)];
  if (table_.isEmpty() || info.originName.isEmpty()) {
    return Fail(QStringLiteral("column %1 of this result cannot be written").arg(info.name));
  }
  // The first set on a stored row copies the whole row into the edit buffer; later sets change
  // only that buffer until the edit is written or cancelled.
  if (!editing_) {
    if (!HasCurrentRow()) return Fail(QStringLiteral("there is no current row"));
    if (keyColumn_ < 0) {
      return Fail(QStringLiteral("the rows of this result cannot be changed: it lacks the id"));
    }
    editing_ = true;
    adding_ = false;
    const size_t base = static_cast<size_t>(position_) * columns_.size();
    edit_.clear();
    for (size_t c = 0; c < columns_.size(); ++c) edit_.push_back(CellAt(base + c));
    dirty_.assign(columns_.size(), false);
  }
  // The key may be given on a new row, for example to insert with a chosen id, but never changed
  // on a stored one.
  if (column == keyColumn_ && !adding_) {
    return Fail(QStringLiteral("the id of a stored row cannot be changed"));
  }
  edit_[static_cast<size_t>(column)] = cell;
  // Only columns marked here are written; the others of a new row take the table's defaults.
  dirty_[static_cast<size_t>(column)] = true;
  return true;
}

// The limit applies only to a Text column with a declared length and counts code points:
// VARCHAR(10) refuses an 11-character value.
bool DbRecordset::SetText(const DbField &field, const QString &value) {
  const int column = ColumnIndex(field);
  if (column >= 0) {
    const Column &info = columns_[static_cast<size_t>(column)];
    if (info.type == DbFieldType::Text && info.definedSize > 0 &&
        CharacterCount(value) > info.definedSize) {
      return Fail(QStringLiteral("the text for %1 is longer than %2 characters")
                      .arg(info.name)
                      .arg(info.definedSize));
    }
  }
  return SetCell(field, TextCell(value));
}

bool DbRecordset::SetDouble(const DbField &field, double value) {
  Cell cell;
  cell.kind = Cell::Real;
  cell.d = value;
  return SetCell(field, cell);
}

bool DbRecordset::SetFloat(const DbField &field, float value) {
  return SetDouble(field, static_cast<double>(value));
}

bool DbRecordset::SetInt64(const DbField &field, qint64 value) {
  Cell cell;
  cell.kind = Cell::Int;
  cell.i = value;
  return SetCell(field, cell);
}

bool DbRecordset::SetInt(const DbField &field, int value) { return SetInt64(field, value); }

bool DbRecordset::SetBool(const DbField &field, bool value) {
  return SetInt64(field, value ? 1 : 0);
}

// Stored as a Real cell holding the DateTime's number.
bool DbRecordset::SetDateTime(const DbField &field, DateTime value) {
  return SetDouble(field, value.Value());
}

// The blob is added to blobs_ first, and the cell holds its index there.
bool DbRecordset::SetBytes(const DbField &field, const QByteArray &value) {
  Cell cell;
  cell.kind = Cell::Blob;
  cell.i = static_cast<qint64>(blobs_.size());
  blobs_.push_back(value);
  return SetCell(field, cell);
}

bool DbRecordset::SetNull(const DbField &field) { return SetCell(field, Cell()); }

// A pending edit is written first; if that write fails, no new row is started. A new row needs no
// key column, since an insert is not addressed by rowid.
bool DbRecordset::AddNew() {
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (table_.isEmpty()) {
    return Fail(QStringLiteral("rows cannot be added: the columns do not come from one table"));
  }
  if (!FlushEdit()) return false;
  editing_ = true;
  adding_ = true;
  afterDelete_ = false;
  edit_.assign(columns_.size(), Cell());
  dirty_.assign(columns_.size(), false);
  return true;
}

bool DbRecordset::IsEditing() const { return editing_; }

void DbRecordset::CancelUpdate() {
  editing_ = false;
  adding_ = false;
  edit_.clear();
  dirty_.clear();
}

// With no edit pending, this succeeds without touching the file.
bool DbRecordset::Update() {
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (!editing_) return true;
  return WriteEdit();
}

// Moves, AddNew and searches call this, so a pending edit is written before the current row
// changes.
bool DbRecordset::FlushEdit() { return !editing_ || WriteEdit(); }

// For a stored row with dirty columns "name" and "age", this builds UPDATE "main"."t" SET
// "name"=?,"age"=? WHERE rowid=? and binds the two values, then the rowid.
bool DbRecordset::WriteEdit() {
  const auto session = session_.lock();
  if (!session || session->db == nullptr) return Fail(QStringLiteral("the connection is not open"));
  sqlite3 *db = session->db;

  std::vector<int> written;
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (dirty_[c] && !columns_[c].originName.isEmpty()) written.push_back(static_cast<int>(c));
  }
  // An edit that changed nothing ends without a write.
  if (written.empty() && !adding_) {
    CancelUpdate();
    return true;
  }
  QString sql;
  if (adding_) {
    // A new row with no value set is inserted with all of the table's defaults.
    if (written.empty()) {
      sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_);
    } else {
      QStringList names;
      QStringList marks;
      for (const int c : written) {
        names << QuoteIdentifier(columns_[static_cast<size_t>(c)].originName);
        marks << QStringLiteral("?");
      }
      sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table_, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
  } else {
    QStringList sets;
    for (const int c : written) {
      sets << QuoteIdentifier(columns_[static_cast<size_t>(c)].originName) + QStringLiteral("=?");
    }
    sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(table_, sets.join(QLatin1Char(',')));
  }

  QString error;
  Statement statement = Prepare(db, sql, &error);
  // On any failure the edit stays pending, so moves and AddNew, which flush first, keep failing
  // until a write succeeds or CancelUpdate drops the edit.
  if (!statement) return Fail(error);
  int index = 1;
  for (const int c : written) {
    if (BindCell(statement.get(), index++, edit_[static_cast<size_t>(c)], texts_, blobs_) !=
        SQLITE_OK) {
      return Fail(ErrorOf(db));
    }
  }
  const qint64 rowid = adding_ ? 0 : rowids_[static_cast<size_t>(position_)];
  if (!adding_) sqlite3_bind_int64(statement.get(), index, rowid);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) return Fail(ErrorOf(db));
  // No row changed means another writer deleted the row after the result was read.
  if (!adding_ && sqlite3_changes(db) == 0) {
    return Fail(QStringLiteral("the row no longer exists in the table"));
  }

  const qint64 stored = adding_ ? sqlite3_last_insert_rowid(db) : rowid;
  std::vector<Cell> row = edit_;
  ReloadRow(stored, row);  // the write is done; a failed re-read only keeps the written values
  // A new row is appended at the end of the cached rows and becomes current, whatever order the
  // query gave; its rowid is kept for LastInsertId.
  if (adding_) {
    for (const Cell &cell : row) AppendCell(cell);
    rowids_.push_back(stored);
    position_ = RowCount() - 1;
    lastInsertId_ = stored;
  } else {
    const size_t base = static_cast<size_t>(position_) * columns_.size();
    for (size_t c = 0; c < row.size(); ++c) PutCell(base + c, row[c]);
  }
  CancelUpdate();
  return true;
}

// Reads the stored values back, so the row shows what the table really holds (type affinity,
// defaults, the assigned id).
bool DbRecordset::ReloadRow(qint64 rowid, std::vector<Cell> &row) {
  // Only columns with an origin are read again; expression columns keep the values the edit buffer
  // held. False when the row cannot be read, leaving the caller's row as it was.
  const auto session = session_.lock();
  if (!session || session->db == nullptr) return false;
  QStringList names;
  std::vector<int> mapped;
  for (size_t c = 0; c < columns_.size(); ++c) {
    if (columns_[c].originName.isEmpty()) continue;
    names << QuoteIdentifier(columns_[c].originName);
    mapped.push_back(static_cast<int>(c));
  }
  if (mapped.empty()) return true;
  QString error;
  Statement statement = Prepare(
      session->db,
      QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(names.join(QLatin1Char(',')), table_),
      &error);
  if (!statement) return false;
  sqlite3_bind_int64(statement.get(), 1, rowid);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
  for (size_t k = 0; k < mapped.size(); ++k) {
    row[static_cast<size_t>(mapped[k])] =
        ReadCell<Cell>(statement.get(), static_cast<int>(k), texts_, blobs_);
  }
  return true;
}

// affect is not used. A new row not yet written is simply dropped.
bool DbRecordset::DeleteCurrent(int affect) {
  Q_UNUSED(affect);
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (adding_) {
    CancelUpdate();
    return true;
  }
  if (!HasCurrentRow()) return Fail(QStringLiteral("there is no current row"));
  if (table_.isEmpty() || keyColumn_ < 0) {
    return Fail(QStringLiteral("the rows of this result cannot be deleted: it lacks the id"));
  }
  const auto session = session_.lock();
  if (!session || session->db == nullptr) return Fail(QStringLiteral("the connection is not open"));
  // A pending edit of the row is discarded rather than written.
  CancelUpdate();
  QString error;
  Statement statement =
      Prepare(session->db, QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(table_), &error);
  if (!statement) return Fail(error);
  sqlite3_bind_int64(statement.get(), 1, rowids_[static_cast<size_t>(position_)]);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) return Fail(ErrorOf(session->db));
  // The row's cells are cut from the flat arrays: with 3 columns, deleting row 2 removes cells 6
  // to 8.
  const auto first =
      static_cast<std::ptrdiff_t>(position_) * static_cast<std::ptrdiff_t>(columns_.size());
  const auto width = static_cast<std::ptrdiff_t>(columns_.size());
  kinds_.erase(kinds_.begin() + first, kinds_.begin() + first + width);
  values_.erase(values_.begin() + first, values_.begin() + first + width);
  rowids_.erase(rowids_.begin() + static_cast<std::ptrdiff_t>(position_));
  // position_ now points at the row that followed the deleted one; MoveNext and the searches
  // account for that.
  afterDelete_ = true;
  return true;
}

// ---- moving ----

bool DbRecordset::MoveFirst() {
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (!FlushEdit()) return false;
  afterDelete_ = false;
  position_ = 0;
  return true;
}

// On an empty result this sets 0, which equals RowCount, so the cursor is at EOF.
bool DbRecordset::MoveLast() {
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (!FlushEdit()) return false;
  afterDelete_ = false;
  position_ = RowCount() > 0 ? RowCount() - 1 : 0;
  return true;
}

// Stepping from the last row gives position RowCount (EOF); one more MoveNext fails.
bool DbRecordset::MoveNext() {
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (!FlushEdit()) return false;
  if (afterDelete_) {  // the row after the deleted one is already in place
    afterDelete_ = false;
    return true;
  }
  if (position_ >= RowCount()) return Fail(QStringLiteral("already past the last row"));
  ++position_;
  return true;
}

// After a delete this goes to the row before the deleted one: deleting row 2 leaves old row 3 at
// position 2, and this moves to 1, old row 1.
bool DbRecordset::MovePrevious() {
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (!FlushEdit()) return false;
  if (RowCount() == 0 || (position_ < 0 && !afterDelete_)) {
    return Fail(QStringLiteral("already before the first row"));
  }
  afterDelete_ = false;
  position_ = std::max<qint64>(position_ - 1, -1);
  return true;
}

// The target is clamped to BOF or EOF: with 5 rows at position 3, Move(10) lands at 5 (EOF). A
// move that starts at BOF going back, or at EOF going forward, fails.
bool DbRecordset::Move(int rows) {
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (!FlushEdit()) return false;
  afterDelete_ = false;
  if (rows == 0) return true;
  const qint64 count = RowCount();
  if (count == 0) return Fail(QStringLiteral("the result has no rows"));
  if ((rows < 0 && position_ < 0) || (rows > 0 && position_ >= count)) {
    return Fail(QStringLiteral("the move goes beyond the rows"));
  }
  position_ = std::clamp<qint64>(position_ + rows, -1, count);
  return true;
}

// ---- columns ----

QString DbRecordset::FieldName(int position) const {
  if (!open_ || position < 0 || position >= static_cast<int>(columns_.size())) return QString();
  return columns_[static_cast<size_t>(position)].name;
}

bool DbRecordset::FieldMissing(const DbField &field) const { return ColumnIndex(field) < 0; }

// The declared kind wins; for a column without one, such as an expression, the kind is taken from
// the current value.
DbFieldType DbRecordset::FieldType(const DbField &field) const {
  const int column = ColumnIndex(field);
  if (column < 0) return DbFieldType::Unknown;
  const DbFieldType declared = columns_[static_cast<size_t>(column)].type;
  if (declared != DbFieldType::Unknown) return declared;
  const std::optional<Cell> cell = CurrentCell(field);
  if (!cell) return DbFieldType::Unknown;
  switch (cell->kind) {
    case Cell::Int:
      return DbFieldType::Integer;
    case Cell::Real:
      return DbFieldType::Double;
    case Cell::Text:
      return DbFieldType::Memo;
    case Cell::Blob:
      return DbFieldType::Bytes;
    default:
      return DbFieldType::Unknown;
  }
}

int DbRecordset::FieldDefinedSize(const DbField &field) const {
  const int column = ColumnIndex(field);
  return column < 0 ? 0 : columns_[static_cast<size_t>(column)].definedSize;
}

// Numbers count 8 bytes; text counts the bytes GbkByteCount gives for it.
int DbRecordset::FieldActualSize(const DbField &field) const {
  const std::optional<Cell> cell = CurrentCell(field);
  if (!cell) return 0;
  switch (cell->kind) {
    case Cell::Int:
    case Cell::Real:
      return 8;
    case Cell::Text:
      return GbkByteCount(texts_.Text(cell->i));
    case Cell::Blob:
      return static_cast<int>(blobs_[static_cast<size_t>(cell->i)].size());
    default:
      return 0;
  }
}

// ---- finding ----

bool DbRecordset::Find(const QString &criteria, int direction, const QVariantList &params) {
  findCriteria_ = criteria;
  findDirection_ = direction;
  findParams_ = params;
  if (direction != 1 && direction != -1) return false;
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (!FlushEdit()) return false;
  const qint64 start = afterDelete_ && direction < 0 ? position_ - 1 : position_;
  return FindFrom(start);
}

// Starts one row away from the current one; after a delete, a forward search starts at position_,
// where the next row already is.
bool DbRecordset::FindNext() {
  if (findDirection_ != 1 && findDirection_ != -1) return false;
  if (findCriteria_.isEmpty()) return Fail(QStringLiteral("there was no search before"));
  if (!open_) return Fail(QStringLiteral("the recordset is not open"));
  if (!FlushEdit()) return false;
  qint64 start = position_ + findDirection_;
  if (afterDelete_) start = findDirection_ > 0 ? position_ : position_ - 1;
  return FindFrom(start);
}

// The criteria are evaluated by SQLite over one row at a time, the row's values bound to a
// one-row subquery that carries the result's column names.
bool DbRecordset::FindFrom(qint64 start) {
  // Criteria "age > ?" with one value, over a result with columns id and age, become SELECT (age >
  // ?) FROM (SELECT :q0 AS "id",:q1 AS "age"). The criteria's "?" come first in the text and take
  // index 1, so the named :qN take 2 and 3, and the count check expects 1 + 2 = 3.
  afterDelete_ = false;
  const int direction = findDirection_;
  const qint64 rows = RowCount();
  const auto notFound = [&]() {
    // Not found leaves the cursor at EOF when searching forward and at BOF when searching back.
    position_ = direction > 0 ? rows : -1;
    return false;
  };
  if (start < 0 || start >= rows) return notFound();
  const auto session = session_.lock();
  if (!session || session->db == nullptr) return Fail(QStringLiteral("the connection is not open"));

  QStringList values;
  for (size_t c = 0; c < columns_.size(); ++c) {
    values << QStringLiteral(":q%1 AS %2").arg(c).arg(QuoteIdentifier(columns_[c].name));
  }
  const QString sql = QStringLiteral("SELECT (%1) FROM (SELECT %2)")
                          .arg(TranslateSql(findCriteria_), values.join(QLatin1Char(',')));
  QString error;
  Statement statement = Prepare(session->db, sql, &error);
  if (!statement) return Fail(error);
  sqlite3_stmt *st = statement.get();
  if (sqlite3_bind_parameter_count(st) !=
      static_cast<int>(findParams_.size() + static_cast<qsizetype>(columns_.size()))) {
    return Fail(QStringLiteral("the search takes a different number of values"));
  }
  if (!detail::BindValues(st, findParams_, 1, &error)) return Fail(error);
  std::vector<int> indexes;
  for (size_t c = 0; c < columns_.size(); ++c) {
    indexes.push_back(
        sqlite3_bind_parameter_index(st, QStringLiteral(":q%1").arg(c).toUtf8().constData()));
  }
  // One prepared statement is reused, rebound and reset for each row. A row matches only when the
  // criteria give a nonzero number; null or text does not match.
  for (qint64 r = start; r >= 0 && r < rows; r += direction) {
    const size_t base = static_cast<size_t>(r) * columns_.size();
    for (size_t c = 0; c < columns_.size(); ++c) {
      BindCell(st, indexes[c], CellAt(base + c), texts_, blobs_);
    }
    const int rc = sqlite3_step(st);
    bool match = false;
    if (rc == SQLITE_ROW) {
      const int type = sqlite3_column_type(st, 0);
      match = (type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_column_double(st, 0) != 0;
    } else if (rc != SQLITE_DONE) {
      return Fail(ErrorOf(session->db));
    }
    sqlite3_reset(st);
    if (match) {
      position_ = r;
      return true;
    }
  }
  return notFound();
}

// Reopens this recordset on the count query, replacing what it held; -1 when the query fails.
int DbRecordset::CountRows(const QString &table) {
  if (!OpenSql(QStringLiteral("select count(*) from ") + QuoteIdentifier(table))) return -1;
  return static_cast<int>(GetInt64(0));
}

}  // namespace quellora
