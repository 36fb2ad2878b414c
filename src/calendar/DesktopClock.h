#pragma once

#include "calendar/DigitClockPainter.h"
#include "widgets/WindowDrag.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QMenu;
class QTimer;

namespace quellora {

class Clock;
class SettingsStore;

// What the clock reaches outside itself; the two services must outlive it, the callbacks may be
// left unset.
struct DesktopClockServices {
  const Clock &clock;
  SettingsStore &settings;
  // The panel and digit strip of the skin in use; the built-in pair when empty or unset.
  std::function<std::pair<QImage, QImage>()> pictures{};
  // Where the clock goes without a remembered place.
  std::optional<QPoint> defaultPlace{};
  // Where the notification icon is on the screen (empty when unknown): the first place keeps off
  // it.
  std::function<QRect()> trayIconArea{};
};

// The panel under the clock's digits.
class ClockPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ClockPanel(QWidget *parent);
  QImage &Picture() { return picture_; }

 signals:
  void LeftPressed();
  void RightPressed(QPoint global);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  QImage picture_;
  WindowDrag drag_;
};

// The desktop clock: hh:mm:ss in seven-segment digits on a small borderless panel.
class DesktopClock : public QWidget {
  Q_OBJECT
 public:
  // Opacity of each 透明度 item 10 … 100.
  static int OpacityOfLevel(int percent);
  static constexpr int kClickThroughOpacity = 254;

  explicit DesktopClock(DesktopClockServices services, QWidget *parent = nullptr);
  ~DesktopClock() override;

  // One tick of 时钟1.
  void Tick();
  // The pictures of the skin in use again.
  void ApplySkin();
  void ChooseOpacityLevel(int percent);
  void MakeClickThrough();
  void ToggleOnTop();
  int Opacity() const { return opacity_; }
  bool ClickThrough() const { return clickThrough_; }
  bool OnTop() const { return onTopState_; }
  QMenu *Menu() const { return menu_; }
  DigitClockPainter &Painter() { return painter_; }

 signals:
  // 退出: the tray's 时钟 command closes the clock.
  void ExitRequested();

 protected:
  void moveEvent(QMoveEvent *event) override;
  bool event(QEvent *event) override;

 private:
  void PlaceWindow();

  DesktopClockServices services_;
  DigitClockPainter painter_;
  ClockPanel *panel_;
  RestingPlace *place_;
  QImage digits_;
  QTimer *timer_;
  QMenu *menu_;
  QAction *onTop_;
  int opacity_ = 0;
  bool clickThrough_ = false;
  bool onTopState_ = false;
  bool placed_ = false;
};

// Keeps the one desktop clock: the tray's 时钟, the title button 时钟按钮 and the clock's own 退出
// all toggle it and remember the choice for the next start.
class DesktopClockHost : public QObject {
  Q_OBJECT
 public:
  explicit DesktopClockHost(DesktopClockServices services, QObject *parent = nullptr);
  ~DesktopClockHost() override;

  bool IsOpen() const { return clock_ != nullptr; }
  DesktopClock *Window() const { return clock_; }

 public slots:
  // Closes the open clock or opens it, and writes the choice.
  void Toggle();
  // Opens the clock at start when it was shown at the last exit.
  void OpenIfRemembered();

 signals:
  void ShownChanged(bool shown);

 private:
  void Open();

  DesktopClockServices services_;
  QPointer<DesktopClock> clock_;
};

}  // namespace quellora
