#pragma once

#include "db/DatabaseFiles.h"
#include "lock/LockDigestFiles.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "workdays/HolidayFileWatch.h"
#include "workdays/WorkCalendar.h"

#include <QStringList>

#include <memory>

namespace quellora {

class Clock;
struct HomePaths;

// The data the program keeps open for its whole run: the reminder store with the reminder file,
// and the address-book and notebook connections and cursors. It is also the lock's view of the
// digest copies in the three files, each reached through the part that owns the file.
class ProgramData final : public LockDigestFiles {
 public:
  explicit ProgramData(const Clock &clock);
  ProgramData(const ProgramData &) = delete;
  ProgramData &operator=(const ProgramData &) = delete;

  // Reads the imported holiday arrangements (and follows later changes of their file), writes the
  // missing files from their templates (carrying `initialLockDigest`), opens the reminder file
  // through the store and loads its reminders, then opens the address book and the notebook.
  // Answers the messages of the files that failed, in that order.
  QStringList Open(const HomePaths &paths, const QString &initialLockDigest);

  // LockDigestFiles: a file that did not open has no digest and cannot be written.
  QString ReadDigest(LockFile file) override;
  bool WriteDigest(LockFile file, const QString &digest) override;

  ReminderStore &Reminders() { return reminders_; }
  const LunarCalendar &Calendar() const { return calendar_; }
  WorkCalendar &Workdays() { return workdays_; }
  DayCalendars Calendars() const { return {calendar_, workdays_}; }
  SharedDatabases &Shared() { return shared_; }
  // Set once Open has run.
  HolidayFileWatch *HolidayWatch() { return holidayWatch_.get(); }

 private:
  LunarCalendar calendar_;
  WorkCalendar workdays_;
  ReminderStore reminders_;
  SharedDatabases shared_;
  std::unique_ptr<HolidayFileWatch> holidayWatch_;
};

}  // namespace quellora
