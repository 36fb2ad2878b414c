#pragma once

#include "workdays/HolidayTable.h"

#include <QString>

#include <utility>
#include <variant>

namespace quellora {

// The arrangements the user imported, kept in the home (holidays.tsv) in our table format. The
// file is taken whole or not at all: one that cannot be read or is damaged is left exactly as it
// is, and the built-in table alone applies.
class HolidayFile {
 public:
  explicit HolidayFile(QString path) : path_(std::move(path)) {}
  const QString &Path() const { return path_; }

  // The imported years: an empty table when there is no file; the problem (line 0 for the file
  // as a whole) when it cannot be read or is damaged.
  std::variant<HolidayTable, HolidayTableProblem> Load() const;

  struct Written {
    HolidayTable imported;  // every imported year the file now holds
    QString keptAside;      // where a damaged file was set aside ("" when there was none)
  };
  // Puts `newer`, a checked table, in place of the years it covers among those already imported
  // and writes the file in one step (a temporary file, flushed, renamed over it). A damaged file
  // is first set aside under a new name, never lost. False with the reason when nothing could be
  // written; the file is then as it was.
  bool Import(const HolidayTable &newer, Written *written, QString *error) const;

 private:
  QString path_;
};

// A problem as one line: "line 12: reason" (English) or "第 12 行：reason" (Chinese); the reason
// alone for the file as a whole.
QString EnglishProblemText(const HolidayTableProblem &problem);
QString ChineseProblemText(const HolidayTableProblem &problem);

// How many days off and working days a table lists for each of its arrangement years.
struct HolidayYearCount {
  int year = 0;
  int daysOff = 0;
  int workingDays = 0;
};
std::vector<HolidayYearCount> CountsByYear(const HolidayTable &table);

}  // namespace quellora
