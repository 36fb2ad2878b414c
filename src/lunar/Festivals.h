#pragma once

#include "lunar/LunarCalendar.h"

#include <QString>

// The fixed texts of the month calendar: festivals, lunar day and month names, weekday names,
// and the second line under each day number.
namespace quellora {

// The festival of a Gregorian day, "" when none. Where two rules meet on one day the later one
// of the table wins.
QString SolarFestival(const SolarDate &date);

// The festival of a lunar day, "" when none; leap months have no festivals.
QString LunarFestival(const LunarDate &date);

// "初一" … "三十" for days 1 to 30, "零" for 0, "" otherwise.
QString LunarDayName(int day);

// "一" … "十二" for months 1 to 12, "零" for 0, "" otherwise.
QString LunarMonthName(int month);

// The month as it is written: "闰" for a leap month, the name, then "月" ("闰五月").
QString LunarMonthText(int month, bool leap);

// 1 (Sunday) "日", 2 … 7 "一" … "六", "" otherwise.
QString WeekdayName(int weekday);

// 1 (Sunday) … 7 (Saturday); 0 for an invalid date.
int WeekdayOf(const SolarDate &date);

// The lunar text of a day: the month on the first day of a lunar month ("七月", "闰四月"), the
// day name on the others.
QString LunarDayText(const LunarDate &date);

// The text under a day's number in the month calendar: the solar festival, else the lunar
// festival, else the solar term, else the lunar text. Outside the lunar calendar's range only a
// solar festival can show; otherwise "".
QString CalendarSecondLine(const LunarCalendar &calendar, const SolarDate &date);

}  // namespace quellora
