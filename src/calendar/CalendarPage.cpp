/*
 * Draws one month through a shared CalendarPainter onto an image that MonthCanvas shows, and fills
 * a side panel that describes the day shown. Pointer moves and clicks on the canvas go to the
 * painter, which paints hover and selection cells into that image; the canvas then repaints only
 * the area the painter reports as changed since the last look. ShowMonth hands the painter the
 * image, the page's two cell buffers and its layout, so the canvas shows nothing drawn until it
 * has run. Navigation captions and canvas clicks end by refreshing the panel and by telling the
 * today window the new DayShown.
 */
#include "calendar/CalendarPage.h"

#include "calendar/TodayWindow.h"
#include "common/CalendarYears.h"
#include "common/Clock.h"
#include "lunar/Festivals.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "widgets/FormParts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace quellora {
namespace {

// What the day is in China's working calendar, in the words of the panel: the holiday a day off
// belongs to, then the kind of day. A year with no arrangement gets a short note in the label and
// the whole explanation in its tool tip.
struct DayKindText {
  QString holiday;
  QString kind;
  // Filled only for a guessed year; it becomes the label's tool tip, so an empty string clears any
  // earlier tip.
  QString explanation;
};

// The checks run in order: a guessed year wins over any listing, a listed working day reads 调休上班
// with no holiday name, a listed day off carries the holiday's short name, and anything else is a
// plain working day or day off.
DayKindText DayKindOf(const WorkdayFacts &facts) {
  const QString off = QStringLiteral("休息日");
  const QString working = QStringLiteral("工作日");
  if (facts.guessed) {
    return {{},
            (facts.working ? working : off) + QStringLiteral("（按周推算）"),
            QStringLiteral("（未导入当年节假日安排，按周一至周五推算）")};
  }
  if (facts.listed && facts.working) return {{}, QStringLiteral("调休上班"), {}};
  if (facts.listed) return {HolidayShortName(facts.name), off, {}};
  return {{}, facts.working ? working : off, {}};
}

// The kind whole, and as much of the holiday's name before it as the label leaves room for.
QString FittedDayKind(const DayKindText &kind, const QLabel *label) {
  // Without a holiday name there is nothing to shorten, so the kind is shown whole.
  if (kind.holiday.isEmpty()) return kind.kind;
  const QFontMetrics fm(label->font());
  const QString tail = QLatin1Char(' ') + kind.kind;
  // Example: if the label's contents are 138 px wide and the tail takes 50 px, the holiday name
  // gets 88 px; a negative room is clamped to 0 before eliding.
  const int room = label->contentsRect().width() - fm.horizontalAdvance(tail);
  return fm.elidedText(kind.holiday, Qt::ElideRight, std::max(room, 0)) + tail;
}

}  // namespace

MonthCanvas::MonthCanvas(CalendarPainter &painter, QWidget *parent)
    : QWidget(parent), painter_(painter) {
  setObjectName(QStringLiteral("月历画板"));
  // Tracking makes mouseMoveEvent arrive with no button held, which the hover highlight needs.
  setMouseTracking(true);
}

void MonthCanvas::ShowChanges() {
  // Taking the area also clears the painter's record, so each change is repainted once.
  const QRect area = painter_.TakeChangedArea();
  if (!area.isEmpty()) update(area);
}

void MonthCanvas::paintEvent(QPaintEvent *event) {
  QPainter p(this);
  // Canvas and picture are the same size, so the dirty rectangle maps to the same pixels in the
  // image.
  p.drawImage(event->rect(), picture_, event->rect());
}

void MonthCanvas::mouseMoveEvent(QMouseEvent *event) {
  // Canvas coordinates are image coordinates, which the painter's cell geometry uses.
  painter_.TrackPointer(event->position().toPoint().x(), event->position().toPoint().y());
  ShowChanges();
}

void MonthCanvas::mousePressEvent(QMouseEvent *event) {
  // The day is selected before Pressed is sent, so listeners already see the new DayShown.
  if (event->button() != Qt::LeftButton) return;
  painter_.SelectHoveredDay(event->position().toPoint().x(), event->position().toPoint().y());
  ShowChanges();
  emit Pressed();
}

