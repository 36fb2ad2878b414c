#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include <sqlite3.h>

namespace quellora {

// The few pieces of the older SQL dialect that callers still write, rewritten for SQLite:
// "select [distinct] top N …" becomes "… LIMIT N", and a date literal #yyyy-mm-dd[ hh:mm:ss]#
// outside quotes becomes its day number. Everything else passes unchanged.
QString TranslateSql(const QString &sql);

// "name" with embedded quotes doubled, for table and column names built into SQL text.
QString QuoteIdentifier(const QString &name);

// A LIKE pattern that finds text anywhere, with %, _ and \ in it matching only themselves.
// Use it with the escape clause: "… like ? escape '\'".
QString LikeContains(const QString &text);

// Integer reads of stored values, one rule for every reader: a real is truncated toward zero, a
// text holding a number is read as that number (0 when it holds none), Null and blobs read 0,
// and ColumnInt clamps a value outside int's range to the nearest end (a 64-bit value must
// never come back as its low 32 bits). DbRecordset's GetInt64/GetInt read the same way.
qint64 ColumnInt64(sqlite3_stmt *statement, int column);
int ColumnInt(sqlite3_stmt *statement, int column);
// A column's text as UTF-8 (empty for Null), and its bytes as they are stored.
QString ColumnText(sqlite3_stmt *statement, int column);
QByteArray ColumnBytes(sqlite3_stmt *statement, int column);
int ClampToInt(qint64 value);
qint64 TruncateToInt64(double value);  // NaN reads 0; beyond the range, the nearest end
qint64 TextToInt64(const QString &text);

namespace detail {

struct StatementFinalizer {
  void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Prepares exactly one statement; text after it other than blanks and ";" is refused.
Statement Prepare(sqlite3 *db, const QString &sql, QString *error);

// Binds the values to all the statement's parameters; their numbers must match.
bool BindAll(sqlite3_stmt *statement, const QVariantList &values, QString *error);
// Binds values to parameters first..first+size-1.
bool BindValues(sqlite3_stmt *statement, const QVariantList &values, int first, QString *error);
bool BindValue(sqlite3_stmt *statement, int index, const QVariant &value, QString *error);

QString ErrorOf(sqlite3 *db);

}  // namespace detail
}  // namespace quellora
