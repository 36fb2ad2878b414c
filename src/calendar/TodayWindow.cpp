/*
 * Builds the borderless 今日提醒 window that lists one day's reminders, and the host that opens,
 * refreshes and closes it. ShowDay fills the title, the date label and the rows from the reminder
 * store, keeping the day so a refresh can rebuild it later; the 昨天, 今天 and 明天 captions show days
 * relative to now, and 月历 hands off to the calendar. The window fades in when opened and closes
 * only after WindowFader reports the fade-out finished. It takes its place from the settings only
 * when remembering is on, and reports later moves to RestingPlace.
 */
#include "calendar/TodayWindow.h"

#include "common/Clock.h"
#include "dialogs/DialogService.h"
#include "reminders/ReminderRecord.h"
#include "settings/SettingKeys.h"
#include "widgets/GraphicButton.h"
#include "widgets/ScreenPlace.h"
#include "widgets/WindowChrome.h"
#include "widgets/WindowDrag.h"
#include "widgets/WindowFader.h"
#include "workdays/WorkCalendar.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace quellora {
namespace {

// A five-pointed star of 13 x 13 in the colour of the state, hollow for a lunar reminder.
QIcon DrawnStatusIcon(RowIcon icon) {
  // Colours are picked by the icon code modulo 4; codes 4 … 7 reuse them with a white fill, and
  // SetAside gets its own red.
  static const QColor kColours[] = {QColor(0xFF, 0xB0, 0x00), QColor(0x90, 0x90, 0x90),
                                    QColor(0x00, 0xA0, 0x40), QColor(0x40, 0x60, 0xFF)};
  const int code = static_cast<int>(icon);
  QPixmap picture(13, 13);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath star;
  // Ten points alternate between radius 6.2 and 2.6, 36 degrees apart, starting straight up at -90
  // degrees around the centre 6.5, 6.8.
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? 6.2 : 2.6;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const QPointF point(6.5 + radius * std::cos(angle), 6.8 + radius * std::sin(angle));
    if (i == 0) {
      star.moveTo(point);
    } else {
      star.lineTo(point);
    }
  }
  star.closeSubpath();
  const QColor colour = code == static_cast<int>(RowIcon::SetAside)
                            ? QColor(0xC0, 0x40, 0x40)
                            : kColours[std::clamp(code % 4, 0, 3)];
  p.setPen(colour.darker(130));
  p.setBrush(code >= 4 && code < 8 ? QBrush(Qt::white) : QBrush(colour));
  p.drawPath(star);
  return QIcon(picture);
}

QString ISODate(DateTime day) { return FormatDateTime(day, DateTimeFormat::Date); }

// A Saturday or Sunday the holiday arrangement makes a working day: easy to forget.
bool IsMakeUpWorkingDay(const WorkCalendar &workdays, DateTime day) {
  const WorkdayFacts facts = workdays.Facts(day.DayNumber());
  const int weekday = day.Weekday();
  // The check treats weekday 1 and 7 as Sunday and Saturday, so a listed working day on either
  // counts.
  return facts.listed && facts.working && (weekday == 1 || weekday == 7);
}

}  // namespace

CaptionLabel::CaptionLabel(const QString &objectName, const QString &text, QWidget *parent)
    : QLabel(text, parent) {
  setObjectName(objectName);
  setCursor(Qt::PointingHandCursor);
}

void CaptionLabel::mousePressEvent(QMouseEvent *event) {
  // Pressed is emitted only for the left button and before the base handler runs.
  if (event->button() == Qt::LeftButton) emit Pressed();
  QLabel::mousePressEvent(event);
}

