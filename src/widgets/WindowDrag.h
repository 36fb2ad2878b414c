#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QMouseEvent;
class QTimer;
class QWidget;

namespace quellora {

// Starts moving `window` with the pointer, as a press on a system title bar would. Returns false
// when the window system cannot do it (no window manager); the caller then moves the window by
// hand while the button is held.
bool DragByTitle(QWidget *window);

// Drags a frameless window by one of its parts: the part hands on its left press, its moves and
// its release. The window system moves the window when it can; otherwise the window follows the
// pointer while the left button is held.
class WindowDrag {
 public:
  // A press of the left button on the part of `window` that drags it.
  void Press(QWidget *window, const QMouseEvent *event);
  // Moves the window when the drag is by hand; true when the event was the drag's.
  bool Move(QWidget *window, const QMouseEvent *event);
  // Ends the drag; true when it was by hand, so that the release clicks nothing.
  bool Release();

 private:
  bool byHand_ = false;
  QPoint grabOffset_;
};

// Remembers a window's place once the window rests: a drag moves it many times a second, and
// each write of the settings replaces the file (a lock, a temporary file, a flush to disk and a
// rename). The window reports each move; the last place is written when no move has followed for
// kDelayMs, or at once by Flush, which the window calls before it goes.
class RestingPlace : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDelayMs = 300;

  RestingPlace(QWidget *window, std::function<void(QPoint)> write);

  void Moved(QPoint place);
  // Writes a place still waiting; nothing when none is.
  void Flush();
  bool Pending() const;

 private:
  std::function<void(QPoint)> write_;
  QTimer *timer_;
  QPoint place_;
};

}  // namespace quellora
