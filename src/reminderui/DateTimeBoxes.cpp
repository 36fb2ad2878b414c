/*
 * Corrects the editor's six date and time boxes. The year and month are checked first because the
 * day's upper bound comes from them, through the Gregorian month or the ordinary or leap lunar
 * month. Each box is judged by its leading number, and every box but the year is then padded to
 * two characters.
 */
#include "reminderui/DateTimeBoxes.h"

#include "common/Numbers.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderValidator.h"

namespace quellora {
namespace {

QString TwoDigits(const QString &text) {
  // Only a text shorter than two characters gets the "0": "7" becomes "07", "" becomes "0", and
  // "123" is left as it is.
  return text.size() < 2 ? QStringLiteral("0") + text : text;
}

// The box keeps its own text while its value is in range.
QString Within(const QString &text, int low, int high, int replacement) {
  const int value = LeadingNumber(text);
  if (value < low || value > high) return QString::number(replacement);
  return text;
}

}  // namespace

NormalisedBoxes NormaliseDateTimeTexts(const DateTimeBoxTexts &boxes, DateKind kind, bool leap,
                                       DateTime now, const LunarCalendar &calendar) {
  NormalisedBoxes out;
  DateTimeBoxTexts &t = out.texts;
  t = boxes;
  t.year = Within(boxes.year, kFirstCalendarYear, kLastCalendarYear, now.Year());
  t.month = Within(boxes.month, 1, 12, now.Month());
  const int year = LeadingNumber(t.year);
  const int month = LeadingNumber(t.month);
  int days = 0;
  if (kind == DateKind::Gregorian) {
    days = DaysInMonth(year, month);
  } else if (calendar.LeapMonth(year) != month) {
    days = calendar.MonthDays(year, month, false);
  } else {
    out.leap = leap;
    out.mark = leap ? MonthMark::Leap : MonthMark::LeapTwin;
    days = calendar.MonthDays(year, month, leap);
  }
  // The day is read from the typed box, and a day within 1..days keeps its typed text, which t
  // already holds from the copy above.
  const int day = LeadingNumber(boxes.day);
  if (day < 1) {
    t.day = QStringLiteral("1");
  } else if (day > days) {
    t.day = QString::number(days);
  }
  t.hour = Within(boxes.hour, 0, 23, now.Hour());
  t.minute = Within(boxes.minute, 0, 59, now.Minute());
  t.second = Within(boxes.second, 0, 59, now.Second());
  for (QString *text : {&t.month, &t.day, &t.hour, &t.minute, &t.second}) {
    *text = TwoDigits(*text);
  }
  return out;
}

}  // namespace quellora
