#include "platform/X11HotKey.h"

#include "RecordingHotKey.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <initializer_list>
#include <memory>

namespace quellora {
namespace {

bool OnX11() { return QGuiApplication::platformName() == u"xcb"; }

// The test's own X client: it types through XTest, as a user at the keyboard would.
class Keyboard {
 public:
  Keyboard() : display_(XOpenDisplay(nullptr)) {}
  ~Keyboard() {
    if (display_ != nullptr) {
      SetLocks(false, false);
      XCloseDisplay(display_);
    }
  }
  Keyboard(const Keyboard &) = delete;
  Keyboard &operator=(const Keyboard &) = delete;

  bool Usable() const { return display_ != nullptr; }

  // Presses the keys in order and releases them in reverse.
  void Chord(std::initializer_list<KeySym> keys) {
    for (const KeySym key : keys) Send(key, true);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) Send(*it, false);
    XSync(display_, False);
  }
  void Send(KeySym key, bool press) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), press ? True : False, 0);
  }
  void Sync() { XSync(display_, False); }

  void SetLocks(bool numLock, bool capsLock) {
    const unsigned num = XkbKeysymToModifiers(display_, XK_Num_Lock);
    const unsigned wanted = (numLock ? num : 0u) | (capsLock ? LockMask : 0u);
    XkbLockModifiers(display_, XkbUseCoreKbd, num | LockMask, wanted);
    XSync(display_, False);
  }
  unsigned NumLockMask() const { return XkbKeysymToModifiers(display_, XK_Num_Lock); }

 private:
  Display *display_;
};

// Another program on the same server.
class OtherClient {
 public:
  OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    keycode_ = 0;
    Display *display = XOpenDisplay(nullptr);
    keycode_ = XKeysymToKeycode(display, XK_F9);
    XCloseDisplay(display);
  }
  // The server drops a closed client's grabs only when it gets round to the closed connection;
  // giving them back here, and waiting for the server to have done so, spares the next request
  // on another connection that race.
  ~OtherClient() {
    xcb_ungrab_key(connection_, XCB_GRAB_ANY, root_, XCB_MOD_MASK_ANY);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    xcb_disconnect(connection_);
  }
  OtherClient(const OtherClient &) = delete;
  OtherClient &operator=(const OtherClient &) = delete;

  // Grabs F9 with exactly these modifiers; false when the server refuses.
  bool GrabF9(std::uint16_t modifiers) {
    std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
        xcb_request_check(connection_,
                          xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode_,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &free);
    return error == nullptr;
  }

 private:
  xcb_connection_t *connection_;
  xcb_window_t root_;
  xcb_keycode_t keycode_;
};

// A window of the program that notes the keys it gets.
class KeyCatcher : public QWidget {
 public:
  QList<int> keys;

 protected:
  void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

class X11HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnX11()) GTEST_SKIP() << "needs the xcb platform and an X server";
    ASSERT_TRUE(keyboard_.Usable());
  }
  // Waits until `spy` holds `count` signals.
  static bool Arrived(QSignalSpy &spy, int count) {
    return QTest::qWaitFor([&] { return spy.count() >= count; }, 5000);
  }

  Keyboard keyboard_;
};

TEST_F(X11HotKeyTest, PressWithAnyLockStateActivatesOnceAndOthersDoNot) {
  X11HotKey hotKey;
  const int id = hotKey.Register(Qt::ControlModifier, Qt::Key_F9);
  ASSERT_EQ(id, 1);
  QSignalSpy spy(&hotKey, &HotKey::Activated);

  const struct {
    const char *name;
    bool numLock;
    bool capsLock;
  } locks[] = {{"none", false, false},
               {"NumLock", true, false},
               {"CapsLock", false, true},
               {"both", true, true}};
  int expected = 0;
  for (const auto &lock : locks) {
    SCOPED_TRACE(lock.name);
    keyboard_.SetLocks(lock.numLock, lock.capsLock);
    // Neighbours first: were one of them taken, it would arrive before the real press.
    keyboard_.Chord({XK_F9});
    keyboard_.Chord({XK_Control_L, XK_F8});
    keyboard_.Chord({XK_Control_L, XK_Shift_L, XK_F9});
    keyboard_.Chord({XK_Control_L, XK_F9});
    ++expected;
    ASSERT_TRUE(Arrived(spy, expected));
    QTest::qWait(50);
    ASSERT_EQ(spy.count(), expected);
    EXPECT_EQ(spy.last().value(0).toInt(), id);
  }
  keyboard_.SetLocks(false, false);

  // A held key repeats as further presses; they make no further activation.
  keyboard_.Send(XK_Control_L, true);
  keyboard_.Send(XK_F9, true);
  keyboard_.Sync();
  ASSERT_TRUE(Arrived(spy, expected + 1));
  QTest::qWait(1500);  // past the server's auto-repeat delay
  keyboard_.Send(XK_F9, false);
  keyboard_.Sync();
  QTest::qWait(20);  // a real second press comes later than the release, unlike a repeat
  keyboard_.Send(XK_F9, true);
  keyboard_.Send(XK_F9, false);
  keyboard_.Send(XK_Control_L, false);
  keyboard_.Sync();
  ASSERT_TRUE(Arrived(spy, expected + 2));
  QTest::qWait(100);
  EXPECT_EQ(spy.count(), expected + 2);
}

