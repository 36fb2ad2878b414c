#pragma once

#include "workdays/HolidayTable.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <set>
#include <vector>

namespace quellora {

// What one day is in China's working calendar.
struct WorkdayFacts {
  bool working = false;
  bool listed = false;   // the arrangement of its year names it (a 休 or a 班 day)
  bool guessed = false;  // its year has no arrangement: the weekday rule was applied
  QString name;          // the holiday a listed day belongs to ("" when none)
};

// China's working days: the State Council's holiday arrangements (the built-in table, with the
// years the user imported put in their place) over the weekday rule. A day listed 休 is a day
// off, a day listed 班 a working day; any other day is a working day Monday to Friday and a day
// off on Saturday and Sunday. Days are DateTime day numbers (DateTime::DayNumber()).
//
// The answers for the supported years come from one table of flags, so the rules can ask about
// every day of every reminder. One object lives for the whole run; SetImported replaces its
// imported years in place, and every holder of a reference sees them at once.
class WorkCalendar {
 public:
  // The built-in table only.
  WorkCalendar();
  explicit WorkCalendar(const HolidayTable &imported);

  // The user's imported arrangements, in place of the built-in ones for the years they cover.
  void SetImported(const HolidayTable &imported);
  const HolidayTable &Imported() const { return imported_; }

  bool IsWorking(qint64 dayNumber) const { return (Flags(dayNumber) & kWorking) != 0; }
  // A day the arrangement of its year gives off (休); a plain weekend is not one.
  bool IsListedDayOff(qint64 dayNumber) const {
    return (Flags(dayNumber) & (kListed | kWorking)) == kListed;
  }
  WorkdayFacts Facts(qint64 dayNumber) const;
  // Whether the arrangement of `year` is known (built in or imported).
  bool HasTable(int year) const { return years_.contains(year); }

  // The nearest working day before (after) `dayNumber`, searched up to kLongestSearch days;
  // `dayNumber` itself when none is found.
  qint64 PreviousWorkingDay(qint64 dayNumber) const;
  qint64 NextWorkingDay(qint64 dayNumber) const;
  static constexpr int kLongestSearch = 62;

  // The day numbers of the first and last day the tables may speak of.
  static qint64 FirstDay();
  static qint64 LastDay();

 private:
  enum : std::uint8_t { kWorking = 1, kListed = 2, kGuessed = 4 };
  std::uint8_t Flags(qint64 dayNumber) const {
    const qint64 index = dayNumber - FirstDay();
    return index >= 0 && index < static_cast<qint64>(flags_.size())
               ? flags_[static_cast<std::size_t>(index)]
               : WeekdayFlags(dayNumber);
  }
  // A day of a year with no arrangement.
  static std::uint8_t WeekdayFlags(qint64 dayNumber);
  void Build();

  HolidayTable imported_;
  HolidayTable effective_;
  std::set<int> years_;
  std::vector<std::uint8_t> flags_;  // from FirstDay() to LastDay()
};

}  // namespace quellora
