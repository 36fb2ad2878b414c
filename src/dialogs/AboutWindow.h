#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace quellora {

// The about window, also the start-up splash. As splash it counts the ticks of its one-second
// timer 时钟1 and, after the fifth, calls the splash-end action (which opens the main window)
// and closes; a click on it does nothing then. Opened from the menu, a click closes it.
class AboutWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 200;

  AboutWindow(const QString &version, bool splashMode, std::function<void()> onSplashEnd,
              QWidget *parent = nullptr);

  bool SplashMode() const { return splashMode_; }
  // Opening the window from the menu while the splash is up turns the splash into the about box.
  void ClearSplashMode() { splashMode_ = false; }
  int SplashTicks() const { return ticks_; }
  void SplashTick();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

 private:
  bool splashMode_;
  std::function<void()> onSplashEnd_;
  int ticks_ = 0;
  QLabel *versionLabel_;
  QTimer *timer_;
};

}  // namespace quellora
