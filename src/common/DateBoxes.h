#pragma once

#include "common/DateTime.h"

#include <QString>

namespace quellora {

// The texts of the year, month and day boxes of the notebook and address-book editors.
struct DateBoxTexts {
  QString year;
  QString month;
  QString day;
};

// The Gregorian correction of the date boxes: a year outside the calendar's years becomes the year
// of `now`, a month outside 1..12 the month of `now`, a day below 1 or beyond the length of the
// (corrected) month the last day of that month. Month and day come back with two digits; the
// year is not padded. A text that is not a number counts as 0.
DateBoxTexts NormaliseDateBoxes(const DateBoxTexts &boxes, DateTime now);

// The date of boxes already normalised, at 00:00:00.
DateTime DateOfBoxes(const DateBoxTexts &boxes);

}  // namespace quellora
