#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

namespace quellora {

class DialogService;

// What deleting the selected rows of the reminder list needs from the list and the store.
struct ReminderDeletionSteps {
  std::function<qint64(int row)> reminderIdAt;    // the id the row carries
  std::function<bool(qint64 id)> deleteReminder;  // through the reminder store
  std::function<void(int row)> removeRow;
};

// Deletes the reminders of the selected rows (positions before any deletion, ascending). Each
// removed row moves the later ones up by one, so the k-th selected row (k from 0) is found at its
// old position minus k. Stops at the first reminder the store cannot delete, with
// "删除提醒失败！". Returns the number deleted.
int DeleteSelectedReminders(const std::vector<int> &selectedRows,
                            const ReminderDeletionSteps &steps, DialogService &dialogs);

}  // namespace quellora
