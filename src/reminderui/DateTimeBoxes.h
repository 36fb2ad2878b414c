#pragma once

#include "common/DateTime.h"

#include <QString>

namespace quellora {

class LunarCalendar;

// The date kind of the reminder editor: its first drop-down list.
enum class DateKind : int { Gregorian = 0, Lunar = 1 };

// What the month caption of the editor shows about a lunar month: no leap twin (black), the
// ordinary month of a month that has a leap twin (blue), or the leap month itself (red).
enum class MonthMark { Plain, LeapTwin, Leap };

// The six date and time boxes of the editor, as typed.
struct DateTimeBoxTexts {
  QString year;
  QString month;
  QString day;
  QString hour;
  QString minute;
  QString second;
  friend bool operator==(const DateTimeBoxTexts &, const DateTimeBoxTexts &) = default;
};

struct NormalisedBoxes {
  DateTimeBoxTexts texts;
  bool leap = false;  // the leap month is meant (lunar only)
  MonthMark mark = MonthMark::Plain;
};

// The editor's silent correction of its boxes: a year outside the calendar's years becomes the
// current (Gregorian) year, a month outside 1..12 the current month, a day beyond its month (the
// Gregorian month, or the ordinary or leap lunar month meant) the month's last day and below 1 the
// first, an hour, minute or second out of range the current one. A box that stays keeps its text
// and only gets a "0" in front when shorter than two characters (so an emptied time box reads
// "0"); the year is never padded.
NormalisedBoxes NormaliseDateTimeTexts(const DateTimeBoxTexts &boxes, DateKind kind, bool leap,
                                       DateTime now, const LunarCalendar &calendar);

}  // namespace quellora
