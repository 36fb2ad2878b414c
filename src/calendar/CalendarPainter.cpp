/*
 * Paints a month calendar into an image owned by the caller: month and year titles, the weekday
 * header, the grid and one cell per day with its number, a second line (lunar day, festival, solar
 * term or holiday name) and a corner mark for arranged days. Configure comes first: it stores the
 * image and two cell-sized buffers, resolves each optional setting to a default and resets the
 * selection and the hover. Hover and selection keep a cell's look in a buffer before painting a
 * gradient over it and paste the buffer back to undo it. Each drawing call passes what it painted
 * to Touch, and TakeChangedArea hands out and clears the collected rectangle.
 */
#include "calendar/CalendarPainter.h"

#include "common/CalendarYears.h"
#include "common/Clock.h"
#include "common/DateTime.h"
#include "lunar/Festivals.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quellora {
namespace {

// The month drawing starts a year after the calendar's first year; a month outside its years is
// drawn in the current year instead.
constexpr int kFirstYear = kFirstCalendarYear + 1;

// The height a line of text takes in a cell: the em square, which Chinese characters fill. The
// font's line height is much larger for CJK faces and would not leave room for two lines.
int TextHeight(const QFont &font) { return QFontInfo(font).pixelSize(); }

// The working-day marks are dark enough to read on the light background of every skin and on the
// hover and selection gradients. A guessed day off takes a pale tone of the day-off colour: the
// user sees at a glance that no arrangement is known. None of them is the Sunday red, which
// belongs to Sundays and festivals.
const QColor kDayOffColour(0xE0, 0x3A, 0x3A);
const QColor kWorkingDayColour(0x34, 0x48, 0x6A);
const QColor kGuessedDayOffColour(0xEC, 0xA4, 0xA4);
// Small enough to stay clear of a two-digit day number centred in the cell.
constexpr int kMarkSize = 11;

// The first `text` characters that fit `width` pixels: a holiday name longer than a cell is cut.
QString CutToWidth(QString text, const QFontMetrics &fm, int width) {
  while (!text.isEmpty() && fm.horizontalAdvance(text) > width) text.chop(1);
  return text;
}

}  // namespace

QString HolidayShortName(const QString &listedName) {
  // Only the part before the first 、 is kept, trimmed and with quote marks taken out: 「国庆节」、中秋节
  // becomes 国庆节.
  QString name = listedName.section(QStringLiteral("、"), 0, 0).trimmed();
  for (const QChar quote : {QChar(0x201C), QChar(0x201D), QChar(0x2018), QChar(0x2019),
                            QChar(0x300C), QChar(0x300D), QChar('"'), QChar('\'')}) {
    name.remove(quote);
  }
  return name;
}

