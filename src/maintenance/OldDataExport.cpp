/*
 * Turns a CSV export of old records into rows of text and converts single field values to numbers,
 * Booleans and date-times. DecodeExport picks the text encoding, and ParseOldExport then walks the
 * text one character at a time. It splits the text into rows and fields, with quoting, and keeps
 * the starting line of each row. The first row becomes the header and its name-to-column map, and
 * the required names are checked against it. The Old* converters each take one trimmed field and
 * answer nullopt for text they cannot read.
 */
#include "maintenance/OldDataExport.h"

#include "common/Gbk.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace quellora {
namespace {

// Checks for the UTF-8 byte-order mark first, then tries a strict UTF-8 decode, and falls back to
// GBK only when the decoder reports an error. Plain ASCII therefore always comes out as UTF-8.
QString DecodeExport(const QByteArray &bytes) {
  // Dropping the mark keeps U+FEFF off the front of the first header name, which would otherwise
  // fail its lookup in `columns`.
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return FromGbk(bytes);
}

}  // namespace

// An unknown field and a row shorter than the header both give "". For example, with columns {a:0,
// b:1} and the record ["x"], asking for b gives "".
QString OldExport::Value(const QStringList &record, const QString &field) const {
  const auto at = columns.constFind(field);
  return at != columns.cend() && *at < record.size() ? record[*at] : QString();
}

std::optional<OldExport> ParseOldExport(const QByteArray &bytes, const QStringList &required,
                                        QString *problem) {
  const QString text = DecodeExport(bytes);
  std::vector<QStringList> rows;
  std::vector<int> rowLines;
  QStringList row;
  QString field;
  bool quoted = false;
  // Tells a blank line, which is skipped, from a line holding only an empty field. For example,
  // the line `""` sets it and yields the row [""].
  bool fieldStarted = false;
  int line = 1;
  // `line` counts physical lines, including those inside quoted fields, while `rowLine` keeps the
  // line on which the current row began.
  int rowLine = 1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // A line break inside quotes belongs to the field, and still starts a line of the file.
      if (c == QLatin1Char('\n') ||
          (c == QLatin1Char('\r') && (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n')))) {
        ++line;
      }
      // A doubled quote inside quotes is one literal quote, so `"a""b"` reads as a"b.
      if (c == QLatin1Char('"')) {
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    // A quote opens quoting only at the start of a field; in ab"c it stays a plain character.
    if (c == QLatin1Char('"') && field.isEmpty()) {
      quoted = true;
      fieldStarted = true;
    } else if (c == QLatin1Char(',')) {
      row << field;
      field.clear();
      fieldStarted = true;
    } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      // CR LF is one break, and a lone CR or a lone LF also ends a row.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
        rowLines.push_back(rowLine);
      }
      row.clear();
      field.clear();
      fieldStarted = false;
      // The next row starts on the line after this break.
      rowLine = ++line;
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  // An unclosed quote rejects the whole file rather than returning a partial row.
  if (quoted) {
    *problem = QStringLiteral("文件中有未结束的引号");
    return std::nullopt;
  }
  // Keeps a last row that has no line break after it.
  if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
    row << field;
    rows.push_back(row);
    rowLines.push_back(rowLine);
  }
  if (rows.empty()) {
    *problem = QStringLiteral("文件中没有标题行");
    return std::nullopt;
  }
  OldExport result;
  // Names are trimmed. `fields` keeps every title, so its positions match the record columns,
  // while `columns` keeps the first column of a repeated name.
  for (const QString &title : rows.front()) {
    const QString name = title.trimmed();
    if (!result.columns.contains(name)) result.columns.insert(name, result.fields.size());
    result.fields << name;
  }
  for (const QString &name : required) {
    if (!result.columns.contains(name)) {
      *problem = QStringLiteral("缺少“%1”一栏").arg(name);
      return std::nullopt;
    }
  }
  // The header is dropped from both vectors, so `records[i]` and `lines[i]` stay paired.
  result.records.assign(rows.begin() + 1, rows.end());
  result.lines.assign(rowLines.begin() + 1, rowLines.end());
  return result;
}

// Empty or blank text is 0, and a fraction is cut toward zero: "12.9" gives 12 and "-3.7" gives
// -3. The bounds reject any value whose cut would fall outside int; 2147483647.9 is still accepted
// and gives 2147483647.
std::optional<int> OldNumber(const QString &text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value >= 2147483648.0 || value <= -2147483649.0) {
    return std::nullopt;
  }
  return static_cast<int>(std::trunc(value));
}

std::optional<bool> OldBoolean(const QString &text) {
  // Lower-casing lets "TRUE" and "False" match too.
  const QString t = text.trimmed().toLower();
  if (t.isEmpty() || t == u"0" || t == u"false" || t == u"否") return false;
  if (t == u"1" || t == u"-1" || t == u"true" || t == u"是") return true;
  return std::nullopt;
}

std::optional<OldMoment> OldDateTime(const QString &text) {
  const QString t = text.trimmed();
  // Empty text gives the default moment, which has `empty` true; a parsed moment has it false.
  if (t.isEmpty()) return OldMoment{};
  static const QRegularExpression pattern(QStringLiteral(
      R"(^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
  const QRegularExpressionMatch m = pattern.match(t);
  if (!m.hasMatch()) return std::nullopt;
  // Missing time parts capture nothing and convert to 0, so "2003-2-3 7:05" has second 0.
  OldMoment moment{m.captured(1).toInt(),
                   m.captured(2).toInt(),
                   m.captured(3).toInt(),
                   m.captured(4).toInt(),
                   m.captured(5).toInt(),
                   m.captured(6).toInt(),
                   false};
  // Rejects impossible dates such as 2003/2/30, and hours, minutes or seconds out of range such as
  // 24:00.
  if (!QDate(moment.year, moment.month, moment.day).isValid() || moment.hour > 23 ||
      moment.minute > 59 || moment.second > 59) {
    return std::nullopt;
  }
  return moment;
}

}  // namespace quellora
