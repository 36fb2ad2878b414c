#pragma once

#include "platform/HotKey.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quellora::test {

// A hot-key service without a desktop: it numbers registrations and refuses a combination it
// already holds as the real one does, records every call, refuses everything while `refuse` is
// set, and presses a key on request.
class RecordingHotKey final : public HotKey {
 public:
  struct Registration {
    int id;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
  };

  int Register(Qt::KeyboardModifiers modifiers, Qt::Key key) override {
    ++registerCalls;
    if (refuse || IsRegistered(modifiers, key)) return 0;
    const int id = ++registeredCount_;
    active.push_back({id, modifiers, key});
    return id;
  }
  void Unregister(int id) override {
    unregistered.push_back(id);
    std::erase_if(active, [id](const Registration &r) { return r.id == id; });
  }

  // What a press of the combination of `id` would do; false when it is not registered.
  bool Press(int id) {
    const bool held = std::any_of(active.begin(), active.end(),
                                  [id](const Registration &r) { return r.id == id; });
    if (held) emit Activated(id);
    return held;
  }
  bool IsRegistered(Qt::KeyboardModifiers modifiers, Qt::Key key) const {
    return std::any_of(active.begin(), active.end(), [&](const Registration &r) {
      return r.modifiers == modifiers && r.key == key;
    });
  }

  bool refuse = false;
  int registerCalls = 0;
  std::vector<Registration> active;
  std::vector<int> unregistered;

 private:
  int registeredCount_ = 0;
};

}  // namespace quellora::test
