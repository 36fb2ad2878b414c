#pragma once

#include <QObject>

namespace quellora {

// A key combination taken for the whole desktop, whichever window has the focus.
class HotKey : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~HotKey() override = default;

  // Takes the combination. Answers the registration's id — one more than the number of
  // successful registrations before it, so ids run 1, 2, 3 … and are never reused — or 0 when
  // the combination cannot be had (another program holds it, the key is unknown, or the session
  // offers no global keys). A failure shows no message.
  virtual int Register(Qt::KeyboardModifiers modifiers, Qt::Key key) = 0;
  // Gives the combination of a registration back. An unknown or released id is ignored.
  virtual void Unregister(int id) = 0;

 signals:
  // The combination of registration `id` was pressed (once per press, not per key repeat).
  void Activated(int id);
};

}  // namespace quellora
