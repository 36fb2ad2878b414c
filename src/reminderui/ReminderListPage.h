#pragma once

#include "reminderui/ReminderListAccess.h"
#include "reminderui/ReminderListModel.h"
#include "widgets/PageFrameWidget.h"

#include <functional>

class QMenu;
class QTreeView;

namespace quellora {

class DialogService;
class FaceLabel;
class ReminderEditorPage;
class ReminderStore;

// The reminder list 提醒框: the header labels, the list 提醒列表框 with its stars, the popup menu
// 主窗口菜单 and the commands the main window's buttons run on the selected rows. The editor page
// 添加提醒框 is made beside it and writes its saved row back here.
class ReminderListPage : public PageFrameWidget, public ReminderListAccess {
  Q_OBJECT
 public:
  using TickPause = std::function<void(const std::function<void()> &change)>;

  // The editor is made beside this page, with the same parent.
  ReminderListPage(ReminderStore &store, DialogService &dialogs, ReminderEditorPage *editor,
                   QWidget *parent);

  QTreeView *List() const { return list_; }
  ReminderListModel &Model() { return model_; }
  ReminderEditorPage *Editor() const { return editor_; }
  QMenu *Menu() const { return menu_; }

  // Whether the reminder popup is up; without it, never.
  void SetPopupCheck(std::function<bool()> popupOpen) { popupOpen_ = std::move(popupOpen); }
  // Runs a deletion with the reminder tick stopped (and one tick after it); without it, directly.
  void SetTickPause(TickPause pause) { tickPause_ = std::move(pause); }

  // Every row anew from the store, sorted by the moment shown.
  void FillList();
  // The icon of every row, after the tick moved the reminders on.
  void RefreshIcons();
  // The icon of the row of one reminder, after it fired.
  void RefreshIconOf(int id);
  // ReminderRowIcons: the tick and the popup give one row its icon.
  void SetRowIcon(int id, RowIcon icon) override;
  // Pause (暂停状态) or resume (提醒状态) every selected row.
  void SetSelectedPaused(PauseAction action);
  // 手机标签2: the full content of the current reminder.
  void ShowCurrentContent();
  // After the editor stored a reminder: a new one is appended, a changed one re-rendered.
  void WriteSavedRow(int id, bool added);
  std::vector<int> SelectedRows() const;

  // ReminderListAccess
  bool PopupOpen() const override;
  std::optional<qint64> CurrentReminderId() const override;
  int SelectedCount() const override;
  bool IsPasswordProtected(qint64 id) const override;
  void RevealCurrentRow() override;
  void ResetEditor() override;
  void LoadIntoEditor(qint64 id) override;
  void DeleteSelected() override;
  void ReloadRows() override { FillList(); }

 signals:
  // A double-click on a row: the modify command of the main window.
  void ModifyRequested();
  // 手机标签2 on a row: the reading viewer of that reminder.
  void ContentRequested(int id);
  // 今日提醒标签: open the today window, or close it when open.
  void TodayLabelPressed();
  // Reminders were stored or deleted: an open today window refreshes.
  void RemindersChanged();

 private:
  ReminderStore &store_;
  DialogService &dialogs_;
  ReminderEditorPage *editor_;
  ReminderListModel model_;
  QTreeView *list_;
  QMenu *menu_;
  std::function<bool()> popupOpen_;
  TickPause tickPause_;
};

}  // namespace quellora
