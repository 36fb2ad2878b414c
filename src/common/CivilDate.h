#pragma once

#include <QtGlobal>

// Civil-date arithmetic on the proleptic Gregorian calendar: plain integer formulas, valid for
// negative years and days as well, with no time zone involved.
namespace quellora::civil {

// Division and remainder rounding toward negative infinity (b > 0).
constexpr qint64 FloorDiv(qint64 a, qint64 b) {
  const qint64 q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
constexpr qint64 FloorMod(qint64 a, qint64 b) { return a - FloorDiv(a, b) * b; }

struct Date {
  int year = 0, month = 0, day = 0;
};

constexpr bool IsLeapYear(qint64 year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// 0 for a month outside 1..12.
constexpr int DaysInMonth(qint64 year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a date with month 1..12 (the day may run past the month's end).
constexpr qint64 DaysFromCivil(qint64 year, int month, int day) {
  const qint64 y = month <= 2 ? year - 1 : year;
  const qint64 era = FloorDiv(y, 400);
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr Date CivilFromDays(qint64 days) {
  const qint64 z = days + 719468;
  const qint64 era = FloorDiv(z, 146097);
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

// Day 0 of DateTime's day numbers, 1899-12-30, in days from 1970-01-01: a DateTime day number
// plus this is a day count CivilFromDays takes.
inline constexpr qint64 kDateTimeDayZero = DaysFromCivil(1899, 12, 30);

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(kDateTimeDayZero == -25569);
static_assert(DaysFromCivil(-1, 12, 31) == -719529);
static_assert(CivilFromDays(-719529).year == -1 && CivilFromDays(-719529).day == 31);
static_assert(CivilFromDays(DaysFromCivil(2024, 2, 29)).month == 2);
static_assert(FloorDiv(-1, 86400) == -1 && FloorMod(-1, 7) == 6);

}  // namespace quellora::civil
