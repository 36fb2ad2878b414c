#pragma once

#include "reminders/ReminderStore.h"

namespace quellora {

// The status icons of the reminder list's rows.
class ReminderRowIcons {
 public:
  virtual ~ReminderRowIcons() = default;
  // Gives the row that carries `id` its icon, when the list has that row.
  virtual void SetRowIcon(int id, RowIcon icon) = 0;
};

}  // namespace quellora
