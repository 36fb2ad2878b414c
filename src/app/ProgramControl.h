#pragma once

#include "lock/PasswordLock.h"

namespace quellora {

// What the main window's commands ask of the program around the window; the controller window
// provides it.
class ProgramControl {
 public:
  virtual ~ProgramControl() = default;
  // The settings that add a password to the reminder commands, read when a command needs them.
  virtual LockFlags PasswordFlags() const = 0;
  // Destroys the controller window, which ends the program.
  virtual void EndProgram() = 0;
  // The menu's exit brings a hidden main window up before it asks for the password.
  virtual void ShowHiddenMainWindow() = 0;
  virtual void OpenHelp() = 0;
};

}  // namespace quellora
