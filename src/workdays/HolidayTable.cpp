/*
 * Parses, checks, merges and writes the holiday table format. ParseHolidayTsv splits UTF-8 text
 * into lines and lets ParseLine turn each one into a row or skip it. It passes the rows and their
 * line numbers to FromRows, which checks every date, sorts by date and folds repeats. Merged
 * replaces whole arrangement years with those of a newer table. HolidayTsv writes rows back in the
 * same format.
 */
#include "workdays/HolidayTable.h"

#include "common/CivilDate.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace quellora {

// The table compiled into the program (generated from holidays-cn.tsv).
extern const char kBuiltInHolidayTsv[];

namespace {

const QString kNewYearName = QStringLiteral("元旦");
const QString kDayOffMark = QStringLiteral("休");
const QString kWorkingMark = QStringLiteral("班");

auto DateKey(const HolidayRow &row) { return std::tuple(row.year, row.month, row.day); }

QString DateText(const HolidayRow &row) {
  return QStringLiteral("%1-%2-%3")
      .arg(row.year, 4, 10, QLatin1Char('0'))
      .arg(row.month, 2, 10, QLatin1Char('0'))
      .arg(row.day, 2, 10, QLatin1Char('0'));
}

HolidayTableProblem Problem(int line, const QString &english, const QString &chinese) {
  return HolidayTableProblem{line, english, chinese};
}

std::optional<HolidayTableProblem> CheckDate(const HolidayRow &row, int line) {
  if (row.month < 1 || row.month > 12 || row.day < 1 ||
      row.day > civil::DaysInMonth(row.year, row.month)) {
    return Problem(line, QStringLiteral("%1 is not a date").arg(DateText(row)),
                   QStringLiteral("%1 不是一个日期").arg(DateText(row)));
  }
  if (row.year < kFirstHolidayYear || row.year > kLastHolidayYear) {
    return Problem(line,
                   QStringLiteral("%1 is outside the years %2 to %3")
                       .arg(DateText(row))
                       .arg(kFirstHolidayYear)
                       .arg(kLastHolidayYear),
                   QStringLiteral("%1 不在 %2 至 %3 年之内")
                       .arg(DateText(row))
                       .arg(kFirstHolidayYear)
                       .arg(kLastHolidayYear));
  }
  return std::nullopt;
}

// One line of the table format; nullopt when the line holds no row.
std::variant<std::optional<HolidayRow>, HolidayTableProblem> ParseLine(QString line, int number) {
  // Lines come from splitting on \n, so CRLF endings leave a trailing \r, which is cut here. The
  // byte-order mark is only looked for on the first line.
  if (line.endsWith(u'\r')) line.chop(1);
  if (number == 1 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
  if (line.trimmed().isEmpty() || line.startsWith(u'#')) return std::nullopt;
  const QStringList fields = line.split(u'\t');
  // A first line whose first field is "date" is the header that HolidayTsv writes; it is skipped
  // rather than refused.
  if (number == 1 && fields.value(0).trimmed() == QLatin1String("date")) return std::nullopt;
  if (fields.size() < 2 || fields.size() > 3) {
    return Problem(number, QStringLiteral("expected date, kind and name separated by tabs"),
                   QStringLiteral("应为以制表符分隔的日期、类别和名称"));
  }
  // The pattern only checks the shape of the date. A value like 2024-02-30 passes here and is
  // refused later by CheckDate.
  static const QRegularExpression kDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  const QRegularExpressionMatch date = kDate.match(fields[0].trimmed());
  if (!date.hasMatch()) {
    return Problem(number, QStringLiteral("'%1' is not a date as YYYY-MM-DD").arg(fields[0]),
                   QStringLiteral("“%1”不是 YYYY-MM-DD 形式的日期").arg(fields[0]));
  }
  const QString kind = fields[1].trimmed();
  if (kind != kDayOffMark && kind != kWorkingMark) {
    return Problem(number, QStringLiteral("the kind '%1' is neither 休 nor 班").arg(kind),
                   QStringLiteral("类别“%1”既不是“休”也不是“班”").arg(kind));
  }
  HolidayRow row{date.captured(1).toInt(), date.captured(2).toInt(), date.captured(3).toInt(),
                 kind == kDayOffMark, fields.value(2).trimmed()};
  if (row.name == QLatin1String("-")) row.name.clear();
  return std::optional<HolidayRow>(std::move(row));
}

}  // namespace

int ArrangementYear(const HolidayRow &row) {
  // Example: 2024-12-31 named 元旦 belongs to 2025, while 2024-12-31 with any other name stays in
  // 2024.
  return row.month == 12 && row.name.contains(kNewYearName) ? row.year + 1 : row.year;
}

std::variant<HolidayTable, HolidayTableProblem> HolidayTable::FromRows(
    std::vector<HolidayRow> rows, const std::vector<int> &lines) {
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  const auto lineOf = [&](std::size_t i) { return i < lines.size() ? lines[i] : 0; };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (auto problem = CheckDate(rows[i], lineOf(i))) return *problem;
  }
  // The stable sort keeps rows of one date in input order, so the first one listed is kept and
  // later ones fold into it.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return DateKey(rows[a]) < DateKey(rows[b]);
  });
  HolidayTable table;
  std::size_t previous = rows.size();
  for (std::size_t i : order) {
    const HolidayRow &row = rows[i];
    // previous indexes the last row pushed, and rows.size() marks that none has been pushed yet.
    // Since the order is sorted, every repeat of a date directly follows it.
    if (previous < rows.size() && DateKey(rows[previous]) == DateKey(row)) {
      HolidayRow &kept = table.rows_.back();
      if (kept.dayOff != row.dayOff) {
        // The larger of the two line numbers is reported, which is the line where the clash shows.
        return Problem(std::max(lineOf(previous), lineOf(i)),
                       QStringLiteral("%1 is listed both as a day off and as a working day")
                           .arg(DateText(row)),
                       QStringLiteral("%1 既列为休息日又列为工作日").arg(DateText(row)));
      }
      // Two holidays on one day (中秋节 and 国庆节) share it.
      if (!row.name.isEmpty() && !kept.name.split(u'、').contains(row.name)) {
        // Example: a kept 中秋节 and a new 国庆节 give 中秋节、国庆节; an empty kept name takes the new name
        // alone.
        kept.name = kept.name.isEmpty() ? row.name : kept.name + u'、' + row.name;
      }
      continue;
    }
    table.rows_.push_back(row);
    previous = i;
  }
  return table;
}

