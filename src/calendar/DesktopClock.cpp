/*
 * Builds the borderless desktop clock window and the host that opens and closes it. ClockPanel
 * holds the picture the digits are painted into and forwards presses: a right press pops up the
 * menu, a left press starts dragging the window. DesktopClock loads the skin pictures into
 * DigitClockPainter, then a one-second timer calls Tick, which redraws only the changed glyphs and
 * repaints only that part of the panel. The window's place, on-top choice and open flag live in
 * the settings store, and moves after the first placement go to RestingPlace. DesktopClockHost
 * keeps at most one clock through a QPointer and remembers whether it was shown.
 */
#include "calendar/DesktopClock.h"

#include "common/Clock.h"
#include "settings/SettingKeys.h"
#include "widgets/ScreenPlace.h"
#include "widgets/WindowChrome.h"
#include "widgets/WindowFader.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace quellora {
namespace {

// Name of the dynamic property checked in event(); a change to it on this window reapplies the
// skin.
const char *const kSkinGeneration = "quelloraSkinGeneration";

}  // namespace

ClockPanel::ClockPanel(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("时钟画板"));
}

void ClockPanel::paintEvent(QPaintEvent *event) {
  QPainter p(this);
  // Copies only the exposed rectangle of the picture, so a Tick that marks a few glyphs repaints
  // just those pixels.
  p.drawImage(event->rect(), picture_, event->rect());
}

