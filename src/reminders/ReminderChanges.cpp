/*
 * Checks and stores reminders that arrive from outside the editor, and deletes them by id, turning
 * each outcome into a failure kind plus a message for the caller. A quick-add line is first parsed
 * into one record, then goes through the same checks and save as a batch, so both paths report
 * alike.
 */
#include "reminders/ReminderChanges.h"

#include "reminders/QuickAdd.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"

namespace quellora {

// With count 3 and index 0 this gives "record 1: "; with count 1 it gives nothing, so a lone
// record's message stays bare.
QString RecordPrefix(std::size_t index, std::size_t count) {
  return count > 1 ? QStringLiteral("record %1: ").arg(index + 1) : QString();
}

ReminderChangeResult AddCheckedReminders(ReminderStore &store, const LunarCalendar &calendar,
                                         std::vector<ReminderRecord> &records) {
  // The whole batch is checked before the store is touched, so the first bad record ends the call
  // with nothing written.
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (const auto problem = CheckReminder(records[i], calendar)) {
      return {ReminderChangeFailure::Invalid,
              RecordPrefix(i, records.size()) + ReminderProblemText(*problem)};
    }
  }
  if (!store.SaveAll(records)) {
    return {ReminderChangeFailure::Failed,
            QStringLiteral("添加提醒失败！ %1").arg(store.LastErrorText())};
  }
  return {};
}

ReminderChangeResult AddReminderFromLine(ReminderStore &store, const LunarCalendar &calendar,
                                         const QString &line, DateTime now, int *id) {
  QuickAddResult parsed = ParseQuickAdd(line, now, calendar);
  // A line the parser rejects is reported as Invalid with the parser's own message, and nothing is
  // stored.
  if (!parsed.record) return {ReminderChangeFailure::Invalid, parsed.error};
  std::vector<ReminderRecord> records{std::move(*parsed.record)};
  ReminderChangeResult result = AddCheckedReminders(store, calendar, records);
  // The id is read back from the record, which the save filled in, and only when the save
  // succeeded.
  if (result.Ok() && id != nullptr) *id = records.front().id;
  return result;
}

ReminderChangeResult DeleteReminderById(ReminderStore &store, int id) {
  // A non-positive id is refused without a lookup; otherwise a load that does not return a record
  // carrying this same id counts as NotFound.
  if (id <= 0 || store.LoadById(id).id != id) {
    return {ReminderChangeFailure::NotFound, QStringLiteral("no reminder with id %1").arg(id)};
  }
  if (!store.Delete(id)) {
    return {ReminderChangeFailure::Failed,
            QStringLiteral("cannot delete reminder %1: %2").arg(id).arg(store.LastErrorText())};
  }
  return {};
}

}  // namespace quellora
