#include "interchange/ReminderCsv.h"

#include "reminders/ReminderColumns.h"
#include "reminders/ReminderValidator.h"

#include <QRegularExpression>
#include <QStringList>

namespace quellora {
namespace {

// The columns a file carries: those a save writes, in table order.
std::vector<const ReminderColumn *> CarriedColumns() {
  std::vector<const ReminderColumn *> columns;
  for (const ReminderColumn &column : ReminderColumns()) {
    if ((column.uses & kUseSave) != 0) columns.push_back(&column);
  }
  return columns;
}

QString MomentText(DateTime moment) {
  return QStringLiteral("%1-%2-%3 %4:%5:%6")
      .arg(moment.Year(), 4, 10, QLatin1Char('0'))
      .arg(moment.Month(), 2, 10, QLatin1Char('0'))
      .arg(moment.Day(), 2, 10, QLatin1Char('0'))
      .arg(moment.Hour(), 2, 10, QLatin1Char('0'))
      .arg(moment.Minute(), 2, 10, QLatin1Char('0'))
      .arg(moment.Second(), 2, 10, QLatin1Char('0'));
}

std::optional<DateTime> ParseMoment(const QString &text) {
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int year = match.captured(1).toInt(), month = match.captured(2).toInt(),
            day = match.captured(3).toInt(), hour = match.captured(4).toInt(),
            minute = match.captured(5).toInt(), second = match.captured(6).toInt();
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  return DateTime::FromParts(year, month, day, hour, minute, second);
}

int CodeOf(const ReminderRecord &r, const ReminderColumn &column) {
  switch (column.kind) {
    case ColumnKind::Mode:
      return static_cast<int>(r.txfs);
    case ColumnKind::Task:
      return static_cast<int>(r.txrw);
    case ColumnKind::Unit:
      return static_cast<int>(r.cfdw);
    default:
      return r.*column.number;
  }
}

QString Field(const ReminderRecord &r, const ReminderColumn &column) {
  switch (column.kind) {
    case ColumnKind::Text:
      return r.*column.text;
    case ColumnKind::Moment:
      return MomentText(r.*column.moment);
    default:
      return QString::number(CodeOf(r, column));
  }
}

void AppendField(QByteArray *out, const QString &value) {
  const QByteArray bytes = value.toUtf8();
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
    if (c == u'"' && field.isEmpty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else if (c == u',') {
      endField();
    } else if (c == u'\r' || c == u'\n') {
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
  if (!field.isEmpty() || wasQuoted || !record.isEmpty()) {
    endField();
    records.push_back(record);
  }
  // A blank line carries no record.
  std::erase_if(records, [](const QStringList &r) { return r.size() == 1 && r[0].isEmpty(); });
  return records;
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

QByteArray ExportReminderCsv(const std::vector<ReminderRecord> &records) {
  const auto columns = CarriedColumns();
  QByteArray out = HeaderLine() + "\r\n";
  for (const ReminderRecord &r : records) {
    out += QByteArray::number(r.id);
    for (const ReminderColumn *column : columns) {
      out += ',';
      AppendField(&out, Field(r, *column));
    }
    out += "\r\n";
  }
  return out;
}

bool LooksLikeReminderCsv(const QByteArray &bytes) {
  const QByteArray text = WithoutByteOrderMark(bytes);
  qsizetype end = text.indexOf('\n');
  if (end < 0) end = text.size();
  QByteArray first = text.left(end).trimmed();
  if (first.startsWith("id,")) first = first.mid(3);
  return first.startsWith("ksdate,");
}

ImportResult ImportReminderCsv(const QByteArray &bytes, const LunarCalendar &calendar,
                               const InputLimits &limits) {
  if (const auto problem = CheckTextInput(bytes, limits)) return ImportResult::Refuse(*problem);
  QString problem;
  const auto records = SplitRecords(QString::fromUtf8(WithoutByteOrderMark(bytes)), &problem);
  if (!records) return ImportResult::Refuse(problem);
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
    if (std::find(byPosition.begin(), byPosition.end(), column) == byPosition.end()) {
      return ImportResult::Refuse(
          QStringLiteral("the header lacks the column %1").arg(QLatin1String(column->name)));
    }
  }

  ImportResult result;
  for (std::size_t row = 1; row < records->size(); ++row) {
    const QStringList &fields = (*records)[row];
    const QString where = QStringLiteral("row %1").arg(row);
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
      const QString &value = fields[i];
      if (column->kind == ColumnKind::Text) {
        r.*column->text = value;
      } else if (column->kind == ColumnKind::Moment) {
        const auto moment = ParseMoment(value);
        if (!moment) {
          return ImportResult::Refuse(QStringLiteral("%1: %2 is not a valid moment: '%3'")
                                          .arg(where, QLatin1String(column->name), value.left(40)));
        }
        r.*column->moment = *moment;
      } else {
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok) {
          return ImportResult::Refuse(QStringLiteral("%1: %2 is not a whole number: '%3'")
                                          .arg(where, QLatin1String(column->name), value.left(40)));
        }
        switch (column->kind) {
          case ColumnKind::Mode:
            r.txfs = static_cast<ReminderMode>(number);
            break;
          case ColumnKind::Task:
            r.txrw = static_cast<ReminderTask>(number);
            break;
          case ColumnKind::Unit:
            r.cfdw = static_cast<LoopUnit>(number);
            break;
          default:
            r.*column->number = number;
        }
      }
    }
    if (const auto check = CheckReminder(r, calendar)) {
      result.skipped.push_back(ImportNotice{
          where, r.txbt,
          check->IsRule() ? check->rule
                          : QStringLiteral("%1 must be %2").arg(check->column, check->expected)});
      continue;
    }
    result.records.push_back(std::move(r));
  }
  return result;
}

}  // namespace quellora
