#pragma once

namespace quellora {

struct PopupEntry;

// Another way to show a reminder that fell due on time than the popup. The tick hands such a
// reminder here first; when this shows it, the popup does not.
class ArrivalNotices {
 public:
  virtual ~ArrivalNotices() = default;
  // Shows the entry and runs its items (sound, program, web page); false when it cannot, and
  // nothing was done.
  virtual bool Show(PopupEntry &entry) = 0;
};

}  // namespace quellora
