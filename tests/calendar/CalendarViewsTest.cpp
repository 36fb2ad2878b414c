#include "Controls.h"
#include "RecordingDialogService.h"
#include "ScopedFont.h"
#include "TestCalendars.h"
#include "TestEnvironment.h"
#include "calendar/CalendarPage.h"
#include "calendar/CalendarPainter.h"
#include "calendar/TodayWindow.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "lunar/Festivals.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quellora {
namespace {

using test::FindControl;

DateTime Day(int year, int month, int day, int hour = 0) {
  return DateTime::FromParts(year, month, day, hour);
}

bool CellHasColour(const QImage &canvas, const QRect &cell, const QColor &colour) {
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      if (canvas.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

// The calendar page over a fresh reminder file and a clock that stands still.
class CalendarViews : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder = test::FreshFolder(QStringLiteral("calendar"));
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, folder + QStringLiteral("/tx.dat"),
                                      QString(), &error));
    ASSERT_TRUE(store.Open(QString(), folder + QStringLiteral("/tx.dat")));
    ASSERT_TRUE(store.Load());
    settings = std::make_unique<SettingsStore>(folder + QStringLiteral("/config.ini"));
    host = std::make_unique<TodayWindowHost>(Services());
    page = std::make_unique<CalendarPage>(
        painter, CalendarPage::Services{calendar, store, clock, *host, nullptr}, nullptr);
  }

  TodayWindowServices Services() {
    return TodayWindowServices{.store = store,
                               .clock = clock,
                               .settings = *settings,
                               .dialogs = dialogs,
                               .workdays = BuiltInWorkdays(),
                               .openReader = [this](int id) { opened.push_back(id); }};
  }

  int AddDaily(const char *content, int hour, int protectedFlag = 0) {
    ReminderRecord r;
    r.txfs = ReminderMode::Daily;
    r.ksdate = Day(2026, 1, 1, hour);
    r.jsdate = r.ksdate;
    r.txnr = QString::fromUtf8(content);
    r.txbt = ReminderTitleOf(r.txnr);
    r.txlx = QStringLiteral("普通提醒");
    r.txjm = protectedFlag;
    EXPECT_TRUE(store.Save(r));
    return r.id;
  }

  QString Text(const char *name) {
    return FindControl<QLabel>(page.get(), QString::fromUtf8(name))->text();
  }

  ManualClock clock{Day(2026, 3, 14, 10)};
  LunarCalendar calendar;
  ReminderStore store{clock, CalendarsOf(calendar)};
  RecordingDialogService dialogs;
  std::unique_ptr<SettingsStore> settings;
  CalendarPainter painter{calendar, BuiltInWorkdays(), clock};
  std::unique_ptr<TodayWindowHost> host;
  std::unique_ptr<CalendarPage> page;
  std::vector<int> opened;
};

// The text under chosen days: festivals of both calendars, solar terms, the first day of a lunar
// month (also a leap one) and lunar day names.
TEST_F(CalendarViews, SecondLinesOfChosenMonths) {
  struct Line {
    int year, month, day;
    const char *text;
  };
  const Line lines[] = {
      {2010, 5, 1, "劳动节"}, {2010, 5, 4, "青年节"},  {2010, 5, 5, "立夏"},
      {2010, 5, 9, "母亲节"}, {2010, 5, 14, "四月"},   {2010, 5, 12, "廿九"},
      {2010, 6, 1, "儿童节"}, {2010, 6, 16, "端五节"}, {2010, 6, 20, "父亲节"},
      {2010, 6, 21, "夏至"},  {2010, 6, 12, "五月"},   {2010, 8, 10, "七月"},
      {2010, 8, 29, "二十"},  {2023, 3, 22, "闰二月"}, {2023, 3, 23, "初二"},
      {2023, 4, 20, "谷雨"},  {2011, 10, 1, "国庆节"}, {2011, 10, 5, "重阳节"},
      {2011, 10, 31, "初五"},
  };
  for (const Line &l : lines) {
    page->ShowMonth(l.year, l.month);
    EXPECT_EQ(painter.SecondLine(l.day), QString::fromUtf8(l.text))
        << l.year << "-" << l.month << "-" << l.day;
  }
  // Every day of these months has a second line.
  for (const auto &[year, month] : {std::pair{2010, 5}, {2010, 6}, {2023, 3}, {2011, 10}}) {
    page->ShowMonth(year, month);
    for (int day = 1; day <= painter.DaysInMonth(); ++day) {
      EXPECT_FALSE(painter.SecondLine(day).isEmpty()) << year << "-" << month << "-" << day;
    }
  }
}