TodayWindow::TodayWindow(TodayWindowServices services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      services_(std::move(services)),
      fader_(new WindowFader(this, QStringLiteral("时钟1"), QStringLiteral("时钟2"))),
      place_(new RestingPlace(this, [this](QPoint at) {
        // Called by RestingPlace with a position, which is stored under the today window's X and Y
        // keys.
        WriteNumbersBestEffort(services_.settings,
                               {{settingkeys::kTodayX, at.x()}, {settingkeys::kTodayY, at.y()}});
      })) {
  setObjectName(QStringLiteral("TodayWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("今日提醒"));
  setFixedSize(kWidth, kHeight);
  chrome_ = new WindowChrome(this, QStringLiteral("今日提醒"));

  dateLabel_ = new QLabel(this);
  dateLabel_->setObjectName(QStringLiteral("日期显示标签"));
  dateLabel_->setGeometry(8, 28, 120, 22);
  struct Caption {
    const char *name;
    const char *text;
    int x;
  };
  // A caption's x also chooses its action: 232 is yesterday (-1), 274 today (0), 316 tomorrow
  // (+1), and 356 opens the calendar.
  static const Caption kCaptions[] = {{"昨天标签", "昨天", 232},
                                      {"今天标签", "今天", 274},
                                      {"明天标签", "明天", 316},
                                      {"月历标签", "月历", 356}};
  for (const Caption &c : kCaptions) {
    auto *label = new CaptionLabel(QString::fromUtf8(c.name), QString::fromUtf8(c.text), this);
    label->setGeometry(c.x, 28, 27, 22);
    const int offset = c.x == 232 ? -1 : c.x == 274 ? 0 : 1;
    if (c.x == 356) {
      connect(label, &CaptionLabel::Pressed, this, [this] {
        if (services_.openCalendar) services_.openCalendar();
      });
    } else {
      connect(label, &CaptionLabel::Pressed, this,
              [this, offset] { ShowDay(services_.clock.Now().AddDays(offset), true); });
    }
  }

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("今日提醒列表框"));
  // The list ends above the bottom edge so that the frame stays whole.
  list_->setGeometry(3, 52, 386, kHeight - 52 - 3);
  list_->setColumnCount(3);
  list_->setHeaderLabels(
      {QStringLiteral("图标"), QStringLiteral("提醒时间"), QStringLiteral("提醒内容")});
  list_->setColumnWidth(0, 19);
  list_->setColumnWidth(1, 68);
  list_->setColumnWidth(2, 300);
  list_->setRootIsDecorated(false);
  list_->setIndentation(0);
  list_->setIconSize(QSize(13, 13));
  list_->setSortingEnabled(false);
  list_->header()->setSectionsClickable(false);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenRow(); });
  // A double-click below the rows reaches no item signal, yet asks to see a reminder too.
  list_->viewport()->installEventFilter(this);

  auto *closeButton =
      new GraphicButton(QStringLiteral("关闭按钮"), QString(), this, ChromeIcon::Close);
  chrome_->PlaceTitleButton(closeButton, 1);
  connect(closeButton, &QAbstractButton::clicked, this, &TodayWindow::BeginClose);

  // Closing waits for the fade-out; the optional trimWorkingSet runs first, then close() deletes
  // the window through WA_DeleteOnClose.
  connect(fader_, &WindowFader::FadedOut, this, [this] {
    if (services_.trimWorkingSet) services_.trimWorkingSet();
    close();
  });
  // Opacity starts at 0 and the first day is filled in before the fade begins, so the content is
  // in place as the window appears.
  fader_->SetOpacity(0);
  ShowDay(services_.clock.Now(), true);
  fader_->FadeIn();
  if (ReadFlag(services_.settings, settingkeys::kTodayOnTop)) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  // Placed after setFixedSize, since DefaultPlace and the clamps use width() and height().
  PlaceWindow();
}

TodayWindow::~TodayWindow() { place_->Flush(); }

QString TodayWindow::Title() const { return chrome_->Title(); }
int TodayWindow::Opacity() const { return fader_->Opacity(); }
bool TodayWindow::Closing() const { return fader_->FadingOut(); }
void TodayWindow::BeginClose() { fader_->FadeOut(); }

void TodayWindow::FadeInTick() { fader_->FadeInStep(); }
void TodayWindow::FadeOutTick() { fader_->FadeOutStep(); }

void TodayWindow::Reopen() {
  ShowDay(services_.clock.Now(), true);
  fader_->FadeIn();
}

// Bottom-right of the free area with a 5-pixel margin, moved clear of the tray icon when its area
// is known; with no screen the place is 0, 0.
QPoint TodayWindow::DefaultPlace() const {
  QScreen *screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect free = screen->availableGeometry();
  return ClearOfTrayIcon(
      {free.x() + free.width() - width() - 5, free.y() + free.height() - height() - 5});
}

QPoint TodayWindow::ClearOfTrayIcon(QPoint place) const {
  QScreen *screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || !services_.trayIconArea) return place;
  // Over the icon the window would take the clicks meant for it.
  return PlaceClearOf(QRect(place, size()), services_.trayIconArea(), screen->geometry());
}

void TodayWindow::PlaceWindow() {
  const QPoint place = DefaultPlace();
  // Moves made while placing are not reported: remembering_ stays false until the place is final,
  // and for good when remembering is off.
  remembering_ = false;
  if (!ReadFlag(services_.settings, settingkeys::kTodayRememberPosition)) {
    move(place);
    return;
  }
  // An empty X means nothing is stored yet, so the default place is used and written for the next
  // start.
  if (ReadText(services_.settings, settingkeys::kTodayX).isEmpty()) {
    move(place);
    WriteNumbersBestEffort(services_.settings,
                           {{settingkeys::kTodayX, place.x()}, {settingkeys::kTodayY, place.y()}});
  } else {
    // Pulled back so that the whole window stays on the screen.
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int x = std::clamp(ReadNumber(services_.settings, settingkeys::kTodayX), 0,
                             std::max(0, area.width() - width()));
    const int y = std::clamp(ReadNumber(services_.settings, settingkeys::kTodayY), 0,
                             std::max(0, area.height() - height()));
    // A remembered place is moved off the tray icon too, after clamping.
    move(ClearOfTrayIcon({x, y}));
  }
  remembering_ = true;
}

void TodayWindow::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  // Moves while minimised are not passed on, so a minimised position is not remembered.
  if (!remembering_ || isMinimized()) return;
  place_->Moved(pos());
}

