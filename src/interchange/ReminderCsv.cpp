/*
 * Writes reminders as CSV and reads them back. The carried columns are those the reminder column
 * table marks for saving, in table order, after a leading id. Export turns each field to text,
 * guards text that a spreadsheet would take for a formula, and quotes a field only when RFC 4180
 * needs it. Import checks the bytes, splits them into records and maps each header name to a
 * column. It then fills a fresh record per row and runs CheckReminder on it. Structural faults
 * refuse the whole file, while rows the check refuses are only skipped.
 */
#include "interchange/ReminderCsv.h"

#include "reminders/ReminderColumns.h"
#include "reminders/ReminderValidator.h"

#include <QBuffer>
#include <QStringList>

namespace quellora {
namespace {

// The columns a file carries: those a save writes, in table order.
std::vector<const ReminderColumn *> CarriedColumns() {
  std::vector<const ReminderColumn *> columns;
  for (const ReminderColumn &column : ReminderColumns()) {
    // Export and import both call this, so they agree on the columns.
    if ((column.uses & kUseSave) != 0) columns.push_back(&column);
  }
  return columns;
}

// Whether a spreadsheet would read the text as a formula, or it starts with the quote that
// guards one (so that taking off the quote of a guarded text is never ambiguous).
bool NeedsGuard(QStringView text) {
  while (!text.isEmpty() && text.front() == u'\'') text = text.sliced(1);
  // Leading quotes are skipped first, so "'=x" needs a guard too: it goes out as "''=x", and
  // taking one quote off gives back "'=x".
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
         first == u'\r';
}

QString Guarded(const QString &text) {
  return NeedsGuard(text) ? QStringLiteral("'") + text : text;
}

QString Unguarded(const QString &text) {
  // The quote is removed only if the rest would itself need a guard, so a text like "'hello" that
  // was never guarded keeps it.
  return text.startsWith(u'\'') && NeedsGuard(QStringView(text).sliced(1)) ? text.mid(1) : text;
}

void AppendField(QByteArray *out, const QString &value) {
  const QByteArray bytes = value.toUtf8();
  // Inner quotes are doubled, so a"b goes out as "a""b".
  if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
    *out += '"';
    *out += QByteArray(bytes).replace("\"", "\"\"");
    *out += '"';
  } else {
    *out += bytes;
  }
}

// RFC 4180 records; a quote that is never closed or stray text after a closing quote is an
// error.
std::optional<std::vector<QStringList>> SplitRecords(const QString &text, QString *problem) {
  std::vector<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false, wasQuoted = false;
  qsizetype line = 1;
  const auto endField = [&] {
    record << field;
    field.clear();
    wasQuoted = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Inside a quoted field, a doubled quote is one literal quote and a single quote ends the
      // quoting.
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == u'\n') ++line;
        field += c;
      }
      continue;
    }
    // A quote opens quoting only at the start of a field; a quote inside unquoted text is kept as
    // text.
    if (c == u'"' && field.isEmpty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else if (c == u',') {
      endField();
    } else if (c == u'\r' || c == u'\n') {
      // CRLF counts as one record end, and a lone CR or LF also ends a record.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endField();
      records.push_back(record);
      record.clear();
      ++line;
    } else if (wasQuoted) {
      *problem = QStringLiteral("line %1: text after a closing quote").arg(line);
      return std::nullopt;
    } else {
      field += c;
    }
  }
  if (quoted) {
    *problem = QStringLiteral("a quote opened on or before line %1 is never closed").arg(line);
    return std::nullopt;
  }
  // Keeps the last record even without a final line break; wasQuoted keeps a lone "" as one empty
  // field.
  if (!field.isEmpty() || wasQuoted || !record.isEmpty()) {
    endField();
    records.push_back(record);
  }
  // A blank line carries no record.
  std::erase_if(records, [](const QStringList &r) { return r.size() == 1 && r[0].isEmpty(); });
  return records;
}

// Files written before the working-day rule, the lateness limit, the wake flag and the display
// kind lack their columns; their reminders keep to what a record starts with (none of them).
bool MayBeMissing(const ReminderColumn &column) {
  // Only these four columns may be absent from a header.
  for (const char *later : {"jjgz", "cqqx", "hxdn", "tzfs"}) {
    if (qstrcmp(column.name, later) == 0) return true;
  }
  return false;
}

QByteArray HeaderLine() {
  QByteArray header = "id";
  for (const ReminderColumn *column : CarriedColumns()) {
    header += ',';
    header += column->name;
  }
  return header;
}

}  // namespace

