#include "lunar/LunarCalendar.h"

#include "lunar/Astronomy.h"
#include "lunar/DayNumber.h"
#include "lunar/Festivals.h"

#include <algorithm>
#include <cstdlib>

namespace quellora {
namespace {

using daynumber::FromCivil;

constexpr int kFirstTermYear = LunarCalendar::kFirstLunarYear - 1;
constexpr int kLastTermYear = LunarCalendar::kLastLunarYear + 1;
constexpr int kFirstSpanYear = LunarCalendar::kFirstLunarYear;
constexpr int kLastSpanYear = LunarCalendar::kLastLunarYear + 1;
constexpr int kWinterSolstice = 23;  // index of the last term of a Gregorian year

// The 24 terms of a Gregorian year in date order, starting with the one at 285°.
constexpr const char16_t *kTermNames[24] = {
    u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨",
    u"立夏", u"小满", u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑",
    u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至",
};

constexpr const char16_t *kStems[10] = {u"甲", u"乙", u"丙", u"丁", u"戊",
                                        u"己", u"庚", u"辛", u"壬", u"癸"};
constexpr const char16_t *kBranches[12] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                           u"午", u"未", u"申", u"酉", u"戌", u"亥"};
constexpr const char16_t *kAnimals[12] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                          u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};

// Months whose official first day is not the day the computation gives.
// - 1914-11-17, 1916-02-03, 1920-11-10: the new moon fell minutes after midnight UTC+8, but the
//   calendars in use at the time began these months a day earlier.
// - 2057-09-29, 2089-09-04, 2097-08-07: the new moon lies within about two minutes of midnight,
//   closer than the uncertainty of the Earth's future rotation (ΔT); these are the days the
//   published calendars use.
// A computed day within one day of an entry is replaced by it (new moons are 29 days apart).
constexpr daynumber::Civil kNewMoonDays[] = {
    {1914, 11, 17}, {1916, 2, 3}, {1920, 11, 10}, {2057, 9, 29}, {2089, 9, 4}, {2097, 8, 7},
};

int NewMoonDay(int lunation) {
  const int computed = astronomy::BeijingDay(astronomy::NewMoon(lunation));
  for (const daynumber::Civil &c : kNewMoonDays) {
    const int official = FromCivil(c.year, c.month, c.day);
    if (std::abs(computed - official) <= 1) return official;
  }
  return computed;
}

struct Month {
  int start = 0;  // Julian day number of its first day
  int number = 0;
  bool leap = false;
};

// The lunar months from the one containing a winter solstice up to the next such month.
struct Span {
  std::array<Month, 13> months{};
  int count = 0;
  int end = 0;
};

struct LunarYearData {
  std::array<Month, 13> months{};
  int count = 0;
  int end = 0;  // first day of the next lunar year
  int leapMonth = 0;

  const Month *Find(int month, bool leap) const {
    for (int i = 0; i < count; ++i) {
      if (months[i].number == month && months[i].leap == leap) return &months[i];
    }
    return nullptr;
  }
  int EndOf(const Month *m) const {
    const auto index = m - months.data();
    return index + 1 < count ? months[index + 1].start : end;
  }
};

using YearTerms = std::array<int, 24>;

}  // namespace

struct LunarCalendar::Cache {
  std::array<std::optional<YearTerms>, kLastTermYear - kFirstTermYear + 1> terms;
  std::array<std::optional<Span>, kLastSpanYear - kFirstSpanYear + 1> spans;
  std::array<std::optional<LunarYearData>, kLastLunarYear - kFirstLunarYear + 1> years;

  const YearTerms &Terms(int year) {
    auto &slot = terms[year - kFirstTermYear];
    if (!slot) {
      YearTerms days{};
      // 小寒 falls near January 6 and the terms follow about 15.2 days apart.
      const double january6 = FromCivil(year, 1, 6);
      for (int i = 0; i < 24; ++i) {
        const double longitude = static_cast<double>((285 + 15 * i) % 360);
        const double moment = astronomy::SunLongitudeMoment(longitude, january6 + 15.2184 * i);
        days[i] = astronomy::BeijingDay(moment);
      }
      slot = days;
    }
    return *slot;
  }

  // The lunation whose month contains the given day.
  static int LunationOfDay(int day) {
    int k = astronomy::NearestLunation(day);
    while (NewMoonDay(k) > day) --k;
    while (NewMoonDay(k + 1) <= day) ++k;
    return k;
  }

  // Months from the eleventh month containing the winter solstice of year - 1 to the one
  // containing that of year.
  const Span &SpanOf(int year) {
    auto &slot = spans[year - kFirstSpanYear];
    if (slot) return *slot;
    const YearTerms &before = Terms(year - 1);
    const YearTerms &current = Terms(year);
    const int firstSolstice = before[kWinterSolstice];
    const int k0 = LunationOfDay(firstSolstice);
    const int k1 = LunationOfDay(current[kWinterSolstice]);
    Span span;
    // Always 12 or 13 between two solstices; the bound only keeps the arrays safe.
    span.count = std::clamp(k1 - k0, 1, 13);
    std::array<int, 14> starts{};
    for (int j = 0; j <= span.count; ++j) starts[j] = NewMoonDay(k0 + j);
    span.end = starts[span.count];

    // With thirteen months the first one without a principal term (the terms at multiples of
    // 30°, odd indices here) is the leap month.
    int leapIndex = -1;
    if (span.count == 13) {
      for (int j = 1; j < 13 && leapIndex < 0; ++j) {
        bool hasPrincipal = false;
        for (int i = 1; i < 24; i += 2) {
          if (current[i] >= starts[j] && current[i] < starts[j + 1]) hasPrincipal = true;
        }
        if (!hasPrincipal) leapIndex = j;
      }
    }
    int number = 11;
    for (int j = 0; j < span.count; ++j) {
      const bool leap = j == leapIndex;
      if (j > 0 && !leap) number = number % 12 + 1;
      span.months[j] = Month{starts[j], number, leap};
    }
    slot = span;
    return *slot;
  }

