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

// Replays the periodic check from `from` to `to` (both included) on the store's in-memory
// records, as the running program would: the due check, then the end of a finished repeat for
// each fired reminder. Nothing is written to the table. The seconds in which nothing can fire or
// change are skipped, as the running tick skips them, and each reminder's texts are read from
// the table once, at its first firing: the firings are those of ReplayTickEverySecond, however
// long the span. onProgress, when given, is called now and then with the second reached.
// `clock` must be the store's clock; it is left at `to`. Returns the number of firings.
int ReplayTick(ReminderStore &store, ManualClock &clock, DateTime from, DateTime to,
               const std::function<void(const Firing &)> &onFiring,
               const std::function<void(DateTime reached)> &onProgress = {});

// The same replay asking the store for the due reminders in every second of the span, each
// read whole from the table as it fires: the plain rule, kept as the reference ReplayTick must
// match.
int ReplayTickEverySecond(ReminderStore &store, ManualClock &clock, DateTime from, DateTime to,
                          const std::function<void(const Firing &)> &onFiring);

}  // namespace quellora
