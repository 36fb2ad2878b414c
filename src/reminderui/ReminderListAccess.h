#pragma once

#include <QtGlobal>

#include <optional>

namespace quellora {

// What the reminder commands of the main window need from the reminder list, the editor and the
// popup.
class ReminderListAccess {
 public:
  virtual ~ReminderListAccess() = default;
  virtual bool PopupOpen() const = 0;
  // The reminder id of the list's current row.
  virtual std::optional<qint64> CurrentReminderId() const = 0;
  virtual int SelectedCount() const = 0;
  virtual bool IsPasswordProtected(qint64 id) const = 0;
  virtual void RevealCurrentRow() = 0;
  virtual void ResetEditor() = 0;
  // Makes the stored reminder the editor's working record and shows the editor in modify mode.
  virtual void LoadIntoEditor(qint64 id) = 0;
  // Deletes the selected reminders after the user confirmed: with the list hidden and the
  // reminder tick stopped (TickPause), row by row through DeleteSelectedReminders, then shows
  // the list again and refreshes the today window.
  virtual void DeleteSelected() = 0;
};

}  // namespace quellora
