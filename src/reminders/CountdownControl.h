#pragma once

#include "reminders/ReminderRecord.h"

namespace quellora {

// The shutdown countdown as the reminder tick and the automatic shutdown see it: one window that
// announces a shut-down, log-off, restart or lock and counts down before it acts.
class CountdownControl {
 public:
  virtual ~CountdownControl() = default;

  // Whether the countdown window is open.
  virtual bool IsOpen() const = 0;
  // The action the open countdown announces.
  virtual ReminderTask Action() const = 0;
  // Sets the action, the length in seconds and the force flag and opens the window; does
  // nothing while it is already open.
  virtual void Start(ReminderTask action, int seconds, bool forced) = 0;
  // While the window is open: takes the new inputs and counts again from the start.
  virtual void Restart(ReminderTask action, int seconds, bool forced) = 0;
};

}  // namespace quellora
