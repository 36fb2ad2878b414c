#pragma once

namespace quellora {

// The reminder popup as the tick sees it.
class ReminderPopupControl {
 public:
  virtual ~ReminderPopupControl() = default;
  virtual bool IsOpen() const = 0;
  // Shows the newest entry of PopupReminders: opens the popup when it is closed (opening takes
  // in every entry), takes in the new entries when it is open.
  virtual void ShowArrivals() = 0;
};

}  // namespace quellora