// A month that begins on Saturday with 31 days fills all six rows; days are coloured by column,
// festival and today.
TEST_F(CalendarViews, GeometryAndColours) {
  page->ShowMonth(2011, 10);
  EXPECT_EQ(painter.FirstDayOffset(), 6);
  const QRect last = painter.CellRect(31);
  const QRect first = painter.CellRect(1);
  EXPECT_EQ(last.y() - first.y(), 5 * (36 + 1));
  EXPECT_EQ(first.x() - painter.CellRect(2).x(), 6 * (40 + 1));  // Saturday, then Sunday
  EXPECT_LE(last.bottom(), page->Canvas()->Picture().height() - 1);

  const QImage &canvas = page->Canvas()->Picture();
  // 2 October 2011 is a Sunday; 1 October has a festival; 6 October neither.
  EXPECT_TRUE(CellHasColour(canvas, painter.CellRect(2), painter.SundayColour()));
  EXPECT_TRUE(CellHasColour(canvas, painter.CellRect(1), painter.SundayColour()));
  EXPECT_FALSE(CellHasColour(canvas, painter.CellRect(6), painter.SundayColour()));
  for (int day = 1; day <= 31; ++day) {
    EXPECT_FALSE(CellHasColour(canvas, painter.CellRect(day), painter.TodayColour())) << day;
  }
  page->ShowMonth(2026, 3);
  EXPECT_TRUE(CellHasColour(canvas, painter.CellRect(14), painter.TodayColour()));
  EXPECT_FALSE(CellHasColour(canvas, painter.CellRect(13), painter.TodayColour()));
}

TEST_F(CalendarViews, NavigationLimits) {
  struct Step {
    int fromYear, fromMonth, years, months, toYear, toMonth;
  };
  const Step steps[] = {
      {2010, 1, 0, -1, 2009, 12},  // 上月 across the year
      {2049, 12, 0, 1, 2026, 1},   // 下月 past the last year: the current year
      {1902, 1, 0, -1, 2026, 12},  // 上月 to December 1901, which the drawing replaces
      {2049, 5, 1, 0, 2026, 5},    // 下年 past the last year
      {2010, 7, -1, 0, 2009, 7},
  };
  for (const Step &s : steps) {
    page->ShowMonth(s.fromYear, s.fromMonth);
    page->Navigate(s.years, s.months);
    EXPECT_EQ(painter.ShownYear(), s.toYear) << s.fromYear << "-" << s.fromMonth;
    EXPECT_EQ(painter.ShownMonth(), s.toMonth) << s.fromYear << "-" << s.fromMonth;
  }
  page->GoToToday();
  EXPECT_EQ(painter.ShownYear(), 2026);
  EXPECT_EQ(painter.ShownMonth(), 3);
}

