#pragma once

#include "calendar/CalendarPainter.h"
#include "common/DateTime.h"
#include "widgets/PageFrameWidget.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;

namespace quellora {

class Clock;
class LunarCalendar;
class ReminderStore;
class TodayWindowHost;

// The month canvas: shows the painter's picture and passes the pointer to it.
class MonthCanvas : public QWidget {
  Q_OBJECT
 public:
  MonthCanvas(CalendarPainter &painter, QWidget *parent);
  QImage &Picture() { return picture_; }
  // Repaints what the painter changed since the last time.
  void ShowChanges();

 signals:
  void Pressed();
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

 private:
  CalendarPainter &painter_;
  QImage picture_;
};

// The calendar page 月历框: one month with lunar days, festivals and solar terms, and a panel that
// describes the day shown.
class CalendarPage : public PageFrameWidget {
  Q_OBJECT
 public:
  struct Services {
    const LunarCalendar &calendar;
    const ReminderStore &store;
    const Clock &clock;
    TodayWindowHost &today;
    // The add action in its calendar form, with the day shown; it passes the lock itself.
    std::function<void(int year, int month, int day)> addOnDay;
  };

  CalendarPage(CalendarPainter &painter, Services services, QWidget *parent);

  // Configures the painter, draws the current month and fills the panel.
  void Open();
  // 上年, 上月, 今天, 下月, 下年: moves by years or months (0, 0 for the current month).
  void Navigate(int years, int months);
  void GoToToday();
  // The date the panel, the count and the today window use.
  DateTime DayShown() const;
  CalendarPainter &Painter() { return painter_; }
  MonthCanvas *Canvas() const { return canvas_; }

  // Shows a month with the page's settings; the selection is cleared.
  void ShowMonth(int year, int month);

 private:
  void UpdatePanel();
  void CanvasPressed();
  void AddOnDay();
  void ToggleToday();

  CalendarPainter &painter_;
  Services services_;
  MonthCanvas *canvas_;
  QImage selectionBuffer_;
  QImage hoverBuffer_;
  QLabel *yearMonth_;
  QLabel *day_;
  QLabel *weekday_;
  QLabel *lunar_;
  QLabel *dayKind_;
  QLabel *count_;
  std::vector<QLabel *> captions_;
};

}  // namespace quellora
