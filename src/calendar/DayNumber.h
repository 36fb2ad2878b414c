#pragma once

// Julian day numbers of Gregorian civil days: plain integer arithmetic valid for every year the
// calendar handles, with no time zone involved.
namespace quellora::daynumber {

struct Civil {
  int year = 0, month = 0, day = 0;
};

constexpr bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

constexpr bool IsValid(int year, int month, int day) {
  return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

// Julian day number (noon-based count; 2000-01-01 is 2451545) of a valid civil date.
constexpr int FromCivil(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;  // years are positive here
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;  // March = 0
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe + 1721120;
}

constexpr Civil ToCivil(int jdn) {
  const int z = jdn - 1721120;
  const int era = z / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int day = doy - (153 * mp + 2) / 5 + 1;
  const int month = mp < 10 ? mp + 3 : mp - 9;
  const int year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return Civil{year, month, day};
}

// 0 = Sunday … 6 = Saturday.
constexpr int WeekdayIndex(int jdn) { return (jdn + 1) % 7; }

static_assert(FromCivil(2000, 1, 1) == 2451545);
static_assert(FromCivil(1900, 1, 31) == 2415051);
static_assert(ToCivil(2451545).year == 2000 && ToCivil(2451545).day == 1);
static_assert(ToCivil(FromCivil(2100, 12, 31)).month == 12);
static_assert(WeekdayIndex(FromCivil(2010, 5, 9)) == 0);

}  // namespace quellora::daynumber
