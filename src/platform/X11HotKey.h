#pragma once

#include "platform/HotKey.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace quellora {

// Global keys of an X11 session: a passive key grab on the root window, taken with and without
// NumLock and CapsLock so the key works whatever lock is on, and presses picked out of the
// application's X events by a native event filter.
class X11HotKey final : public HotKey, private QAbstractNativeEventFilter {
 public:
  // Uses the application's X connection. Under another platform (Wayland, offscreen) there is
  // none and every registration answers 0.
  explicit X11HotKey(QObject *parent = nullptr);
  // Uses `connection`, which must outlive this object; null means no X session.
  explicit X11HotKey(xcb_connection_t *connection, QObject *parent = nullptr);
  ~X11HotKey() override;

  int Register(Qt::KeyboardModifiers modifiers, Qt::Key key) override;
  void Unregister(int id) override;

 private:
  struct Grab {
    std::uint32_t root;
    std::uint8_t keycode;
    std::uint16_t modifiers;
  };
  struct Registration {
    int id;
    std::uint16_t modifiers;  // without the lock modifiers
    std::uint16_t lockMask;   // CapsLock and NumLock as mapped when it was registered
    std::vector<std::uint8_t> keycodes;
    std::vector<Grab> grabs;
  };

  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
  void Release(const Registration &registration);

  xcb_connection_t *connection_;
  bool fromApplication_;
  std::vector<std::uint32_t> roots_;
  std::vector<Registration> registrations_;
  int registeredCount_ = 0;
  // The key of the last matched press, and the time of its release once released.
  std::uint8_t heldKeycode_ = 0;
  std::optional<std::uint32_t> releasedAt_;
};

}  // namespace quellora
