/*
 * Turns Gregorian and lunar dates into the short texts of the month calendar, using fixed tables
 * indexed directly by day, month and weekday numbers. It also picks the one text shown under each
 * day. CalendarSecondLine tries the solar festival first, then converts through LunarCalendar for
 * the lunar festival, the solar term and finally the lunar day text.
 */
#include "lunar/Festivals.h"

#include "lunar/DayNumber.h"

namespace quellora {
namespace {

constexpr const char16_t *kMonthNames[13] = {u"零", u"一", u"二", u"三", u"四",   u"五",  u"六",
                                             u"七", u"八", u"九", u"十", u"十一", u"十二"};
// Entry 0 is a placeholder so that a day number indexes its name directly: kDayNames[15] is 十五.
constexpr const char16_t *kDayNames[31] = {
    u"零",   u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七",
    u"初八", u"初九", u"初十", u"十一", u"十二", u"十三", u"十四", u"十五",
    u"十六", u"十七", u"十八", u"十九", u"二十", u"廿一", u"廿二", u"廿三",
    u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};
constexpr const char16_t *kWeekdayNames[7] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};

// A fixed day, or (when sundayOrdinal > 0) the n-th Sunday of the month.
struct SolarRule {
  int month, day, sundayOrdinal;
  const char16_t *text;
};
constexpr SolarRule kSolarFestivals[] = {
    {1, 1, 0, u"元旦"},    {2, 14, 0, u"情人节"}, {3, 8, 0, u"妇女节"},   {3, 12, 0, u"植树节"},
    {4, 1, 0, u"愚人节"},  {5, 0, 2, u"母亲节"},  {5, 1, 0, u"劳动节"},   {5, 4, 0, u"青年节"},
    {6, 0, 3, u"父亲节"},  {6, 1, 0, u"儿童节"},  {7, 1, 0, u"建党节"},   {8, 1, 0, u"建军节"},
    {9, 10, 0, u"教师节"}, {10, 1, 0, u"国庆节"}, {12, 25, 0, u"圣诞节"},
};

struct LunarRule {
  int month, day;
  const char16_t *text;
};
constexpr LunarRule kLunarFestivals[] = {
    {1, 1, u"春节"},   {1, 15, u"元宵节"}, {5, 5, u"端五节"},
    {7, 7, u"七夕节"}, {8, 15, u"中秋节"}, {9, 9, u"重阳节"},
};

}  // namespace

int WeekdayOf(const SolarDate &date) {
  if (!daynumber::IsValid(date.year, date.month, date.day)) return 0;
  // WeekdayIndex counts 0 for Sunday, so one is added: 2010-05-09, a Sunday, gives 0 + 1 = 1.
  return daynumber::WeekdayIndex(daynumber::FromCivil(date.year, date.month, date.day)) + 1;
}

QString SolarFestival(const SolarDate &date) {
  const int weekday = WeekdayOf(date);
  // An invalid date yields weekday 0 and no festival.
  if (weekday == 0) return {};
  const char16_t *found = nullptr;
  for (const SolarRule &rule : kSolarFestivals) {
    if (rule.month != date.month) continue;
    // A day is the n-th Sunday of its month when it is a Sunday and (day − 1) / 7 + 1 = n. May 10,
    // 2020 gives 9 / 7 + 1 = 2, matching 母亲节.
    const bool matches = rule.sundayOrdinal > 0
                             ? weekday == 1 && (date.day - 1) / 7 + 1 == rule.sundayOrdinal
                             : rule.day == date.day;
    if (matches) found = rule.text;
  }
  return found ? QString::fromUtf16(found) : QString();
}

QString LunarFestival(const LunarDate &date) {
  if (date.leap) return {};
  for (const LunarRule &rule : kLunarFestivals) {
    if (rule.month == date.month && rule.day == date.day) return QString::fromUtf16(rule.text);
  }
  return {};
}

QString LunarDayName(int day) {
  // Days outside 0 to 30 give "" instead of reading past the table.
  return day >= 0 && day <= 30 ? QString::fromUtf16(kDayNames[day]) : QString();
}

QString LunarMonthName(int month) {
  return month >= 0 && month <= 12 ? QString::fromUtf16(kMonthNames[month]) : QString();
}

QString LunarMonthText(int month, bool leap) {
  const QString name = LunarMonthName(month);
  if (name.isEmpty()) return {};
  return (leap ? QStringLiteral("闰") : QString()) + name + QStringLiteral("月");
}

QString WeekdayName(int weekday) {
  return weekday >= 1 && weekday <= 7 ? QString::fromUtf16(kWeekdayNames[weekday - 1]) : QString();
}

QString LunarDayText(const LunarDate &date) {
  // On the first day of a month, the month text takes the place of 初一, for example 闰四月.
  return date.day == 1 ? LunarMonthText(date.month, date.leap) : LunarDayName(date.day);
}

QString CalendarSecondLine(const LunarCalendar &calendar, const SolarDate &date) {
  QString text = SolarFestival(date);
  if (!text.isEmpty()) return text;
  const std::optional<LunarDate> lunar = calendar.ToLunar(date);
  if (!lunar) return {};
  text = LunarFestival(*lunar);
  if (!text.isEmpty()) return text;
  // Every day is asked, not only the usual solar-term days: late in the century some terms
  // fall a day before the customary dates, and the per-year cache makes the query cheap.
  text = calendar.SolarTermName(date);
  if (!text.isEmpty()) return text;
  // The lunar text is what every in-range day shows when it has no festival or term.
  return LunarDayText(*lunar);
}

}  // namespace quellora
