// Figures for the calendar page: drawing a whole month with its lunar second lines and working-day
// marks, and one step of the pointer from a day to the next (the old cell painted back, the new
// one highlighted).
#include "calendar/CalendarPainter.h"
#include "common/Clock.h"
#include "lunar/LunarCalendar.h"
#include "workdays/WorkCalendar.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace quellora;

struct Canvas {
  Canvas() : clock(DateTime::FromParts(2026, 3, 14, 10)), painter(calendar, workdays, clock) {
    picture = QImage(306, 284, QImage::Format_RGB32);
    picture.fill(Qt::white);
    painter.Configure(&picture, &selection, &hover, CalendarPageSettings(QColor(0x80, 0x60, 0xA0)));
    painter.DrawWeekdayHeader();
  }
  ManualClock clock;
  LunarCalendar calendar;
  WorkCalendar workdays;
  CalendarPainter painter;
  QImage picture, selection, hover;
};

void BM_DrawMonth(benchmark::State &state) {
  Canvas c;
  int month = 0;
  for (auto _ : state) {
    c.painter.DrawMonth(2010 + month / 12, month % 12 + 1);
    month = (month + 1) % 120;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawMonth)->Unit(benchmark::kMicrosecond);

void BM_HoverStep(benchmark::State &state) {
  Canvas c;
  c.painter.DrawMonth(2010, 6);
  const QRect a = c.painter.CellRect(9);
  const QRect b = c.painter.CellRect(10);
  bool onA = false;
  for (auto _ : state) {
    const QPoint at = (onA ? b : a).center();
    c.painter.TrackPointer(at.x(), at.y());
    onA = !onA;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HoverStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
