/*
 * Converts between libical's time and duration structs and the program's DateTime and text.
 * ToLocal relies on IsValidTime before it converts anything. ReadsBackAsWritten decides whether a
 * text needs the X-QUELLORA-EXACT escape, ExactValue writes that escape and ParseExactValue reads
 * it back.
 */
#include "interchange/IcalSupport.h"

namespace quellora::ical {

icaltimetype UtcTime(const QDateTime &moment) {
  return icaltime_from_timet_with_zone(static_cast<time_t>(moment.toSecsSinceEpoch()), 0,
                                       icaltimezone_get_utc_timezone());
}

icaltimetype FloatingTime(DateTime moment) {
  icaltimetype time = icaltime_null_time();
  time.year = moment.Year();
  time.month = moment.Month();
  time.day = moment.Day();
  time.hour = moment.Hour();
  time.minute = moment.Minute();
  time.second = moment.Second();
  // A DATE-TIME with no zone set, which leaves it floating.
  time.is_date = 0;
  return time;
}

bool IsValidTime(const icaltimetype &t) {
  // Rejects out-of-range fields before any conversion uses them; 2023-02-29 fails because
  // DaysInMonth gives 28.
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month)) {
    return false;
  }
  if (t.is_date) return true;
  // Second 60 is accepted, as for a leap second.
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second <= 60;
}

std::optional<DateTime> ToLocal(const icaltimetype &t) {
  if (!IsValidTime(t)) return std::nullopt;
  if (t.is_date) return DateTime::FromParts(t.year, t.month, t.day);
  // Only UTC or zoned times go through time_t and come back in this machine's zone; a UTC flag
  // without a zone uses libical's UTC zone.
  if (icaltime_is_utc(t) || t.zone != nullptr) {
    const icaltimezone *zone = t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone();
    const time_t seconds = icaltime_as_timet_with_zone(t, zone);
    return DateTime::FromQDateTime(
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::LocalTime));
  }
  // A floating time keeps its wall-clock fields unchanged.
  return DateTime::FromParts(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

QString TextOf(const char *text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

namespace {
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
}  // namespace

bool ReadsBackAsWritten(const QString &text) {
  // A property without a value is left out.
  if (text.isEmpty()) return false;
  // False when trimming blanks or dropping carriage returns would change the text, as for " a" or
  // "a\rb".
  return !IsBlank(text.front()) && !IsBlank(text.back()) && !text.contains(u'\r');
}

QString ExactValue(const char *property, const QString &text) {
  QByteArray escaped;
  for (const char c : text.toUtf8()) {
    // Only the characters a reader drops, plus '%' itself, are encoded: a tab becomes %09 and '%'
    // becomes %25, and every other byte passes as is.
    if (c == '%' || c == '\r' || c == ' ' || c == '\t') {
      escaped += '%';
      escaped += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    } else {
      escaped += c;
    }
  }
  return QLatin1String(property) + u':' + QString::fromUtf8(escaped);
}

std::optional<std::pair<QString, QString>> ParseExactValue(const QString &value) {
  const qsizetype colon = value.indexOf(u':');
  // colon <= 0 rejects both a value with no ':' and one with an empty name.
  if (colon <= 0) return std::nullopt;
  return std::pair{
      value.left(colon).toUpper(),
      QString::fromUtf8(QByteArray::fromPercentEncoding(value.mid(colon + 1).toUtf8()))};
}

icaldurationtype MinutesDuration(qint64 minutes, bool before) {
  icaldurationtype duration = icaldurationtype_null_duration();
  // Zero minutes is never negative, so before and after give the same duration.
  duration.is_neg = before && minutes != 0 ? 1 : 0;
  // 1500 minutes gives 1 day (1500/1440), 1 hour (1500/60 = 25, 25 % 24 = 1) and 0 minutes (1500 %
  // 60).
  duration.days = static_cast<unsigned>(minutes / 1440);
  duration.hours = static_cast<unsigned>(minutes / 60 % 24);
  duration.minutes = static_cast<unsigned>(minutes % 60);
  return duration;
}

qint64 DurationSeconds(const icaldurationtype &d) {
  // Each field is widened before multiplying; 2 hours and 30 minutes gives 7200 + 1800 = 9000
  // seconds.
  const qint64 seconds = qint64{d.weeks} * 604800 + qint64{d.days} * 86400 +
                         qint64{d.hours} * 3600 + qint64{d.minutes} * 60 + qint64{d.seconds};
  return d.is_neg ? -seconds : seconds;
}

}  // namespace quellora::ical
