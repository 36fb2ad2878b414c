#include "lunar/Festivals.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

TEST(FestivalsTest, SecondLinePrefersSolarFestivalThenLunarFestivalThenTermThenLunarDay) {
  const LunarCalendar calendar;
  struct Case {
    SolarDate date;
    QString expected;
  };
  const Case cases[] = {
      {{2010, 5, 9}, QStringLiteral("母亲节")},   // second Sunday of May
      {{2010, 5, 2}, QStringLiteral("十九")},     // first Sunday of May: no festival
      {{2010, 5, 16}, QStringLiteral("初三")},    // third Sunday of May
      {{2010, 6, 20}, QStringLiteral("父亲节")},  // third Sunday of June
      {{2010, 6, 13}, QStringLiteral("初二")},
      {{2010, 5, 1}, QStringLiteral("劳动节")},
      {{2010, 10, 1}, QStringLiteral("国庆节")},
      {{2010, 12, 25}, QStringLiteral("圣诞节")},
      {{2010, 2, 14}, QStringLiteral("情人节")},  // also the lunar new year: the solar one wins
      {{2011, 2, 3}, QStringLiteral("春节")},
      {{2010, 9, 22}, QStringLiteral("中秋节")},
      {{2010, 6, 16}, QStringLiteral("端五节")},
      {{2010, 12, 22}, QStringLiteral("冬至")},
      {{2048, 6, 20}, QStringLiteral("夏至")},    // a term a day before its customary dates
      {{2010, 8, 10}, QStringLiteral("七月")},    // first day of a lunar month
      {{2009, 6, 23}, QStringLiteral("闰五月")},  // first day of a leap month
      {{2009, 6, 27}, QStringLiteral("初五")},    // leap month: no 端五节
      {{2010, 3, 7}, QStringLiteral("廿二")},
      {{2010, 3, 5}, QStringLiteral("二十")},
      {{2101, 1, 1}, QStringLiteral("元旦")},  // past the lunar range only festivals show
      {{2101, 1, 2}, QString()},
      {{2010, 2, 30}, QString()},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CalendarSecondLine(calendar, c.date), c.expected)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

TEST(FestivalsTest, LunarFestivalsOnlyInOrdinaryMonths) {
  EXPECT_EQ(LunarFestival({2010, 1, 15, false}), QStringLiteral("元宵节"));
  EXPECT_EQ(LunarFestival({2010, 7, 7, false}), QStringLiteral("七夕节"));
  EXPECT_EQ(LunarFestival({2010, 9, 9, false}), QStringLiteral("重阳节"));
  EXPECT_EQ(LunarFestival({2006, 7, 7, true}), QString());
  EXPECT_EQ(LunarFestival({2010, 7, 8, false}), QString());
}

TEST(FestivalsTest, NamesCoverTheirRangeAndNothingElse) {
  EXPECT_EQ(LunarDayName(0), QStringLiteral("零"));
  EXPECT_EQ(LunarDayName(1), QStringLiteral("初一"));
  EXPECT_EQ(LunarDayName(20), QStringLiteral("二十"));
  EXPECT_EQ(LunarDayName(30), QStringLiteral("三十"));
  EXPECT_EQ(LunarDayName(31), QString());
  EXPECT_EQ(LunarDayName(-1), QString());

  EXPECT_EQ(LunarMonthName(0), QStringLiteral("零"));
  EXPECT_EQ(LunarMonthName(12), QStringLiteral("十二"));
  EXPECT_EQ(LunarMonthName(13), QString());
  EXPECT_EQ(LunarMonthText(7, false), QStringLiteral("七月"));
  EXPECT_EQ(LunarMonthText(11, true), QStringLiteral("闰十一月"));
  EXPECT_EQ(LunarMonthText(13, false), QString());

  EXPECT_EQ(WeekdayName(1), QStringLiteral("日"));
  EXPECT_EQ(WeekdayName(2), QStringLiteral("一"));
  EXPECT_EQ(WeekdayName(7), QStringLiteral("六"));
  EXPECT_EQ(WeekdayName(0), QString());
  EXPECT_EQ(WeekdayName(8), QString());
  EXPECT_EQ(WeekdayOf({2010, 5, 9}), 1);
  EXPECT_EQ(WeekdayOf({2010, 5, 15}), 7);
  EXPECT_EQ(WeekdayOf({2010, 2, 29}), 0);
}

}  // namespace
}  // namespace quellora
