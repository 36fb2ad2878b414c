#include "platform/X11HotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace quellora {
namespace {

struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
template <typename T>
using CPtr = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *ApplicationConnection() {
  auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
  if (app == nullptr) return nullptr;
  auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_keysym_t KeySymOf(Qt::Key key) {
  const int k = static_cast<int>(key);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F35) return XK_F1 + (k - Qt::Key_F1);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return XK_a + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return XK_0 + (k - Qt::Key_0);
  return XCB_NO_SYMBOL;
}

std::optional<std::uint16_t> ModifierMaskOf(Qt::KeyboardModifiers modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
  if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
  const Qt::KeyboardModifiers known =
      Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
  if (modifiers & ~known) return std::nullopt;
  return mask;
}

std::vector<std::uint8_t> KeycodesOf(xcb_key_symbols_t *symbols, xcb_keysym_t sym) {
  std::vector<std::uint8_t> codes;
  CPtr<xcb_keycode_t> found(xcb_key_symbols_get_keycode(symbols, sym));
  for (const xcb_keycode_t *k = found.get(); k != nullptr && *k != XCB_NO_SYMBOL; ++k) {
    if (std::find(codes.begin(), codes.end(), *k) == codes.end()) codes.push_back(*k);
  }
  return codes;
}

// NumLock is whichever of the eight modifiers the keyboard map gives the Num_Lock key; 0 when
// the map has none.
std::uint16_t NumLockMask(xcb_connection_t *connection, xcb_key_symbols_t *symbols) {
  const std::vector<std::uint8_t> numLock = KeycodesOf(symbols, XK_Num_Lock);
  if (numLock.empty()) return 0;
  CPtr<xcb_get_modifier_mapping_reply_t> reply(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
  if (!reply) return 0;
  const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply.get());
  const int perModifier = reply->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keycode_t code = map[modifier * perModifier + i];
      if (code != 0 && std::find(numLock.begin(), numLock.end(), code) != numLock.end()) {
        return static_cast<std::uint16_t>(1u << modifier);
      }
    }
  }
  return 0;
}

}  // namespace

X11HotKey::X11HotKey(QObject *parent) : X11HotKey(ApplicationConnection(), parent) {
  fromApplication_ = true;
}

X11HotKey::X11HotKey(xcb_connection_t *connection, QObject *parent)
    : HotKey(parent), connection_(connection), fromApplication_(false) {
  if (connection_ == nullptr || xcb_connection_has_error(connection_) != 0) {
    connection_ = nullptr;
    return;
  }
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_)); it.rem > 0;
       xcb_screen_next(&it)) {
    roots_.push_back(it.data->root);
  }
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
}

X11HotKey::~X11HotKey() {
  if (connection_ == nullptr) return;
  // The application's connection goes away with the application; only while it stands can the
  // grabs be given back (the server drops them with the connection anyway).
  if (fromApplication_ && QCoreApplication::instance() == nullptr) return;
  for (const Registration &registration : registrations_) Release(registration);
  xcb_flush(connection_);
}