// Hover and selection repaint only the cells they change and give back the clean pictures.
TEST_F(CalendarViews, HoverAndSelection) {
  page->ShowMonth(2026, 4);  // 1 April 2026 is a Wednesday
  const QImage clean = page->Canvas()->Picture().copy();
  const auto centre = [&](int day) { return painter.CellRect(day).center(); };
  const auto cellOf = [&](const QImage &image, int day) {
    return image.copy(painter.CellRect(day));
  };
  const QImage &canvas = page->Canvas()->Picture();
  painter.TakeChangedArea();

  painter.TrackPointer(centre(5).x(), centre(5).y());
  EXPECT_EQ(painter.HoveredDay(), 5);
  EXPECT_EQ(painter.TakeChangedArea(), painter.CellRect(5));
  EXPECT_NE(cellOf(canvas, 5), cellOf(clean, 5));

  painter.TrackPointer(centre(5).x() + 1, centre(5).y());  // same cell: nothing
  EXPECT_TRUE(painter.TakeChangedArea().isEmpty());

  painter.TrackPointer(centre(6).x(), centre(6).y());
  EXPECT_EQ(painter.TakeChangedArea(), painter.CellRect(5) | painter.CellRect(6));
  EXPECT_EQ(cellOf(canvas, 5), cellOf(clean, 5));

  // An empty cell of the grid (before the 1st) removes the highlight.
  const QRect firstCell = painter.CellRect(1);
  painter.TrackPointer(firstCell.x() - 41 * 2, firstCell.center().y());
  EXPECT_EQ(painter.HoveredDay(), 0);
  EXPECT_EQ(canvas, clean);

  // A click selects; leaving the cell keeps the selection, leaving the canvas the clean rest.
  painter.TrackPointer(centre(9).x(), centre(9).y());
  painter.SelectHoveredDay(centre(9).x(), centre(9).y());
  EXPECT_EQ(painter.SelectedDay(), 9);
  const QImage selected9 = cellOf(canvas, 9);
  painter.TrackPointer(-1, -1);
  EXPECT_EQ(painter.HoveredDay(), 0);
  EXPECT_EQ(cellOf(canvas, 9), selected9);
  EXPECT_NE(selected9, cellOf(clean, 9));
  EXPECT_EQ(painter.DayShown(), 9);

  // Another day moves the selection; the old cell is clean again.
  painter.TrackPointer(centre(20).x(), centre(20).y());
  painter.SelectHoveredDay(centre(20).x(), centre(20).y());
  EXPECT_EQ(painter.SelectedDay(), 20);
  EXPECT_EQ(cellOf(canvas, 9), cellOf(clean, 9));

  // A click on an empty cell clears the selection.
  painter.TrackPointer(firstCell.x() - 41 * 2, firstCell.center().y());
  painter.SelectHoveredDay(firstCell.x() - 41 * 2, firstCell.center().y());
  EXPECT_EQ(painter.SelectedDay(), 0);
  EXPECT_EQ(canvas, clean);
  EXPECT_EQ(painter.DayShown(), 14);
}

TEST_F(CalendarViews, PanelDescribesTheDayShown) {
  AddDaily("每天", 9);
  page->ShowMonth(2026, 3);
  EXPECT_EQ(Text("年月标签"), QStringLiteral("2026年3月"));
  EXPECT_EQ(Text("日标签"), QStringLiteral("14"));
  EXPECT_EQ(Text("星期标签"), QStringLiteral("星期六"));
  EXPECT_EQ(Text("农历标签"),
            QStringLiteral("农历 ") +
                calendar.Format(*calendar.ToLunar({2026, 3, 14}), QStringLiteral("%Y%S年%M%D")));
  EXPECT_TRUE(Text("农历标签").startsWith(QStringLiteral("农历 丙午")));
  EXPECT_TRUE(Text("农历标签").endsWith(QStringLiteral("廿六")));
  EXPECT_EQ(Text("提醒计数标签"), QStringLiteral("1 条提醒"));

  // Without a selection the day falls back to today's day of the month, no later than its end.
  clock.Set(Day(2026, 1, 31, 10));
  page->ShowMonth(2026, 2);
  EXPECT_EQ(Text("日标签"), QStringLiteral("28"));
  EXPECT_EQ(page->DayShown().Day(), 28);
}

// The longest lunar dates (a leap month with a two-character number) are wider than the label in
// the interface font: they show whole in a smaller size, and a shorter date gets the full size
// back.
TEST_F(CalendarViews, LunarDateShowsWholeInItsLabel) {
  const test::ScopedApplicationFont programFont(test::ProgramFont());
  auto *label = FindControl<QLabel>(page.get(), QStringLiteral("农历标签"));
  clock.Set(Day(2033, 12, 25, 10));
  page->ShowMonth(2033, 12);
  EXPECT_EQ(label->text(), QStringLiteral("农历 癸丑[牛]年闰十一月初四"));
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
  EXPECT_EQ(label->geometry(), QRect(316, 157, 138, 24));

  clock.Set(Day(2026, 3, 14, 10));
  page->ShowMonth(2026, 3);
  EXPECT_EQ(label->font(), page->font());
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
}