// The program's own windows take keys too; a hot-key press must not end up in one of them.
TEST_F(X11HotKeyTest, PressArrivesWhileOneOfOurWindowsHasTheFocus) {
  X11HotKey hotKey;
  ASSERT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 1);
  QSignalSpy spy(&hotKey, &HotKey::Activated);
  KeyCatcher window;
  window.resize(200, 100);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  // Twice: the release of the first press must be seen too, or the second passes for a repeat.
  keyboard_.Chord({XK_Control_L, XK_F9});
  QTest::qWait(20);
  keyboard_.Chord({XK_Control_L, XK_F9});
  keyboard_.Chord({XK_Control_L, XK_F8});
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.keys.contains(Qt::Key_F8); }, 5000));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_FALSE(window.keys.contains(Qt::Key_F9));
}

TEST_F(X11HotKeyTest, IdsCountSuccessfulRegistrationsAndUnregisterFreesTheKey) {
  X11HotKey hotKey;
  QSignalSpy spy(&hotKey, &HotKey::Activated);
  const int sentinel = hotKey.Register(Qt::ControlModifier, Qt::Key_F10);
  ASSERT_EQ(sentinel, 1);
  for (const int expectedId : {2, 3, 4}) {
    ASSERT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), expectedId);
    hotKey.Unregister(expectedId);
  }
  // The key is free again: another program may take it, and our presses no longer arrive.
  EXPECT_TRUE(OtherClient().GrabF9(XCB_MOD_MASK_CONTROL));
  keyboard_.Chord({XK_Control_L, XK_F9});
  keyboard_.Chord({XK_Control_L, XK_F10});
  ASSERT_TRUE(Arrived(spy, 1));
  EXPECT_EQ(spy.first().value(0).toInt(), sentinel);

  // A failed registration takes no id.
  {
    OtherClient other;
    ASSERT_TRUE(other.GrabF9(XCB_MOD_MASK_CONTROL));
    EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 0);
  }
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 5);
  hotKey.Unregister(99);  // unknown ids are ignored
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 0) << "already ours";
}

TEST_F(X11HotKeyTest, AKeyHeldByAnotherProgramFailsCleanlyAndLeavesNoHalfGrab) {
  const std::uint16_t num = static_cast<std::uint16_t>(keyboard_.NumLockMask());
  ASSERT_NE(num, 0);
  // Another program holding only one of the lock variants still makes the key unusable, and
  // the variants this registration had already taken are given back.
  for (const std::uint16_t held : {std::uint16_t{0}, num, std::uint16_t{XCB_MOD_MASK_LOCK},
                                   static_cast<std::uint16_t>(num | XCB_MOD_MASK_LOCK)}) {
    SCOPED_TRACE(held);
    X11HotKey hotKey;
    {
      OtherClient holder;
      ASSERT_TRUE(holder.GrabF9(XCB_MOD_MASK_CONTROL | held));
      EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 0);
    }
    OtherClient next;
    for (const std::uint16_t locks : {std::uint16_t{0}, num, std::uint16_t{XCB_MOD_MASK_LOCK},
                                      static_cast<std::uint16_t>(num | XCB_MOD_MASK_LOCK)}) {
      EXPECT_TRUE(next.GrabF9(XCB_MOD_MASK_CONTROL | locks)) << "left grabbed: " << locks;
    }
  }
}

TEST_F(X11HotKeyTest, DestroyingTheServiceGivesItsKeysBack) {
  {
    X11HotKey hotKey;
    ASSERT_GT(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 0);
    EXPECT_FALSE(OtherClient().GrabF9(XCB_MOD_MASK_CONTROL));
  }
  EXPECT_TRUE(OtherClient().GrabF9(XCB_MOD_MASK_CONTROL));
}

TEST(X11HotKey, WithoutAnXConnectionNothingRegisters) {
  X11HotKey hotKey(static_cast<xcb_connection_t *>(nullptr));
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 0);
  hotKey.Unregister(0);
  if (!OnX11()) {  // Wayland, offscreen: the application has no X connection to offer
    EXPECT_EQ(X11HotKey().Register(Qt::ControlModifier, Qt::Key_F9), 0);
  }
}

TEST(X11HotKey, KeysWithoutAnX11FormAreRefused) {
  if (!OnX11()) GTEST_SKIP() << "needs the xcb platform and an X server";
  X11HotKey hotKey;
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_Escape), 0);
  EXPECT_EQ(hotKey.Register(Qt::KeypadModifier, Qt::Key_F9), 0);
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 1);
}

// The settings page is tested against the recorder; it must number ids as the real service.
TEST(RecordingHotKey, NumbersRegistrationsAsTheRealOne) {
  test::RecordingHotKey hotKey;
  QSignalSpy spy(&hotKey, &HotKey::Activated);
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 1);
  hotKey.Unregister(1);
  EXPECT_FALSE(hotKey.Press(1));
  hotKey.refuse = true;
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 0);
  hotKey.refuse = false;
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 2);
  EXPECT_EQ(hotKey.Register(Qt::ControlModifier, Qt::Key_F9), 0) << "already held";
  EXPECT_TRUE(hotKey.Press(2));
  EXPECT_EQ(spy.count(), 1);
}

}  // namespace
}  // namespace quellora