bool TodayWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto *click = static_cast<QMouseEvent *>(event);
    if (click->button() == Qt::LeftButton &&
        list_->itemAt(click->position().toPoint()) == nullptr) {
      // The current item is cleared so OpenRow finds none and shows its 请选择 notice instead of
      // opening an earlier selected row.
      list_->setCurrentItem(nullptr);
      OpenRow();
      // Returning true consumes the double-click so the tree does not process it further.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TodayWindow::ShowDay(DateTime day, bool remember) {
  if (remember) {
    shownDay_ = day;
  } else {
    // With remember false the argument is ignored and the last shown day is rebuilt.
    day = shownDay_;
  }
  const DateTime now = services_.clock.Now();
  const qint64 d = day.DayNumber();
  QString title = QStringLiteral("提醒");
  // Day numbers are compared with now: tomorrow, today (or 今天调休上班 when today is a make-up working
  // day), and yesterday; any other day keeps 提醒.
  if (d == now.AddDays(1).DayNumber()) {
    title = QStringLiteral("明天的提醒");
  } else if (d == now.DayNumber()) {
    title = IsMakeUpWorkingDay(services_.workdays, now) ? QStringLiteral("今天调休上班")
                                                        : QStringLiteral("今天的提醒");
  } else if (d == now.AddDays(-1).DayNumber()) {
    title = QStringLiteral("昨天的提醒");
  }
  chrome_->SetTitle(title);
  dateLabel_->setText(QStringLiteral("日期：") + ISODate(day));

  list_->clear();
  std::vector<QTreeWidgetItem *> rows;
  for (const ReminderRecord &r : services_.store.RemindersOnDate(day)) {
    auto *item = new QTreeWidgetItem;
    // The reminder id rides in column 0's user data for OpenRow.
    item->setData(0, Qt::UserRole, r.id);
    item->setText(1, FormatDateTime(r.ksdate, DateTimeFormat::Time));
    item->setText(2, QStringLiteral("(") + ModeText(r.txfs) + QStringLiteral(")") +
                         (r.txjm == 1 ? QStringLiteral("********") : r.txnr));
    const int index = services_.store.IndexOf(r.id);
    // A reminder the store cannot index falls back to the Active icon.
    const RowIcon icon = index >= 0 ? services_.store.StatusIcon(index) : RowIcon::Active;
    // The service's icon is used when it is set, otherwise the drawn star.
    item->setIcon(0, services_.statusIcon ? services_.statusIcon(icon) : DrawnStatusIcon(icon));
    rows.push_back(item);
  }
  // Rows are ordered by their formatted time text here, with the tree's own sorting off;
  // stable_sort keeps store order for equal times.
  std::stable_sort(rows.begin(), rows.end(),
                   [](QTreeWidgetItem *a, QTreeWidgetItem *b) { return a->text(1) < b->text(1); });
  for (QTreeWidgetItem *item : rows) list_->addTopLevelItem(item);
}

void TodayWindow::OpenRow() {
  QTreeWidgetItem *item = list_->currentItem();
  if (item == nullptr) {
    services_.dialogs.ShowNotice(QStringLiteral("请选择要查看的提醒！"));
    return;
  }
  // Without an openReader callback the double-click opens nothing.
  if (services_.openReader) services_.openReader(item->data(0, Qt::UserRole).toInt());
}

TodayWindowHost::TodayWindowHost(TodayWindowServices services, QObject *parent)
    : QObject(parent), services_(std::move(services)) {}

TodayWindowHost::~TodayWindowHost() { delete window_.data(); }

void TodayWindowHost::Open() {
  if (window_ != nullptr) {
    // A window still fading out is brought back to today and faded in again instead of being
    // replaced by a new one.
    if (window_->Closing()) window_->Reopen();
    window_->show();
    window_->raise();
    return;
  }
  window_ = new TodayWindow(services_);
  window_->show();
}

void TodayWindowHost::Toggle() {
  if (IsOpen()) {
    window_->BeginClose();
  } else {
    Open();
  }
}

void TodayWindowHost::ToggleOnDay(DateTime day) {
  if (IsOpen()) {
    // An open window is closed, whatever day it shows, rather than switched to day.
    window_->BeginClose();
    return;
  }
  Open();
  // Open shows the current day first; this call then replaces it with day.
  window_->ShowDay(day, true);
}

void TodayWindowHost::ShowDayIfOpen(DateTime day) {
  if (IsOpen()) window_->ShowDay(day, true);
}

void TodayWindowHost::Refresh() {
  // Rebuilds the last shown day; the default DateTime is ignored because remember is false.
  if (window_ != nullptr) window_->ShowDay(DateTime(), false);
}

void TodayWindowHost::SetOnTop(bool onTop) {
  if (window_ == nullptr) return;
  const bool visible = window_->isVisible();
  window_->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // A visible window is shown again, since changing the flag hides it.
  if (visible) window_->show();
}

void TodayWindowHost::Close() {
  // Closes through the fade-out, like the close button.
  if (IsOpen()) window_->BeginClose();
}

}  // namespace quellora