TEST_F(CalendarViews, TodayWindowTitlesAndDays) {
  host->Open();
  TodayWindow *w = host->Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Title(), QStringLiteral("今天的提醒"));
  FindControl<CaptionLabel>(w, QStringLiteral("明天标签"))->Pressed();
  EXPECT_EQ(w->Title(), QStringLiteral("明天的提醒"));
  EXPECT_EQ(FindControl<QLabel>(w, QStringLiteral("日期显示标签"))->text(),
            QStringLiteral("日期：2026-03-15"));
  FindControl<CaptionLabel>(w, QStringLiteral("今天标签"))->Pressed();
  EXPECT_EQ(w->Title(), QStringLiteral("今天的提醒"));
  FindControl<CaptionLabel>(w, QStringLiteral("昨天标签"))->Pressed();
  EXPECT_EQ(w->Title(), QStringLiteral("昨天的提醒"));

  // A save refreshes the day shown (yesterday), not today.
  AddDaily("后来", 8);
  host->Refresh();
  EXPECT_EQ(w->ShownDay().Day(), 13);
  EXPECT_EQ(FindControl<QTreeWidget>(w, QStringLiteral("今日提醒列表框"))->topLevelItemCount(), 1);

  // The calendar's 查看 two weeks ahead: closes the open window, then opens on that day.
  page->ShowMonth(2026, 3);
  const QPoint at = painter.CellRect(28).center();
  painter.TrackPointer(at.x(), at.y());
  painter.SelectHoveredDay(at.x(), at.y());
  FindControl<CaptionLabel>(page.get(), QStringLiteral("透明标签54"))->Pressed();
  EXPECT_TRUE(w->Closing());
  EXPECT_EQ(w->findChild<QTimer *>(QStringLiteral("时钟2"))->interval(), 50);
  while (host->Window() != nullptr && w->isVisible()) w->FadeOutTick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(host->Window(), nullptr);
  FindControl<CaptionLabel>(page.get(), QStringLiteral("透明标签54"))->Pressed();
  ASSERT_NE(host->Window(), nullptr);
  EXPECT_EQ(host->Window()->Title(), QStringLiteral("提醒"));
  EXPECT_EQ(host->Window()->ShownDay().Day(), 28);
}

// China's working days on the month: the corner mark, the holiday's name in the second line of a
// day off where no festival or solar term takes it, and the kind of the day in the panel. A year
// with no arrangement marks its weekends as guessed.
TEST_F(CalendarViews, WorkingDayMarksNamesAndPanel) {
  struct Case {
    int year, month, day;
    DayMark mark;
    const char *second;  // nullptr: the lunar calendar's own line
    const char *kind;
  };
  const Case cases[] = {
      {2026, 10, 1, DayMark::DayOff, "国庆节", "国庆节 休息日"},
      {2026, 10, 2, DayMark::DayOff, "国庆节", "国庆节 休息日"},
      {2026, 10, 10, DayMark::WorkingDay, nullptr, "调休上班"},
      {2026, 10, 14, DayMark::None, nullptr, "工作日"},
      {2026, 10, 17, DayMark::None, nullptr, "休息日"},
      // The first of several names; a solar term keeps its place.
      {2025, 10, 2, DayMark::DayOff, "国庆节", "国庆节 休息日"},
      {2025, 10, 8, DayMark::DayOff, "寒露", "国庆节 休息日"},
      // Quotes dropped.
      {2007, 5, 2, DayMark::DayOff, "五一", "五一 休息日"},
      {2027, 1, 2, DayMark::GuessedDayOff, nullptr, "休息日（按周推算）"},
      {2027, 1, 4, DayMark::None, nullptr, "工作日（按周推算）"},
  };
  auto *kind = FindControl<QLabel>(page.get(), QStringLiteral("节假日标签"));
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    clock.Set(Day(c.year, c.month, c.day, 10));
    page->ShowMonth(c.year, c.month);
    EXPECT_EQ(painter.Mark(c.day), c.mark);
    EXPECT_EQ(painter.SecondLine(c.day),
              c.second ? QString::fromUtf8(c.second)
                       : CalendarSecondLine(calendar, {c.year, c.month, c.day}));
    EXPECT_EQ(kind->text(), QString::fromUtf8(c.kind));
    EXPECT_EQ(kind->toolTip().isEmpty(), c.year != 2027);
  }

  // A name longer than a cell is cut to fit it; in the panel the kind stays whole.
  const test::ScopedApplicationFont programFont(test::ProgramFont());
  clock.Set(Day(2015, 9, 4, 10));
  page->ShowMonth(2015, 9);
  const QString name = QStringLiteral("抗日战争暨世界反法西斯战争胜利70周年纪念日");
  const QString cut = painter.SecondLine(4);
  EXPECT_TRUE(cut.size() >= 2 && name.startsWith(cut)) << cut.toStdString();
  EXPECT_LE(QFontMetrics(CalendarFont(9, false)).horizontalAdvance(cut),
            painter.CellRect(4).width());
  EXPECT_TRUE(kind->text().startsWith(QStringLiteral("抗日")) &&
              kind->text().endsWith(QStringLiteral(" 休息日")))
      << kind->text().toStdString();
  EXPECT_LE(kind->fontMetrics().horizontalAdvance(kind->text()), kind->contentsRect().width());
}

