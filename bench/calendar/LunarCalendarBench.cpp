// Figures for the lunar calendar: cached conversions, the first query of a year, and the second
// lines of one month of the calendar page.
#include "lunar/DayNumber.h"
#include "lunar/Festivals.h"
#include "lunar/LunarCalendar.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using quellora::LunarCalendar;
using quellora::SolarDate;

std::vector<SolarDate> Days(int fromYear, int toYear) {
  std::vector<SolarDate> days;
  for (int day = quellora::daynumber::FromCivil(fromYear, 1, 1);
       day <= quellora::daynumber::FromCivil(toYear, 12, 31); ++day) {
    const auto c = quellora::daynumber::ToCivil(day);
    days.push_back({c.year, c.month, c.day});
  }
  return days;
}

// Gregorian → lunar once every year in use is cached.
void BM_ToLunarCached(benchmark::State &state) {
  const LunarCalendar calendar;
  const std::vector<SolarDate> days = Days(1990, 2030);
  for (const SolarDate &d : days) benchmark::DoNotOptimize(calendar.ToLunar(d));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar.ToLunar(days[i]));
    if (++i == days.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToLunarCached);

void BM_ToSolarCached(benchmark::State &state) {
  const LunarCalendar calendar;
  std::vector<quellora::LunarDate> days;
  for (const SolarDate &d : Days(1990, 2030)) days.push_back(*calendar.ToLunar(d));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calendar.ToSolar(days[i]));
    if (++i == days.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToSolarCached);

// A fresh calendar asked about one day: computes the solar terms and new moons of that year.
void BM_FirstQueryOfYear(benchmark::State &state) {
  int year = 1901;
  for (auto _ : state) {
    state.PauseTiming();
    auto calendar = std::make_unique<LunarCalendar>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(calendar->ToLunar({year, 6, 15}));
    benchmark::DoNotOptimize(calendar->SolarTermName({year, 6, 21}));
    state.PauseTiming();
    calendar.reset();
    year = year == 2099 ? 1901 : year + 1;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstQueryOfYear)->Unit(benchmark::kMicrosecond);

// The text under every day of one month, as the calendar page draws it (year already cached).
void BM_SecondLinesOfMonth(benchmark::State &state) {
  const LunarCalendar calendar;
  benchmark::DoNotOptimize(calendar.ToLunar({2010, 6, 15}));
  for (auto _ : state) {
    for (int day = 1; day <= 30; ++day) {
      benchmark::DoNotOptimize(quellora::CalendarSecondLine(calendar, {2010, 6, day}));
    }
  }
  state.SetLabel("June 2010, 30 days");
}
BENCHMARK(BM_SecondLinesOfMonth)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
