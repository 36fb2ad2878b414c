#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"

#include <QString>

#include <functional>

namespace quellora {

class ManualClock;
class ReminderStore;

// One firing of the periodic check.
struct Firing {
  DateTime moment;
  int id = 0;
  ReminderTask task = ReminderTask::Remind;
  QString content;  // the in-memory content, or stars for a protected reminder
};

// Replays the periodic check second by second from `from` to `to` (both included) on the
// store's in-memory records, as the running program would: the due check, then the end of a
// finished repeat for each fired reminder. Nothing is written to the table.
// `clock` must be the store's clock; it is left at `to`. Returns the number of firings.
int ReplayTick(ReminderStore &store, ManualClock &clock, DateTime from, DateTime to,
               const std::function<void(const Firing &)> &onFiring);

}  // namespace quellora
