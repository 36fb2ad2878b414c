#pragma once

#include "calendar/LunarCalendar.h"
#include "db/DatabaseFiles.h"
#include "reminders/ReminderStore.h"

#include <QStringList>

namespace quellora {

class Clock;
class SeamLockDigestFiles;
struct HomePaths;

// The data the program keeps open for its whole run: the reminder store with the reminder file,
// and the address-book and notebook connections and cursors.
class ProgramData {
 public:
  explicit ProgramData(const Clock &clock);
  ProgramData(const ProgramData &) = delete;
  ProgramData &operator=(const ProgramData &) = delete;

  // Writes the missing files from their templates (carrying `initialLockDigest`), opens the
  // reminder file through the store and loads its reminders, then opens the address book and the
  // notebook. Answers the messages of the files that failed, in that order.
  QStringList Open(const HomePaths &paths, const QString &initialLockDigest);

  // Gives the lock its view of the digest copies in the three files.
  void WireLockDigests(SeamLockDigestFiles &files);

  ReminderStore &Reminders() { return reminders_; }
  SharedDatabases &Shared() { return shared_; }

 private:
  LunarCalendar calendar_;
  ReminderStore reminders_;
  SharedDatabases shared_;
};

}  // namespace quellora
