/*
 * Checks DateTime and the free functions built on it: comparisons, calendar arithmetic,
 * formatting, MomentText parsing and ElapsedUnits. A DateTime is stored as a double count of days
 * from 1899-12-30, with the time of day as its fraction. At builds a moment from parts and Text
 * formats it in the default form. Negative values keep the date in the integer part but count the
 * time forwards in the fraction. Several tests therefore check that ordering and arithmetic use
 * linear time rather than the raw double.
 */
#include "common/DateTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace quellora {
namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

QString Text(DateTime t) { return FormatDateTime(t); }

TEST(DateTime, SerialNumbersMatchTheDayCount) {
  struct Case {
    int y, m, d;
    double value;
  };
  // 1900-01-01 is two days after 1899-12-30. 1900-03-01 is 61 because 1900 has no 29 February: 2 +
  // 31 + 28. The last two rows are the range ends.
  const Case cases[] = {
      {1899, 12, 30, 0},    {1900, 1, 1, 2},
      {1900, 3, 1, 61},     {2000, 1, 1, 36526},
      {2024, 2, 29, 45351}, {100, 1, 1, DateTime::kMinValue},
      {1899, 12, 29, -1.0}, {9999, 12, 31, DateTime::kMaxValue},
  };
  for (const Case &c : cases) {
    const DateTime t = At(c.y, c.m, c.d);
    EXPECT_DOUBLE_EQ(t.Value(), c.value) << c.y << '-' << c.m << '-' << c.d;
    EXPECT_EQ(t.Year(), c.y);
    EXPECT_EQ(t.Month(), c.m);
    EXPECT_EQ(t.Day(), c.d);
  }
}

TEST(DateTime, NegativeValuesCountTheTimeOfDayForwards) {
  // -1.25 is day -1 (1899-12-29) plus a quarter day forwards, so 06:00, not 1899-12-28 18:00.
  const DateTime t(-1.25);
  EXPECT_EQ(Text(t), QStringLiteral("1899-12-29 06:00:00"));
  EXPECT_DOUBLE_EQ(At(1899, 12, 29, 6).Value(), -1.25);
  EXPECT_DOUBLE_EQ(t.DatePart().Value(), -1.0);
  EXPECT_DOUBLE_EQ(t.TimePart().Value(), 0.25);
  // Seven hours back from 06:00 crosses to 23:00 the day before. Adding one day lands on value
  // 0.25, which is 06:00 on day 0.
  EXPECT_EQ(Text(t.AddMinutes(-7 * 60)), QStringLiteral("1899-12-28 23:00:00"));
  EXPECT_EQ(Text(t.AddDays(1)), QStringLiteral("1899-12-30 06:00:00"));
  EXPECT_DOUBLE_EQ(t.AddDays(1).Value(), 0.25);
}

TEST(DateTime, TimePartsRoundToTheNearestSecond) {
  const double eightOClock = At(2024, 5, 1, 8).Value();
  // 0.4 s past eight rounds down to second 0, and 0.6 s rounds up to second 1.
  EXPECT_EQ(DateTime(eightOClock + 0.4 / 86400).Second(), 0);
  EXPECT_EQ(DateTime(eightOClock + 0.6 / 86400).Second(), 1);
  // Rounding up at the end of the day moves the date too.
  EXPECT_EQ(Text(DateTime(At(2024, 12, 31).Value() + 86399.7 / 86400)),
            QStringLiteral("2025-01-01 00:00:00"));
}

TEST(DateTime, WeekdayStartsOnSunday) {
  // 1 is Sunday and 7 is Saturday. The last case maps QDate's Monday-first numbering onto this
  // with dayOfWeek % 7 + 1, so Sunday's 7 becomes 1.
  EXPECT_EQ(At(1899, 12, 30).Weekday(), 7);
  EXPECT_EQ(At(2024, 1, 7, 23, 59, 59).Weekday(), 1);
  EXPECT_EQ(At(2024, 1, 13).Weekday(), 7);
  EXPECT_EQ(At(1899, 12, 24).Weekday(), 1);
  EXPECT_EQ(At(100, 1, 1).Weekday(), At(100, 1, 1).ToQDate().dayOfWeek() % 7 + 1);
}

