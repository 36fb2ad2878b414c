#pragma once

#include "workdays/HolidayFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quellora {

class WorkCalendar;

// What an import of a holiday table did.
struct HolidayImportOutcome {
  std::optional<HolidayTableProblem> refusal;  // set when nothing was imported
  HolidayTable taken;                          // the table read from the input
  QString keptAside;  // where a damaged holidays.tsv was set aside ("" when none was)

  bool Imported() const { return !refusal.has_value(); }
  // "imported 2027: 31 days off, 8 working days", a line per year, for the command line.
  QStringList EnglishLines() const;
  // What the windows say: "已导入 2027 年的节假日安排（休息日 31 天，调休上班 8 天）。" or
  // "节假日表未导入：第 12 行：…".
  QString ChineseMessage() const;
};

// Imports holiday tables into the home's holidays.tsv and the calendar the program answers from.
// The input is read and checked whole first (ReadHolidayTable); only then is it merged over the
// years already imported and written (HolidayFile::Import), and only once the file holds them
// does the calendar take them. A refusal changes nothing; nothing is ever fetched from the
// network.
class HolidayImporter {
 public:
  HolidayImporter(const QString &holidaysFile, WorkCalendar &calendar)
      : file_(holidaysFile), calendar_(calendar) {}

  HolidayImportOutcome FromBytes(const QByteArray &bytes);
  // The file at `source`, read within the bounds of HolidayInputLimits.
  HolidayImportOutcome FromFile(const QString &source);

 private:
  HolidayFile file_;
  WorkCalendar &calendar_;
};

}  // namespace quellora
