#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace quellora {

// The years a holiday table may speak of.
inline constexpr int kFirstHolidayYear = 1901;
inline constexpr int kLastHolidayYear = 2049;

// One day of a yearly holiday arrangement: a day off (休) or a working day (班) that the plain
// weekday rule would not give, and the holiday it belongs to.
struct HolidayRow {
  int year = 0, month = 0, day = 0;
  bool dayOff = false;
  QString name;  // may be empty
  friend bool operator==(const HolidayRow &, const HolidayRow &) = default;
};

// The year whose arrangement a row belongs to. It is the row's own year, except for the days of
// the New Year holiday (元旦) that fall in late December: they belong to the next year's notice.
int ArrangementYear(const HolidayRow &row);

// Why a table was refused: the line (1-based, 0 when the whole file is meant) and the reason, in
// English for the command line and in Chinese for the windows.
struct HolidayTableProblem {
  int line = 0;
  QString english;
  QString chinese;
};

// The rows of the arrangements of one or more years, sorted by date, each date once.
class HolidayTable {
 public:
  HolidayTable() = default;

  // Checks the rows as a whole (every date real and within the supported years, no date listed
  // twice with different kinds or names) and sorts them; identical repeats are kept once.
  // `lines` gives each row's line for the problem, or is empty.
  static std::variant<HolidayTable, HolidayTableProblem> FromRows(std::vector<HolidayRow> rows,
                                                                  const std::vector<int> &lines);

  const std::vector<HolidayRow> &Rows() const { return rows_; }
  bool Empty() const { return rows_.empty(); }
  // The arrangement years the rows belong to.
  std::set<int> Years() const;
  // This table with the arrangements of `newer` put in place of its own for the years `newer`
  // covers; the rows of other years are kept.
  HolidayTable Merged(const HolidayTable &newer) const;

 private:
  std::vector<HolidayRow> rows_;
};

// Our table format: UTF-8 text, one row a line, `date<TAB>kind<TAB>name` with the date as
// YYYY-MM-DD and the kind 休 or 班; an optional header line `date kind name`, blank lines and
// lines starting with # are skipped. The whole file is refused at its first bad line.
std::variant<HolidayTable, HolidayTableProblem> ParseHolidayTsv(const QByteArray &bytes);
// The table in that format, with its header.
QByteArray HolidayTsv(const HolidayTable &table);

// The arrangements 2007–2026 built into the program, as published by the State Council.
const HolidayTable &BuiltInHolidays();

}  // namespace quellora
