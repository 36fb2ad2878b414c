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
  time.is_date = 0;
  return time;
}

bool IsValidTime(const icaltimetype &t) {
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month)) {
    return false;
  }
  if (t.is_date) return true;
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second <= 60;
}

std::optional<DateTime> ToLocal(const icaltimetype &t) {
  if (!IsValidTime(t)) return std::nullopt;
  if (t.is_date) return DateTime::FromParts(t.year, t.month, t.day);
  if (icaltime_is_utc(t) || t.zone != nullptr) {
    const icaltimezone *zone = t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone();
    const time_t seconds = icaltime_as_timet_with_zone(t, zone);
    return DateTime::FromQDateTime(
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::LocalTime));
  }
  return DateTime::FromParts(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

QString TextOf(const char *text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

}  // namespace quellora::ical