void MonthCanvas::mouseDoubleClickEvent(QMouseEvent *event) {
  // The first press of a double click has already selected the day, so AddOnDay gets that day.
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

void MonthCanvas::leaveEvent(QEvent *event) {
  // A point at -1, -1 lies outside the grid: the painter pastes the hovered cell back and forgets
  // the hover.
  painter_.TrackPointer(-1, -1);
  ShowChanges();
  QWidget::leaveEvent(event);
}

CalendarPage::CalendarPage(CalendarPainter &painter, Services services, QWidget *parent)
    : PageFrameWidget(QStringLiteral("月历框"), parent),
      painter_(painter),
      services_(std::move(services)) {
  canvas_ = new MonthCanvas(painter_, this);
  canvas_->setGeometry(1, 16, 306, 284);
  // The picture matches the canvas geometry of 306 by 284 pixels.
  canvas_->Picture() = QImage(306, 284, QImage::Format_RGB32);

  const auto label = [this](const char *name, const QString &text, QRect geometry) {
    auto *l = new QLabel(text, this);
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignCenter);
    return l;
  };
  yearMonth_ = label("年月标签", QString(), {316, 25, 138, 16});
  day_ = label("日标签", QString(), {316, 47, 138, 80});
  QFont big = CalendarFont(48, true);
  day_->setFont(big);
  weekday_ = label("星期标签", QString(), {316, 123, 138, 24});
  lunar_ = label("农历标签", QString(), {316, 157, 138, 24});
  dayKind_ = label("节假日标签", QString(), {316, 181, 138, 18});
  // A fixed caption, not kept, since the panel never changes its text.
  QLabel *total = label("共有标签", QStringLiteral("共有："), {316, 200, 138, 20});
  total->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  count_ = label("提醒计数标签", QString(), {315, 220, 139, 24});

  // Each caption is kept in captions_ so that ShowMonth can recolour it with the frame colour.
  const auto caption = [this](const char *name, const char *text, QRect geometry) {
    auto *c = new CaptionLabel(QString::fromUtf8(name), QString::fromUtf8(text), this);
    c->setGeometry(geometry);
    c->setAlignment(Qt::AlignCenter);
    captions_.push_back(c);
    return c;
  };
  // The 添加 caption and a double click on the canvas both lead to AddOnDay.
  connect(caption("月历_添加提醒标签", "添加", {386, 251, 32, 16}), &CaptionLabel::Pressed, this,
          &CalendarPage::AddOnDay);
  connect(caption("透明标签54", "查看", {420, 251, 32, 16}), &CaptionLabel::Pressed, this,
          &CalendarPage::ToggleToday);
  struct Move {
    const char *name;
    const char *text;
    int x, years, months;
  };
  // Five captions 30 px apart; the pair 0, 0 stands for the current month rather than a move.
  static const Move kMoves[] = {{"上年标签", "上年", 314, -1, 0},
                                {"上月标签", "上月", 344, 0, -1},
                                {"今天标签", "今天", 374, 0, 0},
                                {"下月标签", "下月", 404, 0, 1},
                                {"下年标签", "下年", 434, 1, 0}};
  for (const Move &m : kMoves) {
    auto *c = caption(m.name, m.text, {m.x, 280, 24, 16});
    const int years = m.years;
    const int months = m.months;
    connect(c, &CaptionLabel::Pressed, this, [this, years, months] {
      // Going to today also reaches the today window through GoToToday.
      if (years == 0 && months == 0) {
        GoToToday();
      } else {
        Navigate(years, months);
      }
    });
  }

  connect(canvas_, &MonthCanvas::Pressed, this, &CalendarPage::CanvasPressed);
  connect(canvas_, &MonthCanvas::DoubleClicked, this, &CalendarPage::AddOnDay);
}

