#pragma once

#include "lunar/LunarCalendar.h"
#include "workdays/WorkCalendar.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace quellora {

class Clock;

// What Configure may change; a value left empty takes the painter's default.
struct CalendarSettings {
  std::optional<int> left;  // default: centred in the canvas
  std::optional<int> headerTop;
  std::optional<int> cellWidth;
  std::optional<int> cellHeight;
  std::optional<int> headerHeight;
  std::optional<QColor> gridColour;
  std::optional<QColor> todayColour;
  std::optional<int> headerFontSize;
  std::optional<QColor> headerColour;
  std::optional<bool> headerBold;
  std::optional<int> dayFontSize;
  std::optional<QColor> dayColour;
  std::optional<bool> dayBold;
  std::optional<int> secondFontSize;
  std::optional<bool> secondBold;
  std::optional<QColor> sundayColour;
  std::optional<QColor> selection1, selection2, selection3;
  std::optional<QColor> hover1, hover2, hover3;
  std::optional<int> monthFontSize;
  std::optional<bool> monthBold;
  std::optional<QColor> monthColour;
  std::optional<int> monthTop;
  std::optional<int> yearTop;
  std::optional<int> yearFontSize;
  std::optional<QColor> yearColour;
  std::optional<bool> yearBold;
};

// The values the calendar page passes; the grid takes the page frame's border colour.
CalendarSettings CalendarPageSettings(const QColor &gridColour);

// The family the calendar writes in, with an installed CJK face behind it.
QFont CalendarFont(int pointSize, bool bold);

// The corner mark of a day in China's working calendar.
enum class DayMark {
  None,
  DayOff,         // 休: the arrangement of its year gives it off
  WorkingDay,     // 班: a weekend day the arrangement makes a working day
  GuessedDayOff,  // 休 in a lighter tone: a weekend of a year with no arrangement
};

// The holiday a day belongs to, as a cell or the panel shows it: the first of the names the
// arrangement lists ("国庆节、中秋节"), without the quotes of names such as “五一”.
QString HolidayShortName(const QString &listedName);

// Draws one month as a grid of seven columns, Sunday first, onto a canvas picture; the pointer's
// cell and the selected day are highlighted by saving the clean picture of one cell in a buffer
// and painting it back, so neither ever redraws the month.
class CalendarPainter {
 public:
  CalendarPainter(const LunarCalendar &calendar, const WorkCalendar &workdays, const Clock &clock);

  void Configure(QImage *monthCanvas, QImage *selectionBuffer, QImage *hoverBuffer,
                 const CalendarSettings &settings = {});
  void SetBackground(const QColor &colour) { background_ = colour; }

  void DrawWeekdayHeader();
  void DrawGridLines();
  void DrawMonth(int year, int month);
  void DrawMonthTitle();
  void DrawYearTitle();
  void SelectHoveredDay(int x, int y);
  void TrackPointer(int x, int y);
  void HighlightDay(int day, bool selected);
  void DrawBigDay(std::optional<int> day = std::nullopt);

  int SelectedDay() const { return selectedDay_; }
  int HoveredDay() const { return hoveredDay_; }
  int ShownMonth() const { return shownMonth_; }
  int ShownYear() const { return shownYear_; }
  int DaysInMonth() const { return days_; }
  int FirstDayOffset() const { return firstOffset_; }
  // The selected day, else today's day of the month, no later than the month's last day.
  int DayShown() const;

  // The cell of a day of the shown month (inner origin, one cell in size); empty outside it.
  QRect CellRect(int day) const;
  // The second line under a day of the shown month.
  QString SecondLine(int day) const;
  // The corner mark of a day of the shown month.
  DayMark Mark(int day) const;
  const WorkCalendar &Workdays() const { return workdays_; }
  // The part of the canvas changed since the last call; the canvas widget repaints only that.
  QRect TakeChangedArea();

  QColor TodayColour() const { return todayColour_; }
  QColor SundayColour() const { return sundayColour_; }
  QColor DayColour() const { return dayColour_; }

 private:
  struct DayText {
    QString second;
    bool marked = false;   // a festival or a solar term
    bool holiday = false;  // the second line names the holiday of a day off
    DayMark mark = DayMark::None;
  };
  DayText TextOf(const SolarDate &date) const;
  void DrawDay(int day);
  void DrawMark(QPainter &p, const QRect &cell, DayMark mark) const;
  void CopyCell(int day, QImage *to) const;
  void PasteCell(const QImage &from, int day);
  void Touch(const QRect &area) { changed_ |= area; }
  int GridRight() const { return left_ + 7 * cellWidth_ + 8; }

  const LunarCalendar &calendar_;
  const WorkCalendar &workdays_;
  const Clock &clock_;
  QColor background_ = QColor(0xF0, 0xF0, 0xF0);

  int left_ = 0, headerTop_ = 20, headerHeight_ = 20, cellWidth_ = 48, cellHeight_ = 38;
  QImage *canvas_ = nullptr;
  QImage *selectionBuffer_ = nullptr;
  QImage *hoverBuffer_ = nullptr;
  int gridTop_ = 40;
  int headerFontSize_ = 9;
  QColor headerColour_ = QColor(0x00, 0x00, 0xFF);
  bool headerBold_ = false;
  int dayFontSize_ = 12;
  QColor dayColour_ = Qt::black;
  bool dayBold_ = true;
  QColor gridColour_ = QColor(0xC0, 0xC0, 0xC0);
  QColor todayColour_ = QColor(0xFF, 0x00, 0xFF);
  int secondFontSize_ = 9;
  bool secondBold_ = false;
  QColor sundayColour_ = QColor(0xFF, 0x00, 0x00);
  int clickX_ = 0, clickY_ = 0;
  int shownYear_ = 0, shownMonth_ = 0, todayDay_ = 0, firstOffset_ = 0, days_ = 0;
  int lastCell_ = 0, hoveredDay_ = 0, selectedDay_ = 0;
  QColor selection_[3];
  QColor hover_[3];
  int currentMonth_ = 0, currentYear_ = 0, currentDay_ = 0;
  int monthFontSize_ = 20;
  QColor monthColour_ = QColor(0xFF, 0x80, 0x00);
  bool monthBold_ = true;
  int monthTop_ = -10;
  int yearFontSize_ = 20;
  QColor yearColour_ = QColor(0xFF, 0x80, 0x00);
  bool yearBold_ = true;
  int yearTop_ = 0;
  int bigDayX_ = 0;

  std::vector<DayText> texts_;  // the month's second lines, index day - 1
  QRect changed_;
};

}  // namespace quellora