// On a weekend day the arrangement makes a working day, the today window says so.
TEST_F(CalendarViews, TodayWindowTitleOnAMakeUpWorkingDay) {
  const struct {
    int month, day;
    const char *title;
  } days[] = {{9, 20, "今天调休上班"},
              {9, 19, "今天的提醒"},
              {10, 10, "今天调休上班"},
              {10, 1, "今天的提醒"}};
  host->Open();
  TodayWindow *w = host->Window();
  ASSERT_NE(w, nullptr);
  for (const auto &d : days) {
    clock.Set(Day(2026, d.month, d.day, 10));
    FindControl<CaptionLabel>(w, QStringLiteral("今天标签"))->Pressed();
    EXPECT_EQ(w->Title(), QString::fromUtf8(d.title)) << d.month << "-" << d.day;
  }
  // Only today's title says it.
  clock.Set(Day(2026, 9, 19, 10));
  FindControl<CaptionLabel>(w, QStringLiteral("明天标签"))->Pressed();
  EXPECT_EQ(w->Title(), QStringLiteral("明天的提醒"));
}

TEST_F(CalendarViews, TodayWindowRowsSortedByTimeAndProtectedHidden) {
  const int late = AddDaily("晚上", 21);
  AddDaily("早上", 7, 1);
  host->Open();
  auto *list = FindControl<QTreeWidget>(host->Window(), QStringLiteral("今日提醒列表框"));
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("07:00:00"));
  EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("(每天)********"));
  EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("(每天)晚上"));
  EXPECT_FALSE(list->topLevelItem(1)->icon(0).isNull());

  list->setCurrentItem(list->topLevelItem(1));
  list->itemDoubleClicked(list->topLevelItem(1), 0);
  EXPECT_EQ(opened, std::vector<int>{late});
  EXPECT_EQ(dialogs.Notices(), QStringList());

  // A double-click below the rows, where there is no row to see, says so even while a row was
  // current.
  list->doItemsLayout();
  const QPoint belowRows(list->viewport()->width() / 2, list->viewport()->height() - 5);
  ASSERT_EQ(list->itemAt(belowRows), nullptr);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, belowRows);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请选择要查看的提醒！")});
  EXPECT_EQ(opened, std::vector<int>{late});
}

TEST_F(CalendarViews, TodayWindowAsksForARowOnAnEmptyDay) {
  host->Open();
  auto *list = FindControl<QTreeWidget>(host->Window(), QStringLiteral("今日提醒列表框"));
  ASSERT_EQ(list->topLevelItemCount(), 0);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请选择要查看的提醒！")});
  EXPECT_TRUE(opened.empty());
}

// 26 steps of 10 from 0 reach 255; a close during the fade-in fades out from where it got.
TEST_F(CalendarViews, TodayWindowFades) {
  host->Open();
  TodayWindow *w = host->Window();
  auto *fadeIn = w->findChild<QTimer *>(QStringLiteral("时钟1"));
  ASSERT_NE(fadeIn, nullptr);
  EXPECT_EQ(fadeIn->interval(), 50);
  EXPECT_EQ(w->Opacity(), 0);
  int steps = 0;
  while (fadeIn->isActive()) {
    w->FadeInTick();
    ++steps;
  }
  EXPECT_EQ(steps, 26);
  EXPECT_EQ(w->Opacity(), 255);
}

