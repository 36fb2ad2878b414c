#pragma once

#include <QObject>
#include <QString>

class QTimer;
class QWidget;

namespace quellora {

// Sets the opacity (0 transparent to 255 opaque) of a top-level window and hands it to the window
// system at once. Under X the change is only a request queued on the connection; a window whose
// opacity changes from a timer, with no other event about, would otherwise keep its old look until
// something else flushes the connection.
void ShowWindowOpacity(QWidget *window, int opacity);

// Fades a top-level window in and out: every tick of the fade-in timer adds kStep to the opacity
// up to 255, every tick of the fade-out timer takes kStep off down to 0, when FadedOut is emitted
// (the window decides whether to close). Each step is visible on screen as soon as it is made.
class WindowFader : public QObject {
  Q_OBJECT
 public:
  static constexpr int kStep = 10;
  static constexpr int kIntervalMs = 50;
  static constexpr int kOpaque = 255;

  // The two timers get the given objectNames, so tests find them as the window's timers.
  WindowFader(QWidget *window, const QString &fadeInName, const QString &fadeOutName);

  int Opacity() const { return opacity_; }
  // Sets and shows the opacity without fading.
  void SetOpacity(int opacity);
  // Fades in from the opacity reached.
  void FadeIn();
  // Fades out from the opacity reached; a fade-in still running stops, as it would work against
  // the fade-out.
  void FadeOut();
  bool FadingOut() const;
  // One tick of each timer.
  void FadeInStep();
  void FadeOutStep();

 signals:
  void FadedOut();

 private:
  QWidget *window_;
  QTimer *fadeIn_;
  QTimer *fadeOut_;
  int opacity_ = 0;
};

}  // namespace quellora
