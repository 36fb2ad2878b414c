#pragma once

#include "common/CivilDate.h"

// Julian day numbers of Gregorian civil days, for the years the calendar handles.
namespace quellora::daynumber {

using Civil = civil::Date;
using civil::DaysInMonth;
using civil::IsLeapYear;

constexpr bool IsValid(int year, int month, int day) {
  return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

// The Julian day number of 1970-01-01, the epoch of the civil-date arithmetic.
constexpr int kJulianDayOf1970 = 2440588;

// Julian day number (noon-based count; 2000-01-01 is 2451545) of a valid civil date.
constexpr int FromCivil(int year, int month, int day) {
  return static_cast<int>(civil::DaysFromCivil(year, month, day) + kJulianDayOf1970);
}

constexpr Civil ToCivil(int jdn) { return civil::CivilFromDays(jdn - kJulianDayOf1970); }

// 0 = Sunday … 6 = Saturday.
constexpr int WeekdayIndex(int jdn) { return static_cast<int>(civil::FloorMod(jdn + 1, 7)); }

static_assert(FromCivil(2000, 1, 1) == 2451545);
static_assert(FromCivil(1900, 1, 31) == 2415051);
static_assert(ToCivil(2451545).year == 2000 && ToCivil(2451545).day == 1);
static_assert(ToCivil(FromCivil(2100, 12, 31)).month == 12);
static_assert(WeekdayIndex(FromCivil(2010, 5, 9)) == 0);

}  // namespace quellora::daynumber
