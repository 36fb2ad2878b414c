#pragma once

#include "reminders/ReminderRecord.h"

#include <QString>

#include <functional>

namespace quellora {

class PowerControl;
class SettingsStore;

// What a countdown is about: the task it announces, how many seconds it counts and whether the
// power action goes ahead even when other programs hold it back.
struct CountdownInputs {
  ReminderTask action = ReminderTask::Shutdown;
  int seconds = 20;
  bool forced = false;
};

// The line above the seconds for each task the countdown announces; empty for the others, which
// leave the line as it was.
QString AnnouncementOf(ReminderTask action);

// Carries out the task of a countdown that ran out. Shutting down and restarting end the program
// after asking for the power action; logging off and locking leave it running.
class CountdownActor {
 public:
  CountdownActor(PowerControl &power, SettingsStore &settings, std::function<void()> endProgram);

  // `markClosing` writes the note that the program ends on its own before a shut-down, restart
  // or log-off.
  void Act(const CountdownInputs &inputs, bool markClosing);

 private:
  PowerControl &power_;
  SettingsStore &settings_;
  std::function<void()> endProgram_;
};

}  // namespace quellora