QFont CalendarFont(int pointSize, bool bold) {
  QFont font;
  // The first of these families that is installed is used, so the calendar keeps a CJK face where
  // 宋体 is missing.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

// Only these fields are set; Configure gives every other field its default.
CalendarSettings CalendarPageSettings(const QColor &gridColour) {
  CalendarSettings s;
  s.headerTop = 32;
  s.cellWidth = 40;
  s.cellHeight = 36;
  s.gridColour = gridColour;
  s.todayColour = QColor(0x00, 0x88, 0xFF);
  s.monthFontSize = 20;
  s.monthBold = true;
  s.monthColour = QColor(0x00, 0x80, 0x80);
  s.yearFontSize = 12;
  s.yearColour = QColor(0x90, 0x00, 0xFF);
  s.yearBold = true;
  return s;
}

CalendarPainter::CalendarPainter(const LunarCalendar &calendar, const WorkCalendar &workdays,
                                 const Clock &clock)
    : calendar_(calendar), workdays_(workdays), clock_(clock) {}

void CalendarPainter::Configure(QImage *monthCanvas, QImage *selectionBuffer, QImage *hoverBuffer,
                                const CalendarSettings &s) {
  canvas_ = monthCanvas;
  selectionBuffer_ = selectionBuffer;
  hoverBuffer_ = hoverBuffer;
  // Each unset setting takes the default written beside it.
  headerTop_ = s.headerTop.value_or(20);
  cellWidth_ = s.cellWidth.value_or(48);
  cellHeight_ = s.cellHeight.value_or(38);
  headerHeight_ = s.headerHeight.value_or(20);
  const int canvasWidth = canvas_ ? canvas_->width() : 0;
  // Centres the grid: seven cells plus eight one-pixel lines. With a 306 px canvas and 40 px cells
  // the left edge is (306 - 280 - 8) / 2 = 9.
  left_ = s.left.value_or((canvasWidth - 7 * cellWidth_ - 8) / 2);
  // The day rows begin right below the header strip.
  gridTop_ = headerTop_ + headerHeight_;
  gridColour_ = s.gridColour.value_or(QColor(0xC0, 0xC0, 0xC0));
  todayColour_ = s.todayColour.value_or(QColor(0xFF, 0x00, 0xFF));
  headerFontSize_ = s.headerFontSize.value_or(9);
  headerColour_ = s.headerColour.value_or(QColor(0x00, 0x00, 0xFF));
  headerBold_ = s.headerBold.value_or(false);
  dayFontSize_ = s.dayFontSize.value_or(12);
  dayColour_ = s.dayColour.value_or(QColor(Qt::black));
  dayBold_ = s.dayBold.value_or(true);
  secondFontSize_ = s.secondFontSize.value_or(9);
  secondBold_ = s.secondBold.value_or(false);
  sundayColour_ = s.sundayColour.value_or(QColor(0xFF, 0x00, 0x00));
  selection_[0] = s.selection1.value_or(QColor(0xD7, 0xFF, 0xD7));
  selection_[1] = s.selection2.value_or(QColor(0x80, 0xFF, 0x80));
  selection_[2] = s.selection3.value_or(QColor(0x3C, 0xFF, 0x3C));
  hover_[0] = s.hover1.value_or(QColor(0xD0, 0xFF, 0xFF));
  hover_[1] = s.hover2.value_or(QColor(0x7D, 0xFF, 0xFF));
  hover_[2] = s.hover3.value_or(QColor(0x3C, 0xFF, 0xFF));
  monthFontSize_ = s.monthFontSize.value_or(20);
  monthBold_ = s.monthBold.value_or(true);
  monthColour_ = s.monthColour.value_or(QColor(0xFF, 0x80, 0x00));
  // With the page's headerTop of 32 the defaults put the month title at 2 and the year title at
  // 12.
  monthTop_ = s.monthTop.value_or(headerTop_ - 30);
  yearTop_ = s.yearTop.value_or(headerTop_ - 20);
  yearFontSize_ = s.yearFontSize.value_or(20);
  yearColour_ = s.yearColour.value_or(QColor(0xFF, 0x80, 0x00));
  yearBold_ = s.yearBold.value_or(true);
  bigDayX_ = 2 * left_ + 7 * cellWidth_ + 28;
  for (QImage *buffer : {selectionBuffer_, hoverBuffer_}) {
    // Both buffers are exactly one cell, the size CellRect answers, so a paste covers the cell and
    // nothing else.
    if (buffer) *buffer = QImage(cellWidth_, cellHeight_, QImage::Format_RGB32);
  }
  // Old day numbers would point into a different month or layout.
  selectedDay_ = 0;
  hoveredDay_ = 0;
  lastCell_ = 0;
}

void CalendarPainter::DrawWeekdayHeader() {
  if (!canvas_) return;
  QPainter p(canvas_);
  const QFont font = CalendarFont(headerFontSize_, headerBold_);
  p.setFont(font);
  const QFontMetrics fm(font);
  for (int a = 1; a <= 7; ++a) {
    const QString name = WeekdayName(a);
    p.setPen(a == 1 ? sundayColour_ : headerColour_);
    // Column a starts after a grid lines, hence the added a; the name is then centred in the cell.
    const int x = left_ + (a - 1) * cellWidth_ + a + (cellWidth_ - fm.horizontalAdvance(name)) / 2;
    const int y = headerTop_ + (headerHeight_ - TextHeight(font)) / 2;
    p.drawText(QRect(x, y, fm.horizontalAdvance(name), TextHeight(font)), Qt::AlignCenter, name);
  }
  // The touched strip includes the line below the header, hence the extra pixel.
  Touch(QRect(0, headerTop_, canvas_->width(), headerHeight_ + 1));
}

void CalendarPainter::DrawGridLines() {
  if (!canvas_) return;
  QPainter p(canvas_);
  p.setPen(gridColour_);
  const int right = GridRight();
  p.drawLine(left_, headerTop_, right - 1, headerTop_);
  p.drawLine(left_, headerTop_ + headerHeight_, right - 1, headerTop_ + headerHeight_);
  // Eight vertical lines bound the seven header columns.
  for (int i = 1; i <= 8; ++i) {
    const int x = left_ + (i - 1) * (cellWidth_ + 1);
    p.drawLine(x, headerTop_, x, headerTop_ + headerHeight_ - 1);
  }
  // Seven horizontal lines bound the six day rows.
  for (int j = 1; j <= 7; ++j) {
    const int y = gridTop_ + (j - 1) * (cellHeight_ + 1);
    p.drawLine(left_, y, right - 1, y);
  }
  for (int i = 1; i <= 8; ++i) {
    const int x = left_ + (i - 1) * (cellWidth_ + 1);
    // The vertical lines run six rows of cells plus their six inner lines.
    p.drawLine(x, gridTop_, x, gridTop_ + 6 * cellHeight_ + 6);
  }
  Touch(QRect(left_, headerTop_, right - left_, gridTop_ + 6 * cellHeight_ + 7 - headerTop_));
}

void CalendarPainter::DrawMonthTitle() {
  if (!canvas_) return;
  QPainter p(canvas_);
  const QFont font = CalendarFont(monthFontSize_, monthBold_);
  p.setFont(font);
  p.setPen(monthColour_);
  const QFontMetrics fm(font);
  const QString text = QString::number(shownMonth_) + QStringLiteral("月");
  // Centred over the seven cells and the eight lines between and around them.
  const int x = left_ + (7 * cellWidth_ + 8 - fm.horizontalAdvance(text)) / 2;
  p.drawText(x, monthTop_ + fm.ascent(), text);
  Touch(QRect(x, monthTop_, fm.horizontalAdvance(text), fm.height()));
}

void CalendarPainter::DrawYearTitle() {
  if (!canvas_) return;
  QPainter p(canvas_);
  const QFont font = CalendarFont(yearFontSize_, yearBold_);
  p.setFont(font);
  p.setPen(yearColour_);
  const QFontMetrics fm(font);
  const QString text = QString::number(shownYear_);
  // The year ends flush with the grid's right edge.
  const int x = GridRight() - fm.horizontalAdvance(text);
  p.drawText(x, yearTop_ + fm.ascent(), text);
  Touch(QRect(x, yearTop_, fm.horizontalAdvance(text), fm.height()));
}

void CalendarPainter::DrawMonth(int year, int month) {
  if (!canvas_) return;
  {
    QPainter p(canvas_);
    // The header strip between headerTop_ and gridTop_ is left alone, so the weekday names drawn
    // there survive.
    p.fillRect(0, gridTop_, canvas_->width(), canvas_->height() - gridTop_, background_);
    p.fillRect(0, 0, canvas_->width(), headerTop_, background_);
  }
  Touch(canvas_->rect());
  // A month one past either end of the year is the first or last month of the next or last year.
  const DateTime first = DateTime::FromParts(year, 1, 1).AddMonths(month - 1);
  year = first.Year();
  month = first.Month();
  const DateTime now = clock_.Now();
  // A year outside the drawable range falls back to the current year with the month kept.
  if (year < kFirstYear || year > kLastCalendarYear) year = now.Year();
  shownYear_ = year;
  shownMonth_ = month;
  // Today's day of month is kept for any month shown; DayShown clamps it to the month's length.
  todayDay_ = now.Day();
  // Column 0 is Sunday: when day 1 is weekday 4 the offset is 3 and day 1 sits in column 3.
  firstOffset_ = WeekdayOf({year, month, 1}) - 1;
  days_ = quellora::DaysInMonth(year, month);
  currentYear_ = now.Year();
  currentMonth_ = now.Month();
  currentDay_ = now.Day();
  // The hover buffer held a cell of the old month, so the hover is forgotten.
  hoveredDay_ = 0;
  lastCell_ = 0;

  DrawMonthTitle();
  DrawYearTitle();
  DrawGridLines();

  // The texts are worked out once per month and reused every time DrawDay repaints a cell.
  texts_.assign(static_cast<std::size_t>(days_), {});
  for (int day = 1; day <= days_; ++day) {
    texts_[static_cast<std::size_t>(day - 1)] = TextOf({year, month, day});
  }
  // A kept selection is clamped to the new month: day 31 becomes 30 in a 30-day month.
  selectedDay_ = std::min(selectedDay_, days_);
  for (int day = 1; day <= days_; ++day) {
    DrawDay(day);
    // The plain cell goes into the selection buffer, the highlight is painted, and then the
    // highlighted cell goes into the hover buffer, so leaving a hover over the selected day brings
    // the highlight back.
    if (day == selectedDay_) {
      CopyCell(day, selectionBuffer_);
      HighlightDay(day, true);
      CopyCell(day, hoverBuffer_);
    }
  }
}

CalendarPainter::DayText CalendarPainter::TextOf(const SolarDate &date) const {
  DayText t;
  t.second = CalendarSecondLine(calendar_, date);
  const std::optional<LunarDate> lunar = calendar_.ToLunar(date);
  // Marked means the second line is a festival or a solar term rather than the plain lunar day, or
  // the day has no lunar date.
  t.marked = !t.second.isEmpty() && (!lunar || t.second != LunarDayText(*lunar));
  const WorkdayFacts facts =
      workdays_.Facts(DateTime::FromParts(date.year, date.month, date.day).DayNumber());
  if (facts.listed) {
    t.mark = facts.working ? DayMark::WorkingDay : DayMark::DayOff;
  } else if (facts.guessed && !facts.working) {
    t.mark = DayMark::GuessedDayOff;
  }
  // On a day off the holiday's name takes the place of the lunar day, never of a festival or a
  // solar term.
  const QString name = HolidayShortName(facts.name);
  // The name may replace only the plain lunar day, and only when one is listed.
  if (t.mark == DayMark::DayOff && !t.marked && !name.isEmpty()) {
    const QFontMetrics fm(CalendarFont(secondFontSize_, secondBold_));
    // Two pixels are left as a margin inside the cell.
    t.second = CutToWidth(name, fm, cellWidth_ - 2);
    t.holiday = true;
  }
  return t;
}

void CalendarPainter::DrawDay(int day) {
  const QRect cell = CellRect(day);
  if (cell.isEmpty()) return;
  const std::size_t index = static_cast<std::size_t>(day - 1);
  const QString &second = texts_[index].second;
  // Today is highlighted only in the current month of the current year.
  const bool today =
      day == currentDay_ && shownMonth_ == currentMonth_ && shownYear_ == currentYear_;
  const bool sunday = (day - 1 + firstOffset_) % 7 == 0;
  const QColor numberColour = today ? todayColour_ : sunday ? sundayColour_ : dayColour_;
  // Today's colour comes first, then a holiday name, then Sundays, festivals and terms.
  const QColor secondColour = today                            ? todayColour_
                              : texts_[index].holiday          ? kDayOffColour
                              : sunday || texts_[index].marked ? sundayColour_
                                                               : dayColour_;
  QPainter p(canvas_);
  // A day never paints outside its cell, so that painting a cell back restores all it changed.
  p.setClipRect(cell);
  const QFont numberFont = CalendarFont(dayFontSize_, dayBold_);
  const QFont secondFont = CalendarFont(secondFontSize_, secondBold_);
  const int numberHeight = TextHeight(numberFont);
  const int secondHeight = TextHeight(secondFont);
  // Splits the spare height above and below the two lines: a 36 px cell with 16 px and 12 px lines
  // and a 2 px gap gives 3 px.
  const int space = (cellHeight_ - numberHeight - 2 - secondHeight) / 2;
  p.setFont(numberFont);
  p.setPen(numberColour);
  p.drawText(QRect(cell.x(), cell.y() + space, cellWidth_, numberHeight), Qt::AlignCenter,
             QString::number(day));
  p.setFont(secondFont);
  p.setPen(secondColour);
  p.drawText(QRect(cell.x(), cell.y() + numberHeight + space + 2, cellWidth_, secondHeight),
             Qt::AlignCenter, second);
  DrawMark(p, cell, texts_[index].mark);
  Touch(cell);
}

void CalendarPainter::DrawMark(QPainter &p, const QRect &cell, DayMark mark) const {
  if (mark == DayMark::None) return;
  // A serif face smudges at this size; a sans one stays legible. The character is centred by its
  // outline: the line height of a CJK face would push it off the corner.
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
  font.setPixelSize(kMarkSize);
  font.setBold(true);
  QPainterPath glyph;
  glyph.addText(0, 0, font,
                mark == DayMark::WorkingDay ? QStringLiteral("班") : QStringLiteral("休"));
  // The mark's square sits in the cell's top-right corner, one pixel below the top.
  const QRectF square(cell.right() + 1 - kMarkSize, cell.top() + 1, kMarkSize, kMarkSize);
  // Centring by the glyph's own outline keeps the character in the square whatever the font's
  // metrics.
  glyph.translate(square.center() - glyph.boundingRect().center());
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(glyph, mark == DayMark::DayOff       ? kDayOffColour
                    : mark == DayMark::WorkingDay ? kWorkingDayColour
                                                  : kGuessedDayOffColour);
}

QRect CalendarPainter::CellRect(int day) const {
  if (day < 1 || day > days_) return {};
  const int s = day - 1 + firstOffset_;
  // Example: day 10 with an offset of 3 gives slot 12, column 5, row 1.
  const int c = s % 7;
  const int r = s / 7;
  // The added pixel steps over the grid line before the cell.
  return QRect(left_ + c * (cellWidth_ + 1) + 1, gridTop_ + r * (cellHeight_ + 1) + 1, cellWidth_,
               cellHeight_);
}

QString CalendarPainter::SecondLine(int day) const {
  // Days outside the month answer an empty line.
  if (day < 1 || day > static_cast<int>(texts_.size())) return {};
  return texts_[static_cast<std::size_t>(day - 1)].second;
}

DayMark CalendarPainter::Mark(int day) const {
  if (day < 1 || day > static_cast<int>(texts_.size())) return DayMark::None;
  return texts_[static_cast<std::size_t>(day - 1)].mark;
}

void CalendarPainter::CopyCell(int day, QImage *to) const {
  if (!to || !canvas_) return;
  *to = canvas_->copy(CellRect(day));
}

void CalendarPainter::PasteCell(const QImage &from, int day) {
  const QRect cell = CellRect(day);
  // An unfilled buffer is never pasted.
  if (cell.isEmpty() || from.isNull() || !canvas_) return;
  QPainter p(canvas_);
  p.drawImage(cell.topLeft(), from);
  Touch(cell);
}

void CalendarPainter::HighlightDay(int day, bool selected) {
  const QRect cell = CellRect(day);
  if (cell.isEmpty() || !canvas_) return;
  {
    QPainter p(canvas_);
    QLinearGradient gradient(cell.topLeft(), cell.bottomLeft());
    const QColor *colours = selected ? selection_ : hover_;
    // The gradient runs from top to bottom through the three colours; DrawDay then paints the text
    // over it.
    gradient.setColorAt(0.0, colours[0]);
    gradient.setColorAt(0.5, colours[1]);
    gradient.setColorAt(1.0, colours[2]);
    p.fillRect(cell, gradient);
  }
  DrawDay(day);
}

void CalendarPainter::TrackPointer(int x, int y) {
  // The bounds include the grid lines, seven across and seven down.
  const bool inGrid = left_ <= x && x < left_ + 7 * cellWidth_ + 7 && gridTop_ <= y &&
                      y < gridTop_ + 6 * cellHeight_ + 7;
  if (!inGrid) {
    if (hoveredDay_ > 0 && hoverBuffer_) PasteCell(*hoverBuffer_, hoveredDay_);
    hoveredDay_ = 0;
    lastCell_ = 0;
    return;
  }
  // Cells are counted from 1 across the 42 slots: with 40 px cells, x - left_ of 85 and y -
  // gridTop_ of 40 give column 2, row 1 and cell 10.
  const int cell = (x - left_) / (cellWidth_ + 1) + 7 * ((y - gridTop_) / (cellHeight_ + 1)) + 1;
  // Moves inside the same cell change nothing, so they cost no painting.
  if (cell == lastCell_) return;
  const int day = cell - firstOffset_;
  if (day >= 1 && day <= days_) {
    // The previous hover is pasted back first; the new cell is then saved as it looks now, which
    // may be the selection highlight, before the hover paints over it.
    if (hoveredDay_ > 0 && hoverBuffer_) PasteCell(*hoverBuffer_, hoveredDay_);
    CopyCell(day, hoverBuffer_);
    HighlightDay(day, false);
    hoveredDay_ = day;
    lastCell_ = cell;
  } else {
    if (hoveredDay_ > 0 && hoverBuffer_) PasteCell(*hoverBuffer_, hoveredDay_);
    hoveredDay_ = 0;
    lastCell_ = 0;
  }
}

void CalendarPainter::SelectHoveredDay(int x, int y) {
  clickX_ = x;
  clickY_ = y;
  // Pressing the selected day changes nothing; pressing off the days with a selection clears it.
  if (hoveredDay_ == selectedDay_) return;
  if (selectedDay_ > 0 && selectionBuffer_) PasteCell(*selectionBuffer_, selectedDay_);
  selectedDay_ = hoveredDay_;
  if (selectedDay_ > 0) {
    // The hover buffer holds the hovered cell's look from before the hover, which becomes the look
    // the selection pastes back later.
    if (selectionBuffer_ && hoverBuffer_) *selectionBuffer_ = *hoverBuffer_;
    HighlightDay(selectedDay_, true);
    // Saving the highlighted cell lets the coming hover exit restore the selection.
    CopyCell(selectedDay_, hoverBuffer_);
  }
}

int CalendarPainter::DayShown() const {
  if (selectedDay_ > 0) return selectedDay_;
  // Today's day is clamped to the shown month: the 31st shows as 28 in a 28-day February.
  return days_ > 0 ? std::min(todayDay_, days_) : todayDay_;
}

void CalendarPainter::DrawBigDay(std::optional<int> day) {
  if (!canvas_) return;
  QPainter p(canvas_);
  const int right = GridRight();
  // Everything right of the grid is cleared before the number is drawn.
  p.fillRect(right + 1, 0, canvas_->width() - right - 1, canvas_->height(), background_);
  const QFont font = CalendarFont(60, true);
  p.setFont(font);
  p.setPen(dayColour_);
  // With no day given, today's day of month is shown.
  p.drawText(bigDayX_, headerTop_ + QFontMetrics(font).ascent(),
             QString::number(day.value_or(todayDay_)));
  Touch(QRect(right + 1, 0, canvas_->width() - right - 1, canvas_->height()));
}

QRect CalendarPainter::TakeChangedArea() {
  // The area is cleared as it is handed out, so each change is reported once.
  const QRect area = changed_;
  changed_ = QRect();
  return area;
}

}  // namespace quellora