TEST(DateTime, OrderingUsesTheLinearValue) {
  // As raw doubles, morning is the greater value. In linear time, -1.25 is 06:00 and -1.75 is
  // 18:00 on the same day, so morning is earlier.
  const DateTime morning(-1.25), evening(-1.75);  // both 1899-12-29
  EXPECT_TRUE(IsEarlier(morning, evening));
  EXPECT_TRUE(IsLater(evening, morning));
  EXPECT_TRUE(IsEarlier(evening, DateTime(0.0)));
  EXPECT_FALSE(IsEarlier(morning, morning));
  // Out-of-range values compare as the ends of the range.
  EXPECT_FALSE(IsEarlier(DateTime(-1e9), DateTime(DateTime::kMinValue)));
  EXPECT_TRUE(IsLater(At(2024, 1, 1, 0, 0, 1), At(2024, 1, 1)));
}

TEST(DateTime, SameSecondTimeAndDate) {
  const DateTime a = At(2024, 3, 10, 8, 0, 0);
  // Moments 0.3 s apart round to the same second.
  EXPECT_TRUE(IsSameSecond(a, DateTime(a.Value() + 0.3 / 86400)));
  EXPECT_FALSE(IsSameSecond(a, a.AddSeconds(1)));
  EXPECT_TRUE(IsSameTimeOfDay(a, At(1999, 7, 1, 8, 0, 0)));
  EXPECT_FALSE(IsSameTimeOfDay(a, a.AddSeconds(1)));
  EXPECT_TRUE(IsSameDate(a, At(2024, 3, 10, 23, 59, 59)));
  EXPECT_FALSE(IsSameDate(a, At(2024, 3, 11)));
  // Both negative values fall on day -1.
  EXPECT_TRUE(IsSameDate(DateTime(-1.25), DateTime(-1.75)));
}

TEST(DateTime, CalendarArithmeticClampsToTheMonthEnd) {
  // A month after 31 January clamps to the last day of February: the 29th in 2024 and the 28th in
  // 2023. AddYears from 29 February clamps the same way in 2025.
  EXPECT_EQ(Text(At(2024, 1, 31, 9, 30).AddMonths(1)), QStringLiteral("2024-02-29 09:30:00"));
  EXPECT_EQ(Text(At(2023, 1, 31).AddMonths(1)), QStringLiteral("2023-02-28 00:00:00"));
  // Thirteen months back from 2024-03-31 is February 2023, clamped to the 28th.
  EXPECT_EQ(Text(At(2024, 3, 31).AddMonths(-13)), QStringLiteral("2023-02-28 00:00:00"));
  EXPECT_EQ(Text(At(2024, 2, 29).AddYears(1)), QStringLiteral("2025-02-28 00:00:00"));
  EXPECT_EQ(Text(At(2024, 2, 29).AddYears(4)), QStringLiteral("2028-02-29 00:00:00"));
  EXPECT_EQ(Text(At(2024, 1, 1, 0, 5).AddMinutes(-10)), QStringLiteral("2023-12-31 23:55:00"));
  EXPECT_EQ(Text(At(2024, 2, 28, 12).AddDays(2)), QStringLiteral("2024-03-01 12:00:00"));
  // FromParts carries overflowing parts. Month 13 becomes January 2025, hour 25 becomes 01:00 the
  // next day, and second 60 adds a minute, giving 2025-01-02 01:01:00.
  EXPECT_EQ(Text(At(2024, 13, 1, 25, 0, 60)), QStringLiteral("2025-01-02 01:01:00"));
  // Results stay in the supported range.
  EXPECT_EQ(At(9999, 12, 31).AddDays(5).Year(), 9999);
  EXPECT_EQ(At(100, 1, 1).AddYears(-5).Year(), 100);
  // Even the largest qint64 step clamps to the range ends.
  EXPECT_EQ(At(2024, 1, 1).AddMinutes(std::numeric_limits<qint64>::max()).Year(), 9999);
  EXPECT_EQ(At(2024, 1, 1).AddDays(std::numeric_limits<qint64>::min()).Year(), 100);
}