void CalendarPage::ShowMonth(int year, int month) {
  const QColor frame = Chrome().FrameColour();
  painter_.SetBackground(Chrome().WindowColour());
  // DrawMonth clears only above and below the header strip, so this fill is what clears the strip
  // itself and sets the whole image to the window colour.
  canvas_->Picture().fill(Chrome().WindowColour());
  // Configure resets the selected and hovered day and remakes both buffers, which is why showing a
  // month clears the selection.
  painter_.Configure(&canvas_->Picture(), &selectionBuffer_, &hoverBuffer_,
                     CalendarPageSettings(frame));
  painter_.DrawWeekdayHeader();
  painter_.DrawMonth(year, month);
  // The recorded area is dropped because update() below repaints the whole canvas anyway.
  painter_.TakeChangedArea();
  canvas_->update();
  // The captions of the panel take the colour of the page's frame.
  for (QLabel *l : {yearMonth_, day_, weekday_, lunar_, dayKind_}) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, frame);
    l->setPalette(pal);
  }
  for (QLabel *l : captions_) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, frame);
    l->setPalette(pal);
  }
  // Runs last: DrawMonth may have moved the shown year to the current one, and the panel reads it
  // back from the painter.
  UpdatePanel();
}

void CalendarPage::Open() {
  const DateTime now = services_.clock.Now();
  ShowMonth(now.Year(), now.Month());
}

void CalendarPage::GoToToday() {
  Open();
  // Open clears the selection, so DayShown is today's day in the current month.
  services_.today.ShowDayIfOpen(DayShown());
}

void CalendarPage::Navigate(int years, int months) {
  // Counting from the first of the shown month keeps the move clear of month lengths: shown
  // 2024-12 with months +1 gives 2025-01; the qint64 product keeps years times 12 from overflowing
  // int.
  const DateTime first = DateTime::FromParts(painter_.ShownYear(), painter_.ShownMonth(), 1)
                             .AddMonths(qint64{years} * 12 + months);
  int year = first.Year();
  const int month = first.Month();
  // A year outside the calendar's years falls back to the current year while keeping the month.
  if (!InCalendarYears(year)) year = services_.clock.Now().Year();
  ShowMonth(year, month);
  services_.today.ShowDayIfOpen(DayShown());
}

DateTime CalendarPage::DayShown() const {
  return DateTime::FromParts(painter_.ShownYear(), painter_.ShownMonth(), painter_.DayShown());
}

void CalendarPage::UpdatePanel() {
  const int year = painter_.ShownYear();
  const int month = painter_.ShownMonth();
  const int day = painter_.DayShown();
  yearMonth_->setText(QStringLiteral("%1年%2月").arg(year).arg(month));
  day_->setText(QString::number(day));
  weekday_->setText(QStringLiteral("星期") + WeekdayName(WeekdayOf({year, month, day})));
  // ToLunar can answer nothing; the label then shows only the 农历 prefix.
  const std::optional<LunarDate> lunar = services_.calendar.ToLunar({year, month, day});
  // A leap month's long name does not fit the label in the interface font.
  SetTextShrunkToFit(
      lunar_,
      QStringLiteral("农历 ") +
          (lunar ? services_.calendar.Format(*lunar, QStringLiteral("%Y%S年%M%D")) : QString()));
  const DayKindText kind = DayKindOf(painter_.Workdays().Facts(DayShown().DayNumber()));
  // The fit is measured against the label's current width, which the constructor fixed.
  dayKind_->setText(FittedDayKind(kind, dayKind_));
  dayKind_->setToolTip(kind.explanation);
  // Counts the reminders on the day shown, which may be the selected day or today's day.
  const std::size_t n = static_cast<std::size_t>(services_.store.CountOnDate(DayShown()));
  count_->setText(QString::number(n) + QStringLiteral(" 条提醒"));
}

void CalendarPage::CanvasPressed() {
  UpdatePanel();
  // A click may change the selection, so the panel and the today window follow DayShown.
  services_.today.ShowDayIfOpen(DayShown());
}

void CalendarPage::AddOnDay() {
  // An empty function leaves the action without effect.
  if (services_.addOnDay)
    services_.addOnDay(painter_.ShownYear(), painter_.ShownMonth(), painter_.DayShown());
}

void CalendarPage::ToggleToday() { services_.today.ToggleOnDay(DayShown()); }

}  // namespace quellora
