#pragma once

#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace quellora {

struct SolarDate {  // Gregorian
  int year = 0, month = 0, day = 0;
  friend bool operator==(const SolarDate &, const SolarDate &) = default;
};

struct LunarDate {
  int year = 0, month = 0, day = 0;
  bool leap = false;
  friend bool operator==(const LunarDate &, const LunarDate &) = default;
};

// The Chinese lunar calendar by China's modern rules, reckoned in Beijing time (UTC+8): new moons
// and solar terms are computed astronomically, each lunar year once, then served from a cache.
// Valid for the Gregorian days FirstDate() … LastDate(); outside them every operation fails
// (nullopt, 0 or an empty text) rather than answer a doubtful date.
//
// One object is created at start-up and passed by reference; it is not thread-safe (the cache
// fills on first use of a year).
class LunarCalendar {
 public:
  LunarCalendar();
  ~LunarCalendar();
  LunarCalendar(const LunarCalendar &) = delete;
  LunarCalendar &operator=(const LunarCalendar &) = delete;

  std::optional<LunarDate> ToLunar(const SolarDate &date) const;
  std::optional<SolarDate> ToSolar(const LunarDate &date) const;  // nullopt when no such day
  int MonthDays(int lunarYear, int month, bool leap) const;       // 29/30, 0 when no such month
  int LeapMonth(int lunarYear) const;                             // 0 when none
  QString SolarTermName(const SolarDate &date) const;             // "" when none
  // %Y stem-branch year ("庚寅"), %S zodiac animal ("[虎]"), %M month ("闰五月"), %D day
  // ("二十"), %% a percent sign; other text is copied. "" when the date does not exist.
  QString Format(const LunarDate &date, const QString &pattern) const;
  static bool InRange(const SolarDate &date);

  static SolarDate FirstDate();
  static SolarDate LastDate();
  static constexpr int kFirstLunarYear = 1900;
  static constexpr int kLastLunarYear = 2100;

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

}  // namespace quellora
