#pragma once

namespace quellora {

// Starting the program when the user logs in.
class Autostart {
 public:
  virtual ~Autostart() = default;

  virtual bool IsEnabled() const = 0;
  // Makes the program start at log-in. False when the entry cannot be written.
  virtual bool Enable() = 0;
  // Stops the program starting at log-in. False when the entry cannot be removed.
  virtual bool Disable() = 0;
  // Run once at start: when autostart is on but its entry starts another program path (the
  // program was moved), points the entry at this program, keeping the home it starts. Answers
  // whether autostart is on.
  virtual bool RefreshEntry() = 0;
};

}  // namespace quellora