void ClockPanel::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::RightButton) {
    // A right press opens the menu at the global position and never starts a drag.
    emit RightPressed(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  emit LeftPressed();
  // LeftPressed is emitted before the drag begins, and the drag moves the top-level window rather
  // than the panel.
  drag_.Press(window(), event);
}

void ClockPanel::mouseMoveEvent(QMouseEvent *event) { drag_.Move(window(), event); }

void ClockPanel::mouseReleaseEvent(QMouseEvent *) { drag_.Release(); }

int DesktopClock::OpacityOfLevel(int percent) {
  static const int kTable[] = {26, 52, 80, 106, 132, 158, 184, 210, 236, 255};
  // Levels below 10 percent use the first entry and levels above 100 the last; for example 55
  // gives 5 and index 4, while 100 gives 10 and index 9.
  const int index = std::clamp(percent / 10, 1, 10) - 1;
  return kTable[index];
}

DesktopClock::DesktopClock(DesktopClockServices services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool),
      services_(std::move(services)),
      panel_(new ClockPanel(this)),
      place_(new RestingPlace(this,
                              [this](QPoint at) {
                                // Called by RestingPlace with a position, which is stored under
                                // the clock's X and Y keys.
                                WriteNumbersBestEffort(services_.settings,
                                                       {{settingkeys::kClockX, at.x()},
                                                        {settingkeys::kClockY, at.y()}});
                              })),
      timer_(new QTimer(this)),
      menu_(new QMenu(this)) {
  setObjectName(QStringLiteral("DesktopClock"));
  setWindowTitle(QStringLiteral("时钟"));
  setAttribute(Qt::WA_DeleteOnClose);

  menu_->setObjectName(QStringLiteral("菜单"));
  QMenu *skins = menu_->addMenu(QStringLiteral("换肤"));
  skins->addAction(QStringLiteral("时钟界面1"));
  skins->addAction(QStringLiteral("时钟界面2"));
  QMenu *levels = menu_->addMenu(QStringLiteral("透明度"));
  for (int percent = 10; percent <= 100; percent += 10) {
    // Each item captures its own percent, so every item from 10 to 100 calls ChooseOpacityLevel
    // with the value on its label.
    connect(levels->addAction(QString::number(percent)), &QAction::triggered, this,
            [this, percent] { ChooseOpacityLevel(percent); });
  }
  menu_->addSeparator();
  connect(menu_->addAction(QStringLiteral("鼠标穿透")), &QAction::triggered, this,
          &DesktopClock::MakeClickThrough);
  onTop_ = menu_->addAction(QStringLiteral("总在最前"));
  onTop_->setCheckable(true);
  connect(onTop_, &QAction::triggered, this, &DesktopClock::ToggleOnTop);
  menu_->addSeparator();
  connect(menu_->addAction(QStringLiteral("退出")), &QAction::triggered, this,
          &DesktopClock::ExitRequested);

  connect(panel_, &ClockPanel::RightPressed, this, [this](QPoint at) { menu_->popup(at); });

  // The skin comes before placement because PlaceWindow clamps with width() and height(), which
  // ApplySkin sets from the panel picture through setFixedSize.
  ApplySkin();
  // Restores the remembered on-top choice by setting onTopState_, the check mark and the window
  // flag together, so ToggleOnTop flips from a consistent state.
  if (ReadFlag(services_.settings, settingkeys::kClockOnTop)) {
    onTopState_ = true;
    onTop_->setChecked(true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  PlaceWindow();
  // Marks the clock as open; the destructor clears the flag again.
  WriteFlagBestEffort(services_.settings, settingkeys::kClockOpen, true);
  timer_->setObjectName(QStringLiteral("时钟1"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &DesktopClock::Tick);
  timer_->start();
  // Draws the time at once instead of waiting a second for the first timeout.
  Tick();
}

DesktopClock::~DesktopClock() {
  place_->Flush();
  // Clears the open flag set by the constructor, however the window comes to be destroyed.
  WriteFlagBestEffort(services_.settings, settingkeys::kClockOpen, false);
}

void DesktopClock::ApplySkin() {
  std::pair<QImage, QImage> pictures;
  // Without a pictures callback, or when it returns a null panel or a null digit strip, the
  // painter falls back to its built-in pair; a skin is used only when both pictures are present.
  if (services_.pictures) pictures = services_.pictures();
  if (pictures.first.isNull() || pictures.second.isNull()) {
    painter_.SetClockPictures(&digits_, &panel_->Picture());
  } else {
    painter_.SetClockPictures(&digits_, &panel_->Picture(), pictures.first, pictures.second);
  }
  // The panel and the window both take the size of the panel picture, so a skin of another size
  // resizes the clock.
  panel_->setGeometry(0, 0, panel_->Picture().width(), panel_->Picture().height());
  setFixedSize(panel_->size());
  // SetClockPictures resets the painter's last-drawn time, so this Tick copies every glyph onto
  // the new panel.
  Tick();
  panel_->update();
}

void DesktopClock::Tick() {
  const DateTime now = services_.clock.Now();
  QRect changed;
  // changed receives the union of the copied glyph rectangles and stays empty when nothing was
  // copied.
  painter_.DrawClockTime(digits_, &panel_->Picture(), now.Hour(), now.Minute(), now.Second(),
                         &changed);
  if (!changed.isEmpty()) panel_->update(changed);
}

void DesktopClock::PlaceWindow() {
  QScreen *screen = QGuiApplication::primaryScreen();
  // Without a primary screen, clamping uses a 1024 x 768 area at the origin.
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  QPoint place;
  // An empty stored X means no remembered place; only X is checked, and Y is read alongside it.
  if (ReadText(services_.settings, settingkeys::kClockX).isEmpty()) {
    if (services_.defaultPlace) {
      place = *services_.defaultPlace;
    } else {
      const QRect free = screen ? screen->availableGeometry() : area;
      // Top-right of the free area, 10 pixels in from its right and top edges.
      place = QPoint(free.right() - width() - 10, free.top() + 10);
      // A panel along the top that reserves no room has the notification icon in this corner.
      if (services_.trayIconArea)
        place = PlaceClearOf(QRect(place, size()), services_.trayIconArea(), area);
    }
  } else {
    place = QPoint(ReadNumber(services_.settings, settingkeys::kClockX),
                   ReadNumber(services_.settings, settingkeys::kClockY));
  }
  // Keeps the whole window on the screen: on a 1920-wide screen a 120-wide clock has x held to 0 …
  // 1800, and a window wider than the screen goes to 0.
  place.setX(std::clamp(place.x(), 0, std::max(0, area.width() - width())));
  place.setY(std::clamp(place.y(), 0, std::max(0, area.height() - height())));
  move(place);
  // Until this is set, moveEvent ignores moves, so positions taken before the first placement are
  // not passed to RestingPlace.
  placed_ = true;
  // Writes the final place back, so a default place or a pulled-in remembered place is what the
  // next start reads.
  WriteNumbersBestEffort(services_.settings,
                         {{settingkeys::kClockX, x()}, {settingkeys::kClockY, y()}});
}

void DesktopClock::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  if (placed_) place_->Moved(pos());
}

bool DesktopClock::event(QEvent *event) {
  // The skin service marks each window it skins; a new mark means a new skin.
  if (event->type() == QEvent::DynamicPropertyChange &&
      static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == kSkinGeneration) {
    ApplySkin();
  }
  return QWidget::event(event);
}

void DesktopClock::ChooseOpacityLevel(int percent) {
  opacity_ = OpacityOfLevel(percent);
  ShowWindowOpacity(this, opacity_);
}

void DesktopClock::MakeClickThrough() {
  // Click-through caps the opacity at 254: an unset level (0) or a full 255 becomes 254, while any
  // lower level stays as it is.
  if (opacity_ == 0 || opacity_ > kClickThroughOpacity) opacity_ = kClickThroughOpacity;
  ShowWindowOpacity(this, opacity_);
  clickThrough_ = true;
  const bool visible = isVisible();
  // Changing a window flag hides a visible widget in Qt, so it is shown again, and the opacity is
  // applied once more to the shown window.
  setWindowFlag(Qt::WindowTransparentForInput, true);
  if (visible) show();
  ShowWindowOpacity(this, opacity_);
  panel_->update();
}

void DesktopClock::ToggleOnTop() {
  onTopState_ = !onTopState_;
  onTop_->setChecked(onTopState_);
  const bool visible = isVisible();
  // Shown again for the same reason as in MakeClickThrough, since setting the flag hides the
  // window.
  setWindowFlag(Qt::WindowStaysOnTopHint, onTopState_);
  if (visible) show();
  WriteFlagBestEffort(services_.settings, settingkeys::kClockOnTop, onTopState_);
}

DesktopClockHost::DesktopClockHost(DesktopClockServices services, QObject *parent)
    : QObject(parent), services_(std::move(services)) {}

DesktopClockHost::~DesktopClockHost() {
  // Leaving the program is not closing the clock: it comes back at the next start.
  delete clock_.data();
}

void DesktopClockHost::Open() {
  // The clock has no parent, so it is its own top-level window; with WA_DeleteOnClose it deletes
  // itself on close and the QPointer then reads null.
  clock_ = new DesktopClock(services_);
  // The clock's own 退出 goes through Toggle, so it is remembered as closed just like the tray
  // command.
  connect(clock_, &DesktopClock::ExitRequested, this, &DesktopClockHost::Toggle);
  clock_->show();
}

void DesktopClockHost::Toggle() {
  if (clock_ != nullptr) {
    WriteFlagBestEffort(services_.settings, settingkeys::kDesktopClockShown, false);
    // close() deletes the window through WA_DeleteOnClose; clock_ is cleared at once rather than
    // waiting for the QPointer to notice.
    clock_->close();
    clock_ = nullptr;
    emit ShownChanged(false);
  } else {
    WriteFlagBestEffort(services_.settings, settingkeys::kDesktopClockShown, true);
    Open();
    emit ShownChanged(true);
  }
}

void DesktopClockHost::OpenIfRemembered() {
  // Does nothing while a clock is already open, so a repeated call opens no second one.
  if (clock_ == nullptr && ReadFlag(services_.settings, settingkeys::kDesktopClockShown)) {
    Open();
    emit ShownChanged(true);
  }
}

}  // namespace quellora
