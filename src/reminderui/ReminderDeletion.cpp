/*
 * Deletes selected reminder rows one by one through the supplied callbacks, removing each list row
 * only after its store deletion succeeded, and reports how many went.
 */
#include "reminderui/ReminderDeletion.h"

#include "dialogs/DialogService.h"

#include <algorithm>

namespace quellora {

int DeleteSelectedReminders(const std::vector<int> &selectedRows,
                            const ReminderDeletionSteps &steps, DialogService &dialogs) {
  std::vector<int> rows = selectedRows;
  std::sort(rows.begin(), rows.end());
  // Duplicates are removed, so a row selected twice is not deleted twice and does not shift the
  // offsets.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  int deleted = 0;
  for (int row : rows) {
    const int now = row - deleted;
    if (!steps.deleteReminder(steps.reminderIdAt(now))) {
      dialogs.ShowNotice(QStringLiteral("删除提醒失败！"));
      break;
    }
    steps.removeRow(now);
    ++deleted;
  }
  return deleted;
}

}  // namespace quellora
