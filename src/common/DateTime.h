#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace quellora {

// A local date and time as days since 1899-12-30 00:00:00; the fraction is the time of day. For
// negative values the whole part counts days backwards while the fraction still counts the time
// of day forwards (-1.25 is 1899-12-29 06:00:00), which is why ordering needs LinearValue().
class DateTime {
 public:
  static constexpr double kMinValue = -657434.0;  // 0100-01-01 00:00:00
  static constexpr double kMaxValue = 2958465.0;  // 9999-12-31 00:00:00 (its time of day allowed)

  constexpr DateTime() = default;  // the zero DateTime
  constexpr explicit DateTime(double days) : days_(days) {}
  constexpr double Value() const { return days_; }

  // Out-of-range parts are normalised the way civil arithmetic does (month 13 is January of the
  // next year, second 60 the next minute).
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0);
  // Milliseconds are dropped: the program works to the second.
  static DateTime FromQDateTime(const QDateTime &local);
  QDateTime ToQDateTime() const;
  static DateTime FromQDate(const QDate &date);
  QDate ToQDate() const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;  // time parts rounded to the nearest second
  int Minute() const;
  int Second() const;
  int Weekday() const;  // 1 = Sunday … 7 = Saturday

  DateTime DatePart() const;  // the same day at 00:00:00
  DateTime TimePart() const;  // the time of day on 1899-12-30

  DateTime AddSeconds(qint64 seconds) const;
  DateTime AddMinutes(qint64 minutes) const;
  DateTime AddDays(qint64 days) const;
  // The day is lowered to the last day of the target month when that month is shorter.
  DateTime AddMonths(qint64 months) const;
  DateTime AddYears(qint64 years) const;

  // The value clamped to the supported range and made monotonic (earlier = smaller).
  double LinearValue() const;
  // Day number (0 = 1899-12-30) and second of the day, after rounding to the nearest second.
  qint64 DayNumber() const;
  int SecondOfDay() const;
  // DayNumber() * 86400 + SecondOfDay(): a monotonic count of whole seconds.
  qint64 TotalSeconds() const;
  static DateTime FromTotalSeconds(qint64 totalSeconds);

 private:
  double days_ = 0.0;
};

// Ordering on the linear value; the raw doubles of negative dates do not order correctly.
bool IsEarlier(DateTime a, DateTime b);
bool IsLater(DateTime a, DateTime b);
// Year, month, day, hour, minute and second all equal.
bool IsSameSecond(DateTime a, DateTime b);
// Hour, minute and second equal.
bool IsSameTimeOfDay(DateTime a, DateTime b);
// Year, month and day equal.
bool IsSameDate(DateTime a, DateTime b);

int DaysInMonth(int year, int month);  // Gregorian; 0 for a month outside 1..12

// The kinds of FormatDateTime; the year is never padded, the other parts are two digits except
// in ChineseDateUnpadded.
enum class DateTimeFormat : int {
  DateAndTime = 0,          // "yyyy-MM-dd HH:mm:ss"
  Date = 1,                 // "yyyy-MM-dd"
  Time = 2,                 // "HH:mm:ss"
  ChineseDate = 3,          // "yyyy年MM月dd日"
  ChineseTime = 4,          // "HH时mm分ss秒"
  Compact = 5,              // "yyyyMMdd"
  ChineseDateUnpadded = 6,  // "yyyy年M月d日"
};
QString FormatDateTime(DateTime value, DateTimeFormat kind = DateTimeFormat::DateAndTime);

// The forms a moment takes in files and messages other programs read: the year always four
// digits, every other part two, local wall-clock time.
enum class MomentForm {
  Dashed,     // "yyyy-MM-dd HH:mm:ss"
  ICalendar,  // "yyyyMMddTHHmmss", a floating iCalendar DATE-TIME
};
QString MomentText(DateTime value, MomentForm form = MomentForm::Dashed);
// Exactly that form (no spaces around it) naming a real day and a time from 00:00:00 to
// 23:59:59 of a year from 1 on; nothing otherwise.
std::optional<DateTime> ParseMomentText(const QString &text, MomentForm form = MomentForm::Dashed);

// The units ElapsedUnits counts in; the numbers are those stored with the reminders.
enum class IntervalUnit : int {
  Years = 1,
  Months = 3,
  Weeks = 4,
  Days = 5,
  Hours = 6,
  Minutes = 7,
  Seconds = 8,
};

// The number of units from b to a, negative when a is earlier than b. Units are counted by
// calendar boundaries crossed (seconds exactly, minutes by minute boundaries, … months by
// year*12+month), weeks as whole 7-day spans of days truncated toward zero. When a is earlier
// than b, seconds count one less, minutes one less when the seconds match, hours one less when
// minutes and seconds match; so ElapsedUnits(a, b, Seconds) >= 0 exactly when a is not earlier
// than b. An unknown unit gives 0.
qint64 ElapsedUnits(DateTime a, DateTime b, IntervalUnit unit);
qint64 ElapsedUnits(DateTime a, DateTime b, int unit);

}  // namespace quellora
