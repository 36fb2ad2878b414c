/*
 * Turns a holiday table, given as bytes or as a file, into a HolidayImportOutcome. FromFile reads
 * at most one byte past the size bound and hands the bytes to FromBytes. FromBytes parses them
 * with ReadHolidayTable, writes the table through the HolidayFile, and only after a successful
 * write passes the written years to the WorkCalendar. Any failure becomes an outcome with only its
 * refusal set. EnglishLines and ChineseMessage render the per-year counts of the taken table.
 */
#include "interchange/HolidayImport.h"

#include "interchange/HolidayCalendarFile.h"
#include "workdays/WorkCalendar.h"

#include <QFile>

namespace quellora {
namespace {

// Builds an outcome with the refusal set and the table left default-constructed, so Imported() is
// false.
HolidayImportOutcome Refused(HolidayTableProblem problem) {
  HolidayImportOutcome outcome;
  outcome.refusal = std::move(problem);
  return outcome;
}

}  // namespace

QStringList HolidayImportOutcome::EnglishLines() const {
  QStringList lines;
  for (const HolidayYearCount &count : CountsByYear(taken)) {
    // Picks the singular noun only for exactly 1: 1 gives "1 day off" and 31 gives "31 days off".
    const auto days = [](int n, const char *one, const char *many) {
      return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    lines << QStringLiteral("imported %1: %2, %3")
                 .arg(count.year)
                 .arg(days(count.daysOff, "day off", "days off"),
                      days(count.workingDays, "working day", "working days"));
  }
  return lines;
}

QString HolidayImportOutcome::ChineseMessage() const {
  // A refusal yields only the problem text; no year counts or kept-aside note are added.
  if (refusal) return QStringLiteral("节假日表未导入：%1").arg(ChineseProblemText(*refusal));
  QString message;
  for (const HolidayYearCount &count : CountsByYear(taken)) {
    message += QStringLiteral("已导入 %1 年的节假日安排（休息日 %2 天，调休上班 %3 天）。")
                   .arg(count.year)
                   .arg(count.daysOff)
                   .arg(count.workingDays);
  }
  if (!keptAside.isEmpty()) {
    message += QStringLiteral("原有的节假日表已损坏，已另存为%1。").arg(keptAside);
  }
  return message;
}

HolidayImportOutcome HolidayImporter::FromBytes(const QByteArray &bytes) {
  auto read = ReadHolidayTable(bytes);
  if (auto *problem = std::get_if<HolidayTableProblem>(&read)) return Refused(*problem);
  HolidayImportOutcome outcome;
  outcome.taken = std::move(std::get<HolidayTable>(read));
  HolidayFile::Written written;
  QString error;
  // The calendar is touched only after Import succeeds, so a failed write leaves it as it was.
  if (!file_.Import(outcome.taken, &written, &error)) {
    return Refused(
        HolidayTableProblem{0, error, QStringLiteral("无法写入节假日表：%1").arg(error)});
  }
  outcome.keptAside = written.keptAside;
  calendar_.SetImported(written.imported);
  return outcome;
}

HolidayImportOutcome HolidayImporter::FromFile(const QString &source) {
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    return Refused(
        HolidayTableProblem{0, QStringLiteral("cannot read %1: %2").arg(source, file.errorString()),
                            QStringLiteral("无法读取%1：%2").arg(source, file.errorString())});
  }
  // One byte past the bound is enough to refuse a file that is too large.
  return FromBytes(file.read(HolidayInputLimits().maxBytes + 1));
}

}  // namespace quellora
