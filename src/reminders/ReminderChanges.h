#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"

#include <QString>

#include <vector>

namespace quellora {

class LunarCalendar;
class ReminderStore;

// Changes to reminders that arrive from outside the editor (quellora-cli on the file, the running
// program's bus service), with the one set of checks and messages both give.
enum class ReminderChangeFailure { None, Invalid, NotFound, Failed };

struct ReminderChangeResult {
  ReminderChangeFailure failure = ReminderChangeFailure::None;
  QString message;
  bool Ok() const { return failure == ReminderChangeFailure::None; }
};

// "record N: " before the message of the N-th (from 1) of several records; nothing for one.
QString RecordPrefix(std::size_t index, std::size_t count);

// Every record passes CheckReminder before the first is stored; then all are stored or none.
// On success each record carries its new id.
ReminderChangeResult AddCheckedReminders(ReminderStore &store, const LunarCalendar &calendar,
                                         std::vector<ReminderRecord> &records);

// One line of quick-add text said at `now`, read and stored as AddCheckedReminders stores a
// record: a line not understood is Invalid with the reader's message. On success `id` (if given)
// gets the new reminder's id.
ReminderChangeResult AddReminderFromLine(ReminderStore &store, const LunarCalendar &calendar,
                                         const QString &line, DateTime now, int *id = nullptr);

// Deletes the reminder the table holds under `id`, also one set aside (not in the list).
ReminderChangeResult DeleteReminderById(ReminderStore &store, int id);

}  // namespace quellora
