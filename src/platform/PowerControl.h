#pragma once

namespace quellora {

enum class ExitKind { ShutDown, Restart, LogOff };

// The system actions of reminders, the shutdown countdown and the tray menu. Each call returns
// at once; a refusal or a failure is silent, as the user can do nothing about it.
class PowerControl {
 public:
  virtual ~PowerControl() = default;

  // Shuts the computer down, restarts it or ends the user's session. `force` goes ahead even
  // when other programs hold the action back.
  virtual void ExitSystem(ExitKind kind, bool force) = 0;

  // Locks the user's session.
  virtual void LockComputer() = 0;

  // Switches the monitor off until the next input.
  virtual void MonitorOff() = 0;
};

}  // namespace quellora
