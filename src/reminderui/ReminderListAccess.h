#pragma once

#include "reminders/ReminderTick.h"

#include <QtGlobal>

#include <optional>

namespace quellora {

// What the reminder commands of the main window need from the reminder list, the editor and the
// popup. The tick and the popup refresh the list's row icons through it (SetRowIcon).
class ReminderListAccess : public ReminderRowIcons {
 public:
  ~ReminderListAccess() override = default;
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
  // reminder tick stopped (ControllerWindow::WithReminderTickStopped), row by row through
  // DeleteSelectedReminders, then shows the list again and refreshes the today window.
  virtual void DeleteSelected() = 0;
  // Reminders were stored or deleted from outside the page (quellora-cli over the bus): every
  // row anew from the store.
  virtual void ReloadRows() = 0;
};

// A list without rows; the popup is open when the watched popup says so.
class EmptyReminderList final : public ReminderListAccess {
 public:
  void WatchPopup(const ReminderPopupControl *popup) { popup_ = popup; }
  bool PopupOpen() const override { return popup_ != nullptr && popup_->IsOpen(); }
  std::optional<qint64> CurrentReminderId() const override { return std::nullopt; }
  int SelectedCount() const override { return 0; }
  bool IsPasswordProtected(qint64) const override { return false; }
  void RevealCurrentRow() override {}
  void ResetEditor() override {}
  void LoadIntoEditor(qint64) override {}
  void DeleteSelected() override {}
  void ReloadRows() override {}
  void SetRowIcon(int, RowIcon) override {}

 private:
  const ReminderPopupControl *popup_ = nullptr;
};

// Stands for the list page, which exists only with the main window: until one is attached (and
// after it is gone) it answers as a list without rows. Whether the popup is open it asks the
// popup itself.
class ReminderListRelay final : public ReminderListAccess {
 public:
  void Attach(ReminderListAccess *list) { list_ = list; }
  void WatchPopup(const ReminderPopupControl *popup) { empty_.WatchPopup(popup); }
  bool PopupOpen() const override { return empty_.PopupOpen(); }
  std::optional<qint64> CurrentReminderId() const override { return Target().CurrentReminderId(); }
  int SelectedCount() const override { return Target().SelectedCount(); }
  bool IsPasswordProtected(qint64 id) const override { return Target().IsPasswordProtected(id); }
  void RevealCurrentRow() override { Target().RevealCurrentRow(); }
  void ResetEditor() override { Target().ResetEditor(); }
  void LoadIntoEditor(qint64 id) override { Target().LoadIntoEditor(id); }
  void DeleteSelected() override { Target().DeleteSelected(); }
  void ReloadRows() override { Target().ReloadRows(); }
  void SetRowIcon(int id, RowIcon icon) override { Target().SetRowIcon(id, icon); }

 private:
  ReminderListAccess &Target() const { return list_ != nullptr ? *list_ : empty_; }
  ReminderListAccess *list_ = nullptr;
  mutable EmptyReminderList empty_;
};

}  // namespace quellora