// A panel that reserves no room leaves the notification icon inside the free area, in the corner
// where the window would go: the window keeps off the icon, default or remembered place alike.
TEST_F(CalendarViews, TodayWindowKeepsOffTheNotificationIcon) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect icon(screen.right() - 40, screen.bottom() - 23, 22, 22);
  TodayWindowServices services = Services();
  services.trayIconArea = [icon] { return icon; };
  for (const bool remember : {false, true}) {
    SCOPED_TRACE(remember);
    EXPECT_TRUE(WriteFlag(*settings, settingkeys::kTodayRememberPosition, remember));
    EXPECT_TRUE(WriteNumber(*settings, settingkeys::kTodayX, screen.right()));
    EXPECT_TRUE(WriteNumber(*settings, settingkeys::kTodayY, screen.bottom()));
    host = std::make_unique<TodayWindowHost>(services);
    host->Open();
    const QRect window = host->Window()->geometry();
    EXPECT_FALSE(window.intersects(icon)) << window.x() << "," << window.y();
    EXPECT_TRUE(screen.contains(window));
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.right(), remember ? screen.right() : free.right() - 5);
  }
}

TEST_F(CalendarViews, TodayWindowPlace) {
  EXPECT_TRUE(WriteFlag(*settings, settingkeys::kTodayRememberPosition, true));
  host->Open();
  const QPoint place = host->Window()->DefaultPlace();
  EXPECT_EQ(host->Window()->pos(), place);
  EXPECT_EQ(ReadNumber(*settings, settingkeys::kTodayX), place.x());
  EXPECT_EQ(ReadNumber(*settings, settingkeys::kTodayY), place.y());
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(place.x() + TodayWindow::kWidth + 5, free.right() + 1);
  EXPECT_EQ(place.y() + TodayWindow::kHeight + 5, free.bottom() + 1);
  host.reset();

  EXPECT_TRUE(WriteNumber(*settings, settingkeys::kTodayX, -50));
  EXPECT_TRUE(WriteNumber(*settings, settingkeys::kTodayY, 99999));
  host = std::make_unique<TodayWindowHost>(Services());
  host->Open();
  EXPECT_EQ(host->Window()->x(), 0);
  EXPECT_EQ(host->Window()->y() + TodayWindow::kHeight,
            QGuiApplication::primaryScreen()->geometry().height());
}

// Dragged by its title, the today window follows the pointer and writes its place once, both
// keys together, when it has come to rest.
TEST_F(CalendarViews, TodayWindowDragWritesThePlaceOnceItRests) {
  ASSERT_TRUE(WriteFlag(*settings, settingkeys::kTodayRememberPosition, true));
  host->Open();
  TodayWindow *w = host->Window();
  auto *title = FindControl<QWidget>(w, QStringLiteral("左上标签"));
  ASSERT_NE(title, nullptr);
  const QPoint start = w->pos();
  const int writesBefore = settings->FileWrites();
  QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
  QPoint global = title->mapToGlobal(QPoint(5, 5));
  for (int step = 0; step < 30; ++step) {
    global -= QPoint(4, 3);
    QMouseEvent move(QEvent::MouseMove, title->mapFromGlobal(global), global, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &move);
    QCoreApplication::processEvents();
  }
  QTest::mouseRelease(title, Qt::LeftButton, {}, title->mapFromGlobal(global));
  EXPECT_EQ(w->pos(), start - QPoint(120, 90));
  EXPECT_EQ(settings->FileWrites(), writesBefore) << "written while dragged";
  auto *write = w->findChild<QTimer *>(QStringLiteral("placeWrite"));
  ASSERT_NE(write, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([write] { return !write->isActive(); }, 5000));
  EXPECT_EQ(settings->FileWrites(), writesBefore + 1);
  EXPECT_EQ(ReadNumber(*settings, settingkeys::kTodayX), start.x() - 120);
  EXPECT_EQ(ReadNumber(*settings, settingkeys::kTodayY), start.y() - 90);
}

}  // namespace
}  // namespace quellora