TEST(DateTime, DaysInMonth) {
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  // A month outside 1 to 12 has 0 days.
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(DateTime, QtConversionsKeepTheLocalWallTime) {
  // The 900 ms are dropped, not rounded up, as the expected 07:08:09 shows.
  const QDateTime q(QDate(2024, 6, 1), QTime(7, 8, 9, 900));
  const DateTime t = DateTime::FromQDateTime(q);
  EXPECT_EQ(Text(t), QStringLiteral("2024-06-01 07:08:09"));
  EXPECT_EQ(t.ToQDateTime(), QDateTime(QDate(2024, 6, 1), QTime(7, 8, 9)));
  EXPECT_EQ(DateTime::FromQDate(QDate(1899, 12, 29)).Value(), -1.0);
  EXPECT_EQ(DateTime(-1.25).ToQDate(), QDate(1899, 12, 29));
  // An invalid QDateTime gives value 0.
  EXPECT_EQ(DateTime::FromQDateTime(QDateTime()).Value(), 0.0);
}

TEST(FormatDateTime, EveryKind) {
  const DateTime t = At(2024, 3, 5, 7, 8, 9);
  const QString expected[] = {
      QStringLiteral("2024-03-05 07:08:09"),
      QStringLiteral("2024-03-05"),
      QStringLiteral("07:08:09"),
      QStringLiteral("2024年03月05日"),
      QStringLiteral("07时08分09秒"),
      QStringLiteral("20240305"),
      QStringLiteral("2024年3月5日"),
  };
  // Each kind is cast from its number, in the same order as expected.
  for (int kind = 0; kind <= 6; ++kind) {
    EXPECT_EQ(FormatDateTime(t, static_cast<DateTimeFormat>(kind)), expected[kind]) << kind;
  }
  EXPECT_EQ(FormatDateTime(At(2024, 11, 25, 23, 59, 58), DateTimeFormat::ChineseDateUnpadded),
            QStringLiteral("2024年11月25日"));
  // The year is never padded.
  EXPECT_EQ(FormatDateTime(At(100, 1, 1), DateTimeFormat::Date), QStringLiteral("100-01-01"));
  // An unknown kind falls back to the form of kind 0.
  EXPECT_EQ(FormatDateTime(t, static_cast<DateTimeFormat>(99)), expected[0]);
}

TEST(MomentText, BothFormsPadEveryPartAndReadBackExactly) {
  struct Case {
    DateTime moment;
    const char *dashed;
    const char *compact;
  };
  const Case cases[] = {
      {At(2024, 3, 5, 7, 8, 9), "2024-03-05 07:08:09", "20240305T070809"},
      {At(100, 1, 1), "0100-01-01 00:00:00", "01000101T000000"},
      {At(2024, 2, 29, 23, 59, 59), "2024-02-29 23:59:59", "20240229T235959"},
  };
  for (const Case &c : cases) {
    // Unlike FormatDateTime, MomentText pads the year to four digits (0100). Both forms parse back
    // to the same second.
    EXPECT_EQ(MomentText(c.moment), QLatin1String(c.dashed));
    EXPECT_EQ(MomentText(c.moment, MomentForm::ICalendar), QLatin1String(c.compact));
    const auto dashed = ParseMomentText(QLatin1String(c.dashed));
    const auto compact = ParseMomentText(QLatin1String(c.compact), MomentForm::ICalendar);
    ASSERT_TRUE(dashed && compact) << c.dashed;
    EXPECT_TRUE(IsSameSecond(*dashed, c.moment)) << c.dashed;
    EXPECT_TRUE(IsSameSecond(*compact, c.moment)) << c.compact;
  }
}

TEST(MomentText, ParsingRefusesAnythingButARealMomentInTheExactForm) {
  const char *const dashed[] = {
      "",
      "2026-02-29 00:00:00",  // no such day
      "2026-13-01 00:00:00",  // no such month
      "2026-00-10 00:00:00",
      "0000-01-01 00:00:00",  // no year 0
      "2026-01-01 24:00:00",  // hours end at 23
      "2026-01-01 23:60:00",
      "2026-01-01 23:59:60",    // no leap second
      "2026-1-01 00:00:00",     // every part in full
      " 2026-01-01 00:00:00",   // nothing around it
      "2026-01-01 00:00:00\n",  // not even a line end
      "2026-01-01T00:00:00",
      "20260101T000000",  // the other form
  };
  for (const char *text : dashed) {
    EXPECT_FALSE(ParseMomentText(QString::fromUtf8(text))) << '"' << text << '"';
  }
  // The compact form needs eight date digits, an upper-case T and six time digits. So the dashed
  // text, 30 February, hour 24, a space, five time digits and a lower-case t are all refused.
  const char *const compact[] = {"2026-01-01 00:00:00", "20260230T000000", "20260101T240000",
                                 "20260101 000000",     "20260101T00000",  "20260101t000000"};
  for (const char *text : compact) {
    EXPECT_FALSE(ParseMomentText(QString::fromUtf8(text), MomentForm::ICalendar)) << text;
  }
}

TEST(ElapsedUnits, CountsWithTheCorrectionsForEarlierMoments) {
  const DateTime ten = At(2024, 5, 10, 10, 0, 0);
  struct Case {
    DateTime a;
    IntervalUnit unit;
    qint64 expected;
    const char *what;
  };
  // Each case counts from ten to a, negative when a is earlier. For earlier moments, the minutes
  // and hours counts drop one more when the smaller parts match. So 15 minutes earlier with equal
  // seconds gives -16, but 14.5 minutes earlier gives -15. Likewise, exactly one second earlier
  // gives -2, while 0.3 s earlier gives -1.
  const Case cases[] = {
      {ten, IntervalUnit::Seconds, 0, "same moment"},
      {ten.AddSeconds(59), IntervalUnit::Seconds, 59, "seconds later"},
      {ten.AddSeconds(-1), IntervalUnit::Seconds, -2, "a second earlier counts one less"},
      {DateTime(ten.Value() - 0.3 / 86400), IntervalUnit::Seconds, -1, "earlier within the second"},
      {ten.AddSeconds(15 * 60), IntervalUnit::Minutes, 15, "whole minutes"},
      {ten.AddSeconds(-15 * 60), IntervalUnit::Minutes, -16, "earlier, seconds equal"},
      {ten.AddSeconds(-15 * 60 + 30), IntervalUnit::Minutes, -15, "earlier, seconds differ"},
      {ten.AddSeconds(3 * 3600), IntervalUnit::Hours, 3, "whole hours"},
      {ten.AddSeconds(-2 * 3600), IntervalUnit::Hours, -3, "earlier, minute and second equal"},
      {ten.AddSeconds(-2 * 3600 + 60), IntervalUnit::Hours, -2, "earlier, minutes differ"},
      {ten.AddDays(-4), IntervalUnit::Days, -4, "days have no correction"},
      {ten.AddSeconds(14 * 3600), IntervalUnit::Days, 1, "past midnight is the next day"},
      {ten.AddDays(-10), IntervalUnit::Weeks, -1, "partial weeks truncate"},
      {ten.AddDays(21), IntervalUnit::Weeks, 3, "whole weeks"},
      {At(2024, 8, 1), IntervalUnit::Months, 3, "months by calendar"},
      {At(2023, 12, 31), IntervalUnit::Years, -1, "years by calendar"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ElapsedUnits(c.a, ten, c.unit), c.expected) << c.what;
  }
  // Whole months count exactly even when the day is clamped to the month end.
  EXPECT_EQ(ElapsedUnits(At(2024, 4, 30), At(2024, 1, 31), IntervalUnit::Months), 3);
  EXPECT_EQ(ElapsedUnits(At(2024, 10, 31), At(2025, 1, 31), IntervalUnit::Months), -3);
  // Values outside IntervalUnit are passed as plain ints; here 2 gives 0 and 7 gives -2 for a
  // minute earlier.
  EXPECT_EQ(ElapsedUnits(ten, ten, 2), 0);  // not an interval unit
  EXPECT_EQ(ElapsedUnits(ten.AddSeconds(-60), ten, 7), -2);
}

TEST(ElapsedUnits, SecondsAreNonNegativeExactlyWhenNotEarlier) {
  const DateTime base(-3.5);
  // Steps of 43201 seconds, half a day plus one second, land at varied times of day on both sides
  // of base -3.5 (1899-12-27 12:00). The sign of the seconds count must agree with IsEarlier at
  // each step.
  for (int step = -5; step <= 5; ++step) {
    const DateTime a = base.AddSeconds(step * 43201);
    EXPECT_EQ(ElapsedUnits(a, base, IntervalUnit::Seconds) >= 0, !IsEarlier(a, base)) << step;
  }
}

}  // namespace
}  // namespace quellora
