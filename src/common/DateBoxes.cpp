/*
 * Corrects the year, month and day box texts against now, and reads corrected texts back as a
 * date, using LeadingNumber for each box.
 */
#include "common/DateBoxes.h"

#include "common/CalendarYears.h"
#include "common/Numbers.h"

namespace quellora {
DateBoxTexts NormaliseDateBoxes(const DateBoxTexts &boxes, DateTime now) {
  int year = LeadingNumber(boxes.year);
  int month = LeadingNumber(boxes.month);
  int day = LeadingNumber(boxes.day);
  if (!InCalendarYears(year)) year = now.Year();
  if (month < 1 || month > 12) month = now.Month();
  // Uses the corrected year and month, so year 2023, month 2 and day 31 give day 28.
  const int days = DaysInMonth(year, month);
  if (day < 1 || day > days) day = days;
  return {QString::number(year), QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')),
          QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'))};
}

DateTime DateOfBoxes(const DateBoxTexts &boxes) {
  return DateTime::FromParts(LeadingNumber(boxes.year), LeadingNumber(boxes.month),
                             LeadingNumber(boxes.day));
}

}  // namespace quellora
