/*
 * Builds and reads a table with one byte of flags per day for working days. Build lays the
 * imported holiday table over the built-in one, fills a byte for each day from FirstDay to LastDay
 * using the weekday rule, and then overwrites the day of each listed row. Both constructors and
 * SetImported end in Build, so effective_, years_ and flags_ are always derived from the current
 * imported_. Facts, IsWorking and the two searches only read those flags. A day outside the range
 * falls back to the weekday rule.
 */
#include "workdays/WorkCalendar.h"

#include "common/CivilDate.h"

#include <algorithm>
#include <tuple>

namespace quellora {
namespace {

qint64 DayNumberOf(int year, int month, int day) {
  return civil::DaysFromCivil(year, month, day) - civil::kDateTimeDayZero;
}

}  // namespace

qint64 WorkCalendar::FirstDay() { return DayNumberOf(kFirstHolidayYear, 1, 1); }
qint64 WorkCalendar::LastDay() { return DayNumberOf(kLastHolidayYear, 12, 31); }

WorkCalendar::WorkCalendar() { Build(); }

WorkCalendar::WorkCalendar(const HolidayTable &imported) : imported_(imported) { Build(); }

void WorkCalendar::SetImported(const HolidayTable &imported) {
  imported_ = imported;
  Build();
}

std::uint8_t WorkCalendar::WeekdayFlags(qint64 dayNumber) {
  // Day 0 (1899-12-30) was a Saturday: 0 Saturday, 1 Sunday, 2 Monday … 6 Friday.
  const qint64 fromSaturday = civil::FloorMod(dayNumber, 7);
  // FloorMod keeps negative day numbers in 0..6. Day -1 gives 6, a Friday, so it is working. Day 7
  // gives 0, a Saturday, so only kGuessed is set.
  return static_cast<std::uint8_t>(kGuessed | (fromSaturday >= 2 ? kWorking : 0));
}

void WorkCalendar::Build() {
  effective_ = BuiltInHolidays().Merged(imported_);
  years_ = effective_.Years();
  const qint64 first = FirstDay();
  flags_.resize(static_cast<std::size_t>(LastDay() - first + 1));
  // A year at a time: whether it has a table is asked once, not for each of its days.
  for (int year = kFirstHolidayYear; year <= kLastHolidayYear; ++year) {
    // In a year with a table, the ~kGuessed mask clears kGuessed and keeps the weekday's working
    // bit. In a year without a table, 0xFF keeps both bits.
    const std::uint8_t known = years_.contains(year) ? static_cast<std::uint8_t>(~kGuessed) : 0xFF;
    for (qint64 day = DayNumberOf(year, 1, 1); day <= DayNumberOf(year, 12, 31); ++day) {
      flags_[static_cast<std::size_t>(day - first)] =
          static_cast<std::uint8_t>(WeekdayFlags(day) & known);
    }
  }
  // Rows come after the weekday pass so that they overwrite it. A listed day drops kGuessed and is
  // working only when dayOff is false.
  for (const HolidayRow &row : effective_.Rows()) {
    const qint64 index = DayNumberOf(row.year, row.month, row.day) - first;
    // A row dated outside FirstDay..LastDay has no slot in flags_ and is skipped.
    if (index < 0 || index >= static_cast<qint64>(flags_.size())) continue;
    flags_[static_cast<std::size_t>(index)] =
        static_cast<std::uint8_t>(kListed | (row.dayOff ? 0 : kWorking));
  }
}

WorkdayFacts WorkCalendar::Facts(qint64 dayNumber) const {
  const std::uint8_t flags = Flags(dayNumber);
  WorkdayFacts facts;
  facts.working = (flags & kWorking) != 0;
  facts.listed = (flags & kListed) != 0;
  facts.guessed = (flags & kGuessed) != 0;
  if (facts.listed) {
    const civil::Date date = civil::CivilFromDays(dayNumber + civil::kDateTimeDayZero);
    const auto &rows = effective_.Rows();
    // lower_bound needs Rows() sorted by (year, month, day). It returns the first row not before
    // the date, which for a listed day is a row of that date.
    const auto found = std::lower_bound(
        rows.begin(), rows.end(), date, [](const HolidayRow &row, const civil::Date &d) {
          return std::tuple(row.year, row.month, row.day) < std::tuple(d.year, d.month, d.day);
        });
    if (found != rows.end()) facts.name = found->name;
  }
  return facts;
}

qint64 WorkCalendar::PreviousWorkingDay(qint64 dayNumber) const {
  for (qint64 day = dayNumber - 1; day >= dayNumber - kLongestSearch; --day) {
    if (IsWorking(day)) return day;
  }
  return dayNumber;
}

qint64 WorkCalendar::NextWorkingDay(qint64 dayNumber) const {
  for (qint64 day = dayNumber + 1; day <= dayNumber + kLongestSearch; ++day) {
    if (IsWorking(day)) return day;
  }
  return dayNumber;
}

}  // namespace quellora
