#pragma once

namespace quellora {

// The years the program's dates cover: a date outside them is refused wherever it is entered,
// and the calendar pages and date boxes put the current year in its place.
inline constexpr int kFirstCalendarYear = 1901;
inline constexpr int kLastCalendarYear = 2049;
inline constexpr bool InCalendarYears(int year) {
  return year >= kFirstCalendarYear && year <= kLastCalendarYear;
}

}  // namespace quellora
