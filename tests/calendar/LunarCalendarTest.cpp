#include "lunar/DayNumber.h"
#include "lunar/LunarCalendar.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTextStream>

#include <vector>

namespace quellora {

// Readable failures.
void PrintTo(const SolarDate &d, std::ostream *os) {
  *os << d.year << "-" << d.month << "-" << d.day;
}
void PrintTo(const LunarDate &d, std::ostream *os) {
  *os << "lunar " << d.year << "-" << (d.leap ? "leap " : "") << d.month << "-" << d.day;
}

namespace {

QStringList ReferenceRows(const char *name) {
  QFile file(QStringLiteral(QUELLORA_REFERENCE_DIR "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name;
  QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  if (!rows.isEmpty()) rows.removeFirst();  // header
  return rows;
}

QString Iso(const SolarDate &d) {
  return QStringLiteral("%1-%2-%3")
      .arg(d.year)
      .arg(d.month, 2, 10, QLatin1Char('0'))
      .arg(d.day, 2, 10, QLatin1Char('0'));
}

SolarDate FromDayNumber(int jdn) {
  const daynumber::Civil c = daynumber::ToCivil(jdn);
  return {c.year, c.month, c.day};
}

int DayNumberOf(const SolarDate &d) { return daynumber::FromCivil(d.year, d.month, d.day); }

class LunarCalendarTest : public ::testing::Test {
 protected:
  LunarCalendar calendar;
};

// First day, leap month and every month length of each lunar year 1900–2100.
TEST_F(LunarCalendarTest, EveryLunarYearMatchesReference) {
  const QStringList rows = ReferenceRows("lunar-years.tsv");
  ASSERT_EQ(rows.size(), 201);
  for (const QString &row : rows) {
    const QStringList f = row.split(u'\t');
    ASSERT_EQ(f.size(), 4) << row.toStdString();
    const int year = f[0].toInt();
    const int leap = f[2].toInt();
    SCOPED_TRACE(row.toStdString());

    const std::optional<SolarDate> first = calendar.ToSolar({year, 1, 1, false});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(Iso(*first), f[1]);
    EXPECT_EQ(calendar.ToLunar(*first), (LunarDate{year, 1, 1, false}));
    EXPECT_EQ(calendar.LeapMonth(year), leap);

    QStringList lengths;
    for (int month = 1; month <= 12; ++month) {
      lengths << QString::number(calendar.MonthDays(year, month, false));
      if (month == leap) lengths << QString::number(calendar.MonthDays(year, month, true));
    }
    EXPECT_EQ(lengths.join(u','), f[3]);
  }
}

// Every day of the range: the solar term is the reference's on its day and empty on all others.
TEST_F(LunarCalendarTest, SolarTermsFallOnReferenceDays) {
  QHash<QString, QString> terms;
  for (const QString &row : ReferenceRows("solar-terms.tsv")) {
    const QStringList f = row.split(u'\t');
    ASSERT_EQ(f.size(), 3) << row.toStdString();
    terms.insert(f[0], f[2]);
  }
  ASSERT_EQ(terms.size(), 201 * 24);
  int found = 0;
  for (int day = DayNumberOf(LunarCalendar::FirstDate());
       day <= DayNumberOf(LunarCalendar::LastDate()); ++day) {
    const SolarDate date = FromDayNumber(day);
    const QString expected = terms.value(Iso(date));
    ASSERT_EQ(calendar.SolarTermName(date), expected) << Iso(date).toStdString();
    found += expected.isEmpty() ? 0 : 1;
  }
  // The two terms of January 1900 before the range start are the only ones not visited.
  EXPECT_EQ(found, terms.size() - 2);
}

// Gregorian → lunar → Gregorian for every day, and the lunar days run on without gaps.
TEST_F(LunarCalendarTest, EveryDayRoundTripsAndLunarDaysAreConsecutive) {
  std::optional<LunarDate> previous;
  for (int day = DayNumberOf(LunarCalendar::FirstDate());
       day <= DayNumberOf(LunarCalendar::LastDate()); ++day) {
    const SolarDate date = FromDayNumber(day);
    const std::optional<LunarDate> lunar = calendar.ToLunar(date);
    ASSERT_TRUE(lunar.has_value()) << Iso(date).toStdString();
    ASSERT_EQ(calendar.ToSolar(*lunar), date) << Iso(date).toStdString();
    if (previous && lunar->day != 1) {
      ASSERT_EQ(*lunar,
                (LunarDate{previous->year, previous->month, previous->day + 1, previous->leap}))
          << Iso(date).toStdString();
    } else if (previous) {
      ASSERT_EQ(previous->day, calendar.MonthDays(previous->year, previous->month, previous->leap))
          << Iso(date).toStdString();
    }
    previous = lunar;
  }
}

TEST_F(LunarCalendarTest, ConvertsKnownDays) {
  struct Case {
    SolarDate solar;
    LunarDate lunar;
  };
  const Case cases[] = {
      {{1900, 1, 31}, {1900, 1, 1, false}},    // first day of the range
      {{2010, 2, 13}, {2009, 12, 30, false}},  // lunar new year's eve
      {{2010, 2, 14}, {2010, 1, 1, false}},
      {{2009, 6, 23}, {2009, 5, 1, true}},    // leap fifth month
      {{2033, 12, 22}, {2033, 11, 1, true}},  // leap eleventh month
      {{2034, 1, 20}, {2033, 12, 1, false}},
      {{1916, 2, 3}, {1916, 1, 1, false}},     // new moon just after midnight, official day
      {{2057, 9, 29}, {2057, 9, 1, false}},    // new moon within seconds of midnight
      {{2100, 12, 31}, {2100, 12, 1, false}},  // last day of the range
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(Iso(c.solar).toStdString());
    EXPECT_EQ(calendar.ToLunar(c.solar), c.lunar);
    EXPECT_EQ(calendar.ToSolar(c.lunar), c.solar);
  }
  EXPECT_EQ(calendar.LeapMonth(2033), 11);
  EXPECT_EQ(calendar.LeapMonth(2010), 0);
}

TEST_F(LunarCalendarTest, FailsOutsideItsRangeAndForDaysThatDoNotExist) {
  for (const SolarDate &date :
       {SolarDate{1900, 1, 30}, SolarDate{2101, 1, 1}, SolarDate{2010, 2, 29},
        SolarDate{2010, 13, 1}, SolarDate{2010, 4, 31}, SolarDate{}}) {
    SCOPED_TRACE(Iso(date).toStdString());
    EXPECT_FALSE(LunarCalendar::InRange(date));
    EXPECT_EQ(calendar.ToLunar(date), std::nullopt);
    EXPECT_EQ(calendar.SolarTermName(date), QString());
  }
  EXPECT_EQ(calendar.SolarTermName({2101, 1, 5}), QString());  // 小寒 of a year out of range

  const LunarDate missing[] = {
      {1899, 12, 1, false},                         // before the range
      {2101, 1, 1, false},  {2100, 12, 29, false},  // exists, but in 2101
      {2010, 5, 1, true},                           // 2010 has no leap month
      {2010, 13, 1, false}, {2010, 0, 1, false},   {2010, 1, 0, false}, {2010, 1, 31, false},
  };
  for (const LunarDate &date : missing) {
    SCOPED_TRACE(testing::Message()
                 << date.year << "-" << date.month << "-" << date.day << " leap " << date.leap);
    EXPECT_EQ(calendar.ToSolar(date), std::nullopt);
  }
  // A 29-day month has no day 30, so neither a date nor a text.
  ASSERT_EQ(calendar.MonthDays(2010, 2, false), 29);
  EXPECT_EQ(calendar.ToSolar({2010, 2, 30, false}), std::nullopt);
  EXPECT_EQ(calendar.Format({2010, 2, 30, false}, QStringLiteral("%D")), QString());
  EXPECT_EQ(calendar.Format({2010, 5, 1, true}, QStringLiteral("%M")), QString());

  EXPECT_EQ(calendar.MonthDays(2009, 5, true), 29);
  EXPECT_EQ(calendar.MonthDays(2009, 6, true), 0);
  EXPECT_EQ(calendar.MonthDays(1899, 1, false), 0);
  EXPECT_EQ(calendar.MonthDays(2101, 1, false), 0);
  EXPECT_EQ(calendar.LeapMonth(1899), 0);
  EXPECT_EQ(calendar.LeapMonth(2101), 0);
}

TEST_F(LunarCalendarTest, FormatsYearMonthAndDay) {
  struct Case {
    LunarDate date;
    const char *pattern;
    QString expected;
  };
  const Case cases[] = {
      {{2010, 1, 1, false}, "%Y%S年%M%D", QStringLiteral("庚寅[虎]年一月初一")},
      // The year's name and animal change only at the lunar new year.
      {{2009, 12, 30, false}, "%Y%S年%M%D", QStringLiteral("己丑[牛]年十二月三十")},
      {{2009, 5, 20, true}, "%Y%S年%M%D", QStringLiteral("己丑[牛]年闰五月二十")},
      {{2033, 11, 10, true}, "%Y%S年%M%D", QStringLiteral("癸丑[牛]年闰十一月初十")},
      {{1984, 1, 1, false}, "%Y", QStringLiteral("甲子")},
      {{1900, 8, 15, true}, "%S %M", QStringLiteral("[鼠] 闰八月")},
      {{2010, 2, 11, false}, "农历 %D, 100%% %X", QStringLiteral("农历 十一, 100% %X")},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(calendar.Format(c.date, QString::fromUtf8(c.pattern)), c.expected) << c.pattern;
  }
}

}  // namespace
}  // namespace quellora