bool WriteReminderCsv(QIODevice &out, const std::vector<ReminderRecord> &records) {
  const auto columns = CarriedColumns();
  const auto write = [&out](const QByteArray &bytes) { return out.write(bytes) == bytes.size(); };
  // A failed write returns false at once, leaving any rows already written in place.
  if (!write(HeaderLine() + "\r\n")) return false;
  QByteArray row;
  for (const ReminderRecord &r : records) {
    row = QByteArray::number(r.id);
    for (const ReminderColumn *column : columns) {
      row += ',';
      const QString value = ReminderColumnValue(r, *column).toString();
      // Only Text columns are guarded; numbers and moments are written unchanged.
      AppendField(&row, column->kind == ColumnKind::Text ? Guarded(value) : value);
    }
    row += "\r\n";
    if (!write(row)) return false;
  }
  return true;
}

QByteArray ExportReminderCsv(const std::vector<ReminderRecord> &records) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  WriteReminderCsv(buffer, records);
  return bytes;
}

bool LooksLikeReminderCsv(const QByteArray &bytes) {
  const QByteArray text = WithoutByteOrderMark(bytes);
  qsizetype end = text.indexOf('\n');
  if (end < 0) end = text.size();
  QByteArray first = text.left(end).trimmed();
  // The header matches when, after an optional "id,", it starts with "ksdate,".
  if (first.startsWith("id,")) first = first.mid(3);
  return first.startsWith("ksdate,");
}

ImportResult ImportReminderCsv(const QByteArray &bytes, const LunarCalendar &calendar,
                               const InputLimits &limits) {
  if (const auto problem = CheckTextInput(bytes, limits)) return ImportResult::Refuse(*problem);
  QString problem;
  const auto records = SplitRecords(QString::fromUtf8(WithoutByteOrderMark(bytes)), &problem);
  if (!records) return ImportResult::Refuse(problem);
  // A file of only blank lines has no records left once the blank ones are dropped.
  if (records->empty()) return ImportResult::Refuse(QStringLiteral("the file is empty"));
  const QStringList &header = records->front();
  std::vector<const ReminderColumn *> byPosition;
  for (const QString &name : header) {
    const ReminderColumn *column =
        name == QLatin1String("id") ? nullptr : FindReminderColumn(name.toLatin1().constData());
    if (name != QLatin1String("id") && (column == nullptr || (column->uses & kUseSave) == 0)) {
      return ImportResult::Refuse(
          QStringLiteral("the header names an unknown column '%1'").arg(name));
    }
    byPosition.push_back(column);
  }
  for (const ReminderColumn *column : CarriedColumns()) {
    // Every carried column must appear unless MayBeMissing allows its absence; an absent one keeps
    // the value a new ReminderRecord has.
    if (std::find(byPosition.begin(), byPosition.end(), column) == byPosition.end() &&
        !MayBeMissing(*column)) {
      return ImportResult::Refuse(
          QStringLiteral("the header lacks the column %1").arg(QLatin1String(column->name)));
    }
  }

  ImportResult result;
  for (std::size_t row = 1; row < records->size(); ++row) {
    const QStringList &fields = (*records)[row];
    // Data rows count from 1 after the header, and this label serves as the notice's uid.
    const QString where = QStringLiteral("row %1").arg(row);
    // A row of another length refuses the whole file, not just that row.
    if (fields.size() != header.size()) {
      return ImportResult::Refuse(QStringLiteral("%1 has %2 fields, the header %3")
                                      .arg(where)
                                      .arg(fields.size())
                                      .arg(header.size()));
    }
    ReminderRecord r;
    for (qsizetype i = 0; i < fields.size(); ++i) {
      const ReminderColumn *column = byPosition[static_cast<std::size_t>(i)];
      if (column == nullptr) continue;
      // The guard is taken off only for Text columns, mirroring the export.
      const QString value = column->kind == ColumnKind::Text ? Unguarded(fields[i]) : fields[i];
      // A value that does not read refuses the file, and the message quotes at most 40 characters
      // of it.
      if (!SetReminderColumnFromText(r, *column, value)) {
        const QString what = column->kind == ColumnKind::Moment ? QStringLiteral("a valid moment")
                                                                : QStringLiteral("a whole number");
        return ImportResult::Refuse(
            QStringLiteral("%1: %2 is not %3: '%4'")
                .arg(where, QLatin1String(column->name), what, value.left(40)));
      }
    }
    // A row that reads but fails the editor's check is skipped with its reason, and the import
    // goes on.
    if (const auto check = CheckReminder(r, calendar)) {
      result.skipped.push_back(ImportNotice{where, r.txbt, ReminderProblemText(*check)});
      continue;
    }
    result.records.push_back(std::move(r));
  }
  return result;
}

}  // namespace quellora
