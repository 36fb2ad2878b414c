#include "common/DateBoxes.h"

namespace quellora {
namespace {

// Leading digits as a number, the way the boxes' texts were always read: "" and "x" are 0.
int LeadingNumber(const QString &text) {
  int value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c.unicode() - u'0');
    if (value > 99999) break;  // far outside every valid range already
  }
  return value;
}

}  // namespace

DateBoxTexts NormaliseDateBoxes(const DateBoxTexts &boxes, DateTime now) {
  int year = LeadingNumber(boxes.year);
  int month = LeadingNumber(boxes.month);
  int day = LeadingNumber(boxes.day);
  if (year < 1901 || year > 2049) year = now.Year();
  if (month < 1 || month > 12) month = now.Month();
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