  const LunarYearData &Year(int year) {
    auto &slot = years[year - kFirstLunarYear];
    if (slot) return *slot;
    const Span &first = SpanOf(year);
    const Span &second = SpanOf(year + 1);
    const auto firstMonthIndex = [](const Span &span) {
      int j = 0;
      while (j < span.count && !(span.months[j].number == 1 && !span.months[j].leap)) ++j;
      return j;
    };
    LunarYearData data;
    for (int j = firstMonthIndex(first); j < first.count; ++j)
      data.months[data.count++] = first.months[j];
    const int nextFirst = firstMonthIndex(second);
    for (int j = 0; j < nextFirst; ++j) data.months[data.count++] = second.months[j];
    data.end = second.months[nextFirst].start;
    for (int i = 0; i < data.count; ++i) {
      if (data.months[i].leap) data.leapMonth = data.months[i].number;
    }
    slot = data;
    return *slot;
  }
};

LunarCalendar::LunarCalendar() : cache_(std::make_unique<Cache>()) {}
LunarCalendar::~LunarCalendar() = default;

SolarDate LunarCalendar::FirstDate() { return {1900, 1, 31}; }
SolarDate LunarCalendar::LastDate() { return {2100, 12, 31}; }

bool LunarCalendar::InRange(const SolarDate &date) {
  if (!daynumber::IsValid(date.year, date.month, date.day)) return false;
  const int day = FromCivil(date.year, date.month, date.day);
  const SolarDate first = FirstDate(), last = LastDate();
  return day >= FromCivil(first.year, first.month, first.day) &&
         day <= FromCivil(last.year, last.month, last.day);
}

std::optional<LunarDate> LunarCalendar::ToLunar(const SolarDate &date) const {
  if (!InRange(date)) return std::nullopt;
  const int day = FromCivil(date.year, date.month, date.day);
  int year = date.year;
  const LunarYearData *data = &cache_->Year(year);
  if (day < data->months[0].start) data = &cache_->Year(--year);
  int i = data->count - 1;
  while (i > 0 && data->months[i].start > day) --i;
  const Month &m = data->months[i];
  return LunarDate{year, m.number, day - m.start + 1, m.leap};
}

std::optional<SolarDate> LunarCalendar::ToSolar(const LunarDate &date) const {
  if (date.year < kFirstLunarYear || date.year > kLastLunarYear) return std::nullopt;
  const LunarYearData &data = cache_->Year(date.year);
  const Month *m = data.Find(date.month, date.leap);
  if (m == nullptr || date.day < 1 || date.day > data.EndOf(m) - m->start) return std::nullopt;
  const daynumber::Civil c = daynumber::ToCivil(m->start + date.day - 1);
  const SolarDate result{c.year, c.month, c.day};
  if (!InRange(result)) return std::nullopt;
  return result;
}

int LunarCalendar::MonthDays(int lunarYear, int month, bool leap) const {
  if (lunarYear < kFirstLunarYear || lunarYear > kLastLunarYear) return 0;
  const LunarYearData &data = cache_->Year(lunarYear);
  const Month *m = data.Find(month, leap);
  return m == nullptr ? 0 : data.EndOf(m) - m->start;
}

int LunarCalendar::LeapMonth(int lunarYear) const {
  if (lunarYear < kFirstLunarYear || lunarYear > kLastLunarYear) return 0;
  return cache_->Year(lunarYear).leapMonth;
}

QString LunarCalendar::SolarTermName(const SolarDate &date) const {
  if (!InRange(date)) return {};
  const int day = FromCivil(date.year, date.month, date.day);
  const YearTerms &terms = cache_->Terms(date.year);
  for (int i = 0; i < 24; ++i) {
    if (terms[i] == day) return QString::fromUtf16(kTermNames[i]);
  }
  return {};
}

QString LunarCalendar::Format(const LunarDate &date, const QString &pattern) const {
  if (date.day < 1 || date.day > MonthDays(date.year, date.month, date.leap)) return {};
  const int cycle = ((date.year - 4) % 60 + 60) % 60;
  QString text;
  text.reserve(pattern.size() + 16);
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c != u'%' || i + 1 == pattern.size()) {
      text += c;
      continue;
    }
    switch (pattern[++i].unicode()) {
      case u'Y':
        text += QString::fromUtf16(kStems[cycle % 10]);
        text += QString::fromUtf16(kBranches[cycle % 12]);
        break;
      case u'S':
        text += u'[';
        text += QString::fromUtf16(kAnimals[cycle % 12]);
        text += u']';
        break;
      case u'M':
        text += LunarMonthText(date.month, date.leap);
        break;
      case u'D':
        text += LunarDayName(date.day);
        break;
      case u'%':
        text += u'%';
        break;
      default:
        text += c;
        text += pattern[i];
    }
  }
  return text;
}

}  // namespace quellora
