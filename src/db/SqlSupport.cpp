/*
 * Rewrites the older SQL dialect for SQLite, reads column values by one set of conversion rules,
 * and prepares and binds statements. TranslateSql runs TranslateTop first and then
 * TranslateDateLiterals. DateTime gives the day number both for date literals and for bound QDate,
 * QDateTime and DateTime values, so a moment written either way is stored as the same REAL.
 * Prepare and the Bind functions report a failure through the error out-parameter, which they
 * write without a null check, and return null or false.
 */
#include "db/SqlSupport.h"

#include "common/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quellora {
namespace {

// Only a TOP right after the leading select (and an optional distinct) is rewritten; any other
// statement comes back unchanged.
QString TranslateTop(const QString &sql) {
  // Most statements have no TOP: they are spared compiling and running the expression.
  if (!sql.contains(QLatin1String("top"), Qt::CaseInsensitive)) return sql;
  // Function-local static, so the pattern is compiled once and reused by every call.
  static const QRegularExpression top(
      QStringLiteral(R"(^\s*select\s+(distinct\s+)?top\s+(\d+)\s+)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = top.match(sql);
  if (!match.hasMatch()) return sql;
  // Example: "SELECT DISTINCT TOP 5 a FROM t;" captures "DISTINCT " and "5", leaving rest as "a
  // FROM t;".
  QString rest = sql.mid(match.capturedEnd());
  // Trailing blanks and semicolons are stripped so LIMIT lands inside the statement; in the
  // example rest becomes "a FROM t" and the result is "select DISTINCT a FROM t LIMIT 5".
  while (!rest.isEmpty() && (rest.back().isSpace() || rest.back() == QLatin1Char(';'))) {
    rest.chop(1);
  }
  return QStringLiteral("select ") + match.captured(1) + rest + QStringLiteral(" LIMIT ") +
         match.captured(2);
}

// The day number of a date literal's inside, or an empty text when it is not one.
QString DateLiteralValue(const QString &inside) {
  // Hours and minutes are optional together and seconds alone; an unmatched part captures empty
  // text, which toInt reads as 0.
  static const QRegularExpression date(QStringLiteral(
      R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
  const QRegularExpressionMatch m = date.match(inside);
  if (!m.hasMatch()) return QString();
  const DateTime value =
      DateTime::FromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                          m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  // Seventeen significant digits let the printed double read back as the same value, so the
  // literal stores the same number a bound DateTime would.
  return QString::number(value.Value(), 'g', 17);
}

// Quoted text is copied untouched, so a # inside a string literal is never taken for a date.
QString TranslateDateLiterals(const QString &sql) {
  if (!sql.contains(QLatin1Char('#'))) return sql;
  QString out;
  out.reserve(sql.size());
  QChar quote;  // the quote we are inside, or null
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (!quote.isNull()) {
      out += c;
      if (c == quote) quote = QChar();  // a doubled quote reopens on the next character
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      out += c;
      continue;
    }
    // A # with no closing partner, or whose inside is no date, falls through and is copied as a
    // plain character; the scan then goes on from the next character.
    if (c == QLatin1Char('#')) {
      const qsizetype end = sql.indexOf(QLatin1Char('#'), i + 1);
      if (end > i) {
        const QString value = DateLiteralValue(sql.mid(i + 1, end - i - 1));
        if (!value.isEmpty()) {
          out += value;
          i = end;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

// Truncation is toward zero, so 3.9 gives 3 and -3.9 gives -3.
qint64 TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  // This bound is 2^63 as a double, the first value the cast cannot hold; casting it or anything
  // beyond would be undefined, so both ends are clamped first.
  if (truncated >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
  if (truncated <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(truncated);
}

// Example: " 42 " reads 42; "3.9" fails as an integer, reads 3.9 as a real and truncates to 3;
// "abc" reads 0.
qint64 TextToInt64(const QString &text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  const qint64 value = trimmed.toLongLong(&ok);
  if (ok) return value;
  const double real = trimmed.toDouble(&ok);
  return ok ? TruncateToInt64(real) : 0;
}

// Example: 5000000000 gives 2147483647 rather than its low 32 bits.
int ClampToInt(qint64 value) {
  return static_cast<int>(
      std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 ColumnInt64(sqlite3_stmt *statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT:
      return TruncateToInt64(sqlite3_column_double(statement, column));
    // Text is parsed by TextToInt64, so "12" reads 12 and "12abc" reads 0.
    case SQLITE_TEXT: {
      const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
      return TextToInt64(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    default:
      return 0;
  }
}

int ColumnInt(sqlite3_stmt *statement, int column) {
  return ClampToInt(ColumnInt64(statement, column));
}

QString ColumnText(sqlite3_stmt *statement, int column) {
  // sqlite3_column_text is called before sqlite3_column_bytes so the size is that of the UTF-8
  // form just produced.
  const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  // A size of 0 gives a null QString both for Null and for an empty stored text.
  return size > 0 ? QString::fromUtf8(bytes, size) : QString();
}

QByteArray ColumnBytes(sqlite3_stmt *statement, int column) {
  const void *blob = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  return size > 0 ? QByteArray(static_cast<const char *>(blob), size) : QByteArray();
}

QString TranslateSql(const QString &sql) { return TranslateDateLiterals(TranslateTop(sql)); }

// Example: a"b becomes "a""b".
QString QuoteIdentifier(const QString &name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Example: "50%_off" becomes "%50\%\_off%", with the outer % matching any text around it.
QString LikeContains(const QString &text) {
  QString escaped;
  escaped.reserve(text.size() + 2);
  escaped += QLatin1Char('%');
  for (const QChar c : text) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
      escaped += QLatin1Char('\\');
    }
    escaped += c;
  }
  escaped += QLatin1Char('%');
  return escaped;
}

namespace detail {

QString ErrorOf(sqlite3 *db) {
  if (db == nullptr) return QStringLiteral("the connection is not open");
  return QString::fromUtf8(sqlite3_errmsg(db));
}

// The returned Statement owns the handle and finalizes it when dropped, so callers never call
// sqlite3_finalize themselves.
Statement Prepare(sqlite3 *db, const QString &sql, QString *error) {
  if (db == nullptr) {
    *error = QStringLiteral("the connection is not open");
    return nullptr;
  }
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt *raw = nullptr;
  const char *tail = nullptr;
  // The length includes the terminating NUL, so SQLite need not copy the text.
  const int rc =
      sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()) + 1, &raw, &tail);
  // Wrapping before the checks means whatever raw holds is finalized on each early return.
  Statement statement(raw);
  if (rc != SQLITE_OK) {
    *error = ErrorOf(db);
    return nullptr;
  }
  // SQLite reports success with no statement when the text holds only blanks or comments.
  if (statement == nullptr) {
    *error = QStringLiteral("the statement is empty");
    return nullptr;
  }
  // tail points just past the first statement; any character other than ;, space, tab, CR or LF
  // there starts another one.
  for (const char *p = tail; p != nullptr && *p != '\0'; ++p) {
    if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
      *error = QStringLiteral("only one statement may be run at a time");
      return nullptr;
    }
  }
  return statement;
}

bool BindValue(sqlite3_stmt *statement, int index, const QVariant &value, QString *error) {
  int rc = SQLITE_OK;
  const QMetaType type = value.metaType();
  // An invalid QVariant and a nullptr value both store Null.
  if (!value.isValid() || type.id() == QMetaType::Nullptr) {
    rc = sqlite3_bind_null(statement, index);
  } else if (type == QMetaType::fromType<DateTime>()) {
    rc = sqlite3_bind_double(statement, index, value.value<DateTime>().Value());
  } else {
    switch (type.id()) {
      case QMetaType::Bool:
        rc = sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0);
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::ULong:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::UChar:
        rc = sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(statement, index, value.toDouble());
        break;
      // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because text is freed when this case
      // ends.
      case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text64(statement, index, text.constData(),
                                 static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
      }
      case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob64(statement, index, bytes.constData(),
                                 static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        break;
      }
      case QMetaType::QDate:
        rc = sqlite3_bind_double(statement, index, DateTime::FromQDate(value.toDate()).Value());
        break;
      case QMetaType::QDateTime:
        rc = sqlite3_bind_double(statement, index,
                                 DateTime::FromQDateTime(value.toDateTime()).Value());
        break;
      // An unsupported type is refused before anything is bound at this index, with the parameter
      // number and Qt's type name in the message.
      default:
        *error = QStringLiteral("value %1 has a type that cannot be stored (%2)")
                     .arg(index)
                     .arg(QString::fromUtf8(type.name()));
        return false;
    }
  }
  if (rc != SQLITE_OK) {
    *error = ErrorOf(sqlite3_db_handle(statement));
    return false;
  }
  return true;
}

// Binding stops at the first failure; parameters bound before it keep their values.
bool BindValues(sqlite3_stmt *statement, const QVariantList &values, int first, QString *error) {
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (!BindValue(statement, first + static_cast<int>(i), values[i], error)) return false;
  }
  return true;
}

// The count must equal the number of values exactly; SQLite numbers parameters from 1, hence first
// is 1.
bool BindAll(sqlite3_stmt *statement, const QVariantList &values, QString *error) {
  const int wanted = sqlite3_bind_parameter_count(statement);
  if (wanted != values.size()) {
    *error = QStringLiteral("the statement takes %1 values, %2 were given")
                 .arg(wanted)
                 .arg(values.size());
    return false;
  }
  return BindValues(statement, values, 1, error);
}

}  // namespace detail
}  // namespace quellora