std::set<int> HolidayTable::Years() const {
  std::set<int> years;
  for (const HolidayRow &row : rows_) years.insert(ArrangementYear(row));
  return years;
}

HolidayTable HolidayTable::Merged(const HolidayTable &newer) const {
  // These are arrangement years, so a newer table for 2025 also replaces the late-December 元旦 days
  // of 2024 held in this one.
  const std::set<int> replaced = newer.Years();
  std::vector<HolidayRow> rows;
  for (const HolidayRow &row : rows_) {
    if (!replaced.contains(ArrangementYear(row))) rows.push_back(row);
  }
  HolidayTable merged;
  // A date both keep (a late-December day of one arrangement listed again by the next) is
  // taken from the newer table.
  for (const HolidayRow &row : newer.rows_) {
    std::erase_if(rows, [&](const HolidayRow &kept) { return DateKey(kept) == DateKey(row); });
    rows.push_back(row);
  }
  // The newer rows were appended after the kept ones, so this sort restores date order. Dates are
  // unique by now, so stability is not needed.
  std::sort(rows.begin(), rows.end(),
            [](const HolidayRow &a, const HolidayRow &b) { return DateKey(a) < DateKey(b); });
  merged.rows_ = std::move(rows);
  return merged;
}

std::variant<HolidayTable, HolidayTableProblem> ParseHolidayTsv(const QByteArray &bytes) {
  const QString text = QString::fromUtf8(bytes);
  // fromUtf8 inserts U+FFFD for each invalid sequence, so its presence marks the file as not
  // UTF-8. A file that literally contains U+FFFD is refused the same way.
  if (text.contains(QChar::ReplacementCharacter)) {
    return Problem(0, QStringLiteral("the file is not UTF-8 text"),
                   QStringLiteral("文件不是 UTF-8 文本"));
  }
  std::vector<HolidayRow> rows;
  std::vector<int> lines;
  int number = 0;
  for (const QString &line : text.split(u'\n')) {
    ++number;
    auto parsed = ParseLine(line, number);
    if (auto *problem = std::get_if<HolidayTableProblem>(&parsed)) return *problem;
    auto &row = std::get<std::optional<HolidayRow>>(parsed);
    if (!row) continue;
    rows.push_back(std::move(*row));
    lines.push_back(number);
  }
  // A file holding only blank lines, comments or a header is refused rather than read as an empty
  // table.
  if (rows.empty()) {
    return Problem(0, QStringLiteral("the file lists no day"),
                   QStringLiteral("文件中没有列出任何日期"));
  }
  return HolidayTable::FromRows(std::move(rows), lines);
}

QByteArray HolidayTsv(const HolidayTable &table) {
  QByteArray out = "date\tkind\tname\n";
  for (const HolidayRow &row : table.Rows()) {
    // Each row becomes, for example, 2025-01-01<TAB>休<TAB>元旦. An empty name is written as "-",
    // which ParseLine reads back as empty.
    out += DateText(row).toUtf8() + '\t' + (row.dayOff ? kDayOffMark : kWorkingMark).toUtf8() +
           '\t' + (row.name.isEmpty() ? QByteArray("-") : row.name.toUtf8()) + '\n';
  }
  return out;
}

const HolidayTable &BuiltInHolidays() {
  // The lambda runs once, on the first call; later calls return the same table.
  static const HolidayTable table = [] {
    auto parsed = ParseHolidayTsv(QByteArray(kBuiltInHolidayTsv));
    // The build checks the table (the workdays tests read every row); a broken one is empty.
    auto *read = std::get_if<HolidayTable>(&parsed);
    return read ? std::move(*read) : HolidayTable();
  }();
  return table;
}

}  // namespace quellora