int X11HotKey::Register(Qt::KeyboardModifiers modifiers, Qt::Key key) {
  if (connection_ == nullptr || xcb_connection_has_error(connection_) != 0) return 0;
  const xcb_keysym_t sym = KeySymOf(key);
  const std::optional<std::uint16_t> mask = ModifierMaskOf(modifiers);
  if (sym == XCB_NO_SYMBOL || !mask) return 0;

  std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
      xcb_key_symbols_alloc(connection_), &xcb_key_symbols_free);
  if (!symbols) return 0;
  Registration registration{0, *mask, 0, KeycodesOf(symbols.get(), sym), {}};
  if (registration.keycodes.empty()) return 0;
  // As with the X server's grabs between programs, one combination has one owner.
  for (const Registration &other : registrations_) {
    if (other.modifiers == registration.modifiers && other.keycodes == registration.keycodes) {
      return 0;
    }
  }
  const std::uint16_t numLock = NumLockMask(connection_, symbols.get());
  registration.lockMask = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock);

  std::vector<std::uint16_t> variants;
  for (const std::uint16_t locks : {std::uint16_t{0}, std::uint16_t{XCB_MOD_MASK_LOCK}, numLock,
                                    static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)}) {
    const auto variant = static_cast<std::uint16_t>(*mask | locks);
    if (std::find(variants.begin(), variants.end(), variant) == variants.end()) {
      variants.push_back(variant);
    }
  }

  // Checked requests bring a BadAccess (the combination grabbed by another client) back here
  // instead of into the application's event stream. All grabs are sent before the first check,
  // so the whole registration costs one round trip.
  std::vector<xcb_void_cookie_t> cookies;
  std::vector<Grab> attempted;
  for (const std::uint32_t root : roots_) {
    for (const std::uint8_t code : registration.keycodes) {
      for (const std::uint16_t variant : variants) {
        // Events are reported to the root even when one of our own windows has the focus, so
        // the filter sees every press in the same form.
        cookies.push_back(xcb_grab_key_checked(connection_, 0, root, variant, code,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        attempted.push_back({root, code, variant});
      }
    }
  }
  bool failed = false;
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    CPtr<xcb_generic_error_t> error(xcb_request_check(connection_, cookies[i]));
    if (error) {
      failed = true;
    } else {
      registration.grabs.push_back(attempted[i]);
    }
  }
  if (failed) {
    // Half a combination would leave the key working with some lock states only and keep it
    // from whoever holds the rest.
    Release(registration);
    xcb_flush(connection_);
    return 0;
  }
  registration.id = ++registeredCount_;
  registrations_.push_back(std::move(registration));
  return registrations_.back().id;
}

void X11HotKey::Unregister(int id) {
  const auto it = std::find_if(registrations_.begin(), registrations_.end(),
                               [id](const Registration &r) { return r.id == id; });
  if (it == registrations_.end()) return;
  Release(*it);
  xcb_flush(connection_);
  registrations_.erase(it);
  heldKeycode_ = 0;
  releasedAt_.reset();
}

void X11HotKey::Release(const Registration &registration) {
  for (const Grab &grab : registration.grabs) {
    xcb_ungrab_key(connection_, grab.keycode, grab.root, grab.modifiers);
  }
}

bool X11HotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
  if (eventType != "xcb_generic_event_t" || registrations_.empty()) return false;
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  const std::uint8_t type = event->response_type & 0x7f;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  // Key press and key release events share one layout.
  const auto *key = static_cast<const xcb_key_press_event_t *>(message);
  const bool atRoot = std::find(roots_.begin(), roots_.end(), key->event) != roots_.end();
  if (type == XCB_KEY_RELEASE) {
    // Wherever the release is reported, the key is up again.
    if (key->detail == heldKeycode_) releasedAt_ = key->time;
    return atRoot && key->detail == heldKeycode_;
  }
  if (!atRoot) return false;
  for (const Registration &registration : registrations_) {
    const auto state = static_cast<std::uint16_t>(key->state & 0xff & ~registration.lockMask);
    const bool ours = state == registration.modifiers &&
                      std::find(registration.keycodes.begin(), registration.keycodes.end(),
                                key->detail) != registration.keycodes.end();
    if (!ours) continue;
    // A held key repeats as presses, each after a release of the same moment unless the
    // server was asked for repeats without releases.
    const bool repeat = key->detail == heldKeycode_ && (!releasedAt_ || *releasedAt_ == key->time);
    heldKeycode_ = key->detail;
    releasedAt_.reset();
    if (!repeat) {
      const int id = registration.id;
      emit Activated(id);  // may register or unregister: nothing of the list is used after it
    }
    return true;
  }
  return false;
}

}  // namespace quellora
