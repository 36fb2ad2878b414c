#pragma once

#include "reminders/Schedule.h"
#include "sync/SyncReport.h"

#include <QString>

namespace quellora {

class Clock;
class RemoteCollection;

struct SyncOptions {
  // Lunar reminders go to the server as the dates of the next 20 years (RDATE), with the lunar
  // rule kept in our own property, so that every client shows the right days; off, they go as
  // RSCALE=CHINESE rules for clients that read them.
  bool lunarAsDates = true;
  // The collection's URL: state recorded for another collection is not trusted (the sync then
  // merges). Empty: whatever the file recorded.
  QString collectionUrl;
  // Where the file's identity and sync count are also kept; empty: beside the file
  // (SyncAnchorPath).
  QString anchorPath;
  // How many resources one Fetch asks for.
  int fetchBatch = 100;
};

// One two-way sync of the reminder file at `reminderDbPath` with `remote`. The file is opened
// with a connection of its own (the program keeps its own open meanwhile), so this may run away
// from the window's thread. Nothing the server changed meanwhile is overwritten, nothing changed
// here is lost: a failure part-way leaves both sides as consistent as the last completed step
// and the next sync finishes the work.
// The program's own list does not see what the sync wrote: it loads the file again after a sync
// that received or deleted anything. `calendars` must not change while the sync runs (give it
// copies of calendars that the program may change in place).
SyncReport SyncReminderFile(const QString &reminderDbPath, RemoteCollection &remote,
                            const SyncOptions &options, DayCalendars calendars, const Clock &clock);

}  // namespace quellora
