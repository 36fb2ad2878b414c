/*
 * Implements DateTime over a double of days whose fraction is the time of day, mirrored for
 * negative values. Every reading goes through SplitValue, which rounds to the nearest second.
 * Every construction goes through FromTotalSeconds and JoinValue, which clamp to the supported
 * days. Calendar parts come from the civil formulas through day numbers offset by
 * kDateTimeDayZero, and ordering uses LinearValue.
 */
#include "common/DateTime.h"

#include "common/CivilDate.h"

#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace quellora {
namespace {

constexpr qint64 kSecondsPerDay = 86400;

using Civil = civil::Date;
using civil::FloorDiv;
using civil::FloorMod;

// Folds any month into 1..12 first, so out-of-range months roll into other years. For example,
// (2024, 14, 5) gives month index 24301, year 2025 and month 2, so the result is the day number of
// 2025-02-01 plus 4. Days beyond the month's end likewise just add on.
qint64 DayNumberOfCivil(qint64 year, qint64 month, qint64 day) {
  const qint64 monthIndex = year * 12 + (month - 1);
  const qint64 y = FloorDiv(monthIndex, 12);
  const int m = static_cast<int>(FloorMod(monthIndex, 12)) + 1;
  return civil::DaysFromCivil(y, m, 1) - civil::kDateTimeDayZero + (day - 1);
}

Civil CivilOfDayNumber(qint64 dayNumber) {
  return civil::CivilFromDays(dayNumber + civil::kDateTimeDayZero);
}

// Integer bounds that the day number of every built DateTime is clamped to.
const qint64 kMinDay = static_cast<qint64>(DateTime::kMinValue);
const qint64 kMaxDay = static_cast<qint64>(DateTime::kMaxValue);

struct Split {
  qint64 day;
  int second;
};

// Splits the double into a whole day and a rounded second of day. The absolute fraction is used
// because negative values still count the time forwards, so -1.25 gives day -1 and second 21600.
// Non-finite values read as day 0. Clamping to one day past each end keeps the integer cast in
// range.
Split SplitValue(double value) {
  if (!std::isfinite(value)) return {0, 0};
  value = std::clamp(value, DateTime::kMinValue - 1.0, DateTime::kMaxValue + 1.0);
  double whole = std::trunc(value);
  qint64 day = static_cast<qint64>(whole);
  qint64 seconds = std::llround(std::fabs(value - whole) * kSecondsPerDay);
  // A fraction that rounds up to a full day moves to the next day at second 0: 0.9999999 gives
  // 86400 seconds, hence day 1 and second 0.
  if (seconds >= kSecondsPerDay) {
    ++day;
    seconds -= kSecondsPerDay;
  }
  return {day, static_cast<int>(seconds)};
}

// Inverse of SplitValue: the fraction is added for day 0 and later and subtracted for earlier
// days, so day -1 at 21600 seconds becomes -1.25. Days outside the supported span are clamped
// here.
double JoinValue(qint64 day, qint64 secondOfDay) {
  day = std::clamp(day, kMinDay, kMaxDay);
  const double fraction = static_cast<double>(secondOfDay) / kSecondsPerDay;
  return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

QString Two(int n) {
  const QChar digits[2] = {QChar(u'0' + n / 10 % 10), QChar(u'0' + n % 10)};
  return QString(digits, 2);
}

// Appends n as two digits; lists format thousands of moments, so the common kinds are built in
// one buffer.
QChar *PutTwo(QChar *out, int n) {
  out[0] = QChar(u'0' + n / 10 % 10);
  out[1] = QChar(u'0' + n % 10);
  return out + 2;
}

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  const qint64 dayNumber = DayNumberOfCivil(year, month, day);
  const qint64 seconds = static_cast<qint64>(hour) * 3600 + static_cast<qint64>(minute) * 60 +
                         static_cast<qint64>(second);
  return FromTotalSeconds(dayNumber * kSecondsPerDay + seconds);
}

DateTime DateTime::FromQDateTime(const QDateTime &local) {
  if (!local.isValid()) return DateTime();
  const QDateTime l = local.toLocalTime();
  const QDate d = l.date();
  const QTime t = l.time();
  return FromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime DateTime::ToQDateTime() const {
  return QDateTime(ToQDate(), QTime(Hour(), Minute(), Second()));
}

DateTime DateTime::FromQDate(const QDate &date) {
  if (!date.isValid()) return DateTime();
  return FromParts(date.year(), date.month(), date.day());
}

QDate DateTime::ToQDate() const {
  const Civil c = CivilOfDayNumber(DayNumber());
  return QDate(c.year, c.month, c.day);
}

int DateTime::Year() const { return CivilOfDayNumber(DayNumber()).year; }
int DateTime::Month() const { return CivilOfDayNumber(DayNumber()).month; }
int DateTime::Day() const { return CivilOfDayNumber(DayNumber()).day; }
int DateTime::Hour() const { return SecondOfDay() / 3600; }
int DateTime::Minute() const { return SecondOfDay() / 60 % 60; }
int DateTime::Second() const { return SecondOfDay() % 60; }

// Day 0 gives FloorMod(6, 7) + 1 = 7, Saturday, and day 1 gives 1, Sunday. FloorMod keeps negative
// days in 1..7 as well.
int DateTime::Weekday() const {
  // Day 0 (1899-12-30) was a Saturday.
  return static_cast<int>(FloorMod(DayNumber() + 6, 7)) + 1;
}

// DatePart keeps the rounded day with second 0. TimePart puts the rounded second of day on day 0.
DateTime DateTime::DatePart() const { return DateTime(JoinValue(DayNumber(), 0)); }
DateTime DateTime::TimePart() const { return DateTime(JoinValue(0, SecondOfDay())); }

// Any step beyond the whole supported span lands on an end of it; clamping first keeps the
// arithmetic from overflowing on absurd intervals read from a data file.
constexpr qint64 kSpanSeconds = (2958466LL + 657434LL) * 86400;

// Adding to the whole-second count drops any sub-second part of the value. FromTotalSeconds then
// clamps the result to the supported days.
DateTime DateTime::AddSeconds(qint64 seconds) const {
  return FromTotalSeconds(TotalSeconds() + std::clamp(seconds, -kSpanSeconds, kSpanSeconds));
}
// The unit count is clamped before multiplying, so the product cannot overflow qint64.
DateTime DateTime::AddMinutes(qint64 minutes) const {
  return AddSeconds(std::clamp(minutes, -kSpanSeconds / 60, kSpanSeconds / 60) * 60);
}
DateTime DateTime::AddDays(qint64 days) const {
  return AddSeconds(
      std::clamp(days, -kSpanSeconds / kSecondsPerDay, kSpanSeconds / kSecondsPerDay) *
      kSecondsPerDay);
}

// Moves by month index and lowers the day to the target month's length, keeping the second of day:
// 2024-01-31 plus one month gives 2024-02-29. The clamp keeps the year arithmetic and the int cast
// in range.
DateTime DateTime::AddMonths(qint64 months) const {
  const Civil c = CivilOfDayNumber(DayNumber());
  months = std::clamp<qint64>(months, -200000, 200000);
  const qint64 monthIndex = static_cast<qint64>(c.year) * 12 + (c.month - 1) + months;
  const qint64 y = FloorDiv(monthIndex, 12);
  const int m = static_cast<int>(FloorMod(monthIndex, 12)) + 1;
  const int dim = DaysInMonth(static_cast<int>(y), m);
  const qint64 dayNumber = DayNumberOfCivil(y, m, std::min(c.day, dim));
  return FromTotalSeconds(dayNumber * kSecondsPerDay + SecondOfDay());
}

DateTime DateTime::AddYears(qint64 years) const {
  return AddMonths(std::clamp<qint64>(years, -20000, 20000) * 12);
}

// Mirrors the fraction of negative values so that later times in a day are larger. For example,
// -1.25 (06:00) becomes -0.75 and -1.75 (18:00) becomes -0.25, so day -1 fills -1..0 in order. A
// non-finite value gives 0.
double DateTime::LinearValue() const {
  if (!std::isfinite(days_)) return 0.0;
  // The upper end allows the time of day of the last supported date.
  const double v = std::clamp(days_, kMinValue, kMaxValue + 86399.0 / kSecondsPerDay);
  if (v >= 0) return v;
  const double t = std::trunc(v);
  return 2 * t - v;
}

qint64 DateTime::DayNumber() const { return SplitValue(days_).day; }
int DateTime::SecondOfDay() const { return SplitValue(days_).second; }

qint64 DateTime::TotalSeconds() const {
  const Split s = SplitValue(days_);
  return s.day * kSecondsPerDay + s.second;
}

// FloorDiv and FloorMod give a second of day in 0..86399 even for negative counts, so -1 is day -1
// at 86399 seconds. A count below the range yields the first day at midnight; one above it yields
// the last day at 23:59:59.
DateTime DateTime::FromTotalSeconds(qint64 totalSeconds) {
  const qint64 day = FloorDiv(totalSeconds, kSecondsPerDay);
  if (day < kMinDay) return DateTime(JoinValue(kMinDay, 0));
  if (day > kMaxDay) return DateTime(JoinValue(kMaxDay, kSecondsPerDay - 1));
  return DateTime(JoinValue(day, FloorMod(totalSeconds, kSecondsPerDay)));
}

bool IsEarlier(DateTime a, DateTime b) { return a.LinearValue() < b.LinearValue(); }
bool IsLater(DateTime a, DateTime b) { return a.LinearValue() > b.LinearValue(); }
bool IsSameSecond(DateTime a, DateTime b) {
  // Equal values are the same second without rounding either (a reminder without a date range
  // stores one moment twice).
  return a.Value() == b.Value() || a.TotalSeconds() == b.TotalSeconds();
}
bool IsSameTimeOfDay(DateTime a, DateTime b) { return a.SecondOfDay() == b.SecondOfDay(); }
bool IsSameDate(DateTime a, DateTime b) { return a.DayNumber() == b.DayNumber(); }

int DaysInMonth(int year, int month) { return civil::DaysInMonth(year, month); }

// Time and four-digit Date texts are built in fixed QChar buffers. Other kinds, and years outside
// 1000..9999, are assembled by concatenation. Any kind not returned inside the switch ends in the
// full date-and-time text.
QString FormatDateTime(DateTime value, DateTimeFormat kind) {
  const Civil c = CivilOfDayNumber(value.DayNumber());
  const int sec = value.SecondOfDay();
  const int h = sec / 3600, mi = sec / 60 % 60, s = sec % 60;
  if (kind == DateTimeFormat::Time) {
    QChar text[8];
    QChar *p = PutTwo(text, h);
    *p++ = u':';
    p = PutTwo(p, mi);
    *p++ = u':';
    PutTwo(p, s);
    return QString(text, 8);
  }
  if (kind == DateTimeFormat::Date && c.year >= 1000 && c.year <= 9999) {
    QChar text[10];
    for (int i = 0, y = c.year; i < 4; ++i, y /= 10) text[3 - i] = QChar(u'0' + y % 10);
    text[4] = u'-';
    QChar *p = PutTwo(text + 5, c.month);
    *p++ = u'-';
    PutTwo(p, c.day);
    return QString(text, 10);
  }
  const QString year = QString::number(c.year);
  switch (kind) {
    case DateTimeFormat::Date:
      return year + u'-' + Two(c.month) + u'-' + Two(c.day);
    case DateTimeFormat::Time:
      break;
    case DateTimeFormat::ChineseDate:
      return year + u'年' + Two(c.month) + u'月' + Two(c.day) + u'日';
    case DateTimeFormat::ChineseTime:
      return Two(h) + u'时' + Two(mi) + u'分' + Two(s) + u'秒';
    case DateTimeFormat::Compact:
      return year + Two(c.month) + Two(c.day);
    case DateTimeFormat::ChineseDateUnpadded:
      return year + u'年' + QString::number(c.month) + u'月' + QString::number(c.day) + u'日';
    case DateTimeFormat::DateAndTime:
      break;
  }
  return year + u'-' + Two(c.month) + u'-' + Two(c.day) + u' ' + Two(h) + u':' + Two(mi) + u':' +
         Two(s);
}

// Counts boundaries crossed using floor division, so negative totals are counted the same way as
// positive ones. For Minutes, a at 10:00:30 and b at 10:02:30 give -2; as a is earlier and the
// seconds are equal, the result becomes -3. Weeks truncate toward zero, so -10 days give -1.
qint64 ElapsedUnits(DateTime a, DateTime b, IntervalUnit unit) {
  const qint64 sa = a.TotalSeconds();
  const qint64 sb = b.TotalSeconds();
  qint64 n = 0;
  switch (unit) {
    case IntervalUnit::Seconds:
      n = sa - sb;
      break;
    case IntervalUnit::Minutes:
      n = FloorDiv(sa, 60) - FloorDiv(sb, 60);
      break;
    case IntervalUnit::Hours:
      n = FloorDiv(sa, 3600) - FloorDiv(sb, 3600);
      break;
    case IntervalUnit::Days:
      n = a.DayNumber() - b.DayNumber();
      break;
    case IntervalUnit::Weeks:
      n = (a.DayNumber() - b.DayNumber()) / 7;
      break;
    case IntervalUnit::Months:
      n = (static_cast<qint64>(a.Year()) * 12 + a.Month()) -
          (static_cast<qint64>(b.Year()) * 12 + b.Month());
      break;
    case IntervalUnit::Years:
      n = a.Year() - b.Year();
      break;
    default:
      return 0;
  }
  if (IsEarlier(a, b)) {
    if (unit == IntervalUnit::Seconds) {
      n -= 1;
    } else if (unit == IntervalUnit::Minutes) {
      if (a.Second() == b.Second()) n -= 1;
    } else if (unit == IntervalUnit::Hours) {
      if (a.Minute() == b.Minute() && a.Second() == b.Second()) n -= 1;
    }
  }
  return n;
}

// Accepts only the stored unit numbers 1 and 3 to 8, which are the values of IntervalUnit. The
// number 2, and any other number, gives 0 without a cast.
qint64 ElapsedUnits(DateTime a, DateTime b, int unit) {
  switch (unit) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      return ElapsedUnits(a, b, static_cast<IntervalUnit>(unit));
    default:
      return 0;
  }
}

QString MomentText(DateTime value, MomentForm form) {
  const QString pattern = form == MomentForm::Dashed ? QStringLiteral("%1-%2-%3 %4:%5:%6")
                                                     : QStringLiteral("%1%2%3T%4%5%6");
  return pattern.arg(value.Year(), 4, 10, QLatin1Char('0'))
      .arg(value.Month(), 2, 10, QLatin1Char('0'))
      .arg(value.Day(), 2, 10, QLatin1Char('0'))
      .arg(value.Hour(), 2, 10, QLatin1Char('0'))
      .arg(value.Minute(), 2, 10, QLatin1Char('0'))
      .arg(value.Second(), 2, 10, QLatin1Char('0'));
}

std::optional<DateTime> ParseMomentText(const QString &text, MomentForm form) {
  // Anchored to the very end: "$" alone would let a trailing line end through.
  static const QRegularExpression dashed(QRegularExpression::anchoredPattern(
      QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})")));
  static const QRegularExpression compact(QRegularExpression::anchoredPattern(
      QStringLiteral("(\\d{4})(\\d{2})(\\d{2})T(\\d{2})(\\d{2})(\\d{2})")));
  // Matches the whole text against the chosen form. Each capture is then only digits, so toInt
  // never yields a negative part.
  const auto match = (form == MomentForm::Dashed ? dashed : compact).match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int year = match.captured(1).toInt(), month = match.captured(2).toInt(),
            day = match.captured(3).toInt(), hour = match.captured(4).toInt(),
            minute = match.captured(5).toInt(), second = match.captured(6).toInt();
  // The pattern admits impossible values such as 2023-02-29 or 24:00:00, and they are refused
  // here, as is year 0000.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  return DateTime::FromParts(year, month, day, hour, minute, second);
}

}  // namespace quellora
