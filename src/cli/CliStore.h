#pragma once

#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "workdays/WorkCalendar.h"

#include <QString>

namespace quellora {
class Clock;
}

namespace quellora::cli {

struct CliContext;

// Puts the years imported into the home (holidays.tsv) into `workdays`. A file that cannot be
// used is reported on standard error and the built-in table alone is kept: the answer still
// comes, from the arrangements the program has built in.
void LoadHomeHolidays(const CliContext &context, WorkCalendar &workdays);

// The reminder store of the home as every reading command sets it up: the calendar and the
// store on the given clock. A missing, damaged or foreign file is an error, never an empty
// answer; each failure is reported on standard error and leaves its exit code in *code.
class CliStore {
 public:
  explicit CliStore(const Clock &clock) : store(clock, {calendar, workdays}) {}

  // For a look: the file must be there; nothing is created or written.
  bool OpenToRead(const CliContext &context, int *code);
  bool Load(int *code, LoadFields fields = LoadFields::Whole);
  // The reminder file OpenToRead opened.
  const QString &Path() const { return path_; }

  LunarCalendar calendar;
  WorkCalendar workdays;
  ReminderStore store;

 private:
  bool Failed(int *code, const QString &problem);

  QString path_;
};

}  // namespace quellora::cli
