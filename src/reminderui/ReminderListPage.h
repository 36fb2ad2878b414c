#pragma once

#include "reminderui/ReminderListAccess.h"
#include "reminderui/ReminderListModel.h"
#include "widgets/PageFrameWidget.h"

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QTreeView;

namespace quellora {

class DialogService;
class FaceLabel;
class QuickAddBox;
class ReminderEditorPage;
class ReminderPopupControl;
class ReminderStore;
class TickPause;

// The reminder list 提醒框: the header labels, the list 提醒列表框 with its stars, the popup menu
// 主窗口菜单 and the commands the main window's buttons run on the selected rows. The editor page
// 添加提醒框 is made beside it and writes its saved row back here. Above the list, the quick-add
// box stores a reminder said in one line through the same checks as every other add. The page is a
// view of the program's one list model, which outlives it.
class ReminderListPage : public PageFrameWidget, public ReminderListAccess {
  Q_OBJECT
 public:
  // The editor is made beside this page, with the same parent; it may be null where a page is
  // shown without one. Deletions run through `tickPause`; the commands that change reminders
  // refuse while `popup` is open.
  ReminderListPage(ReminderListModel &rows, ReminderStore &store, DialogService &dialogs,
                   const ReminderPopupControl &popup, TickPause &tickPause,
                   ReminderEditorPage *editor, QWidget *parent);

  QTreeView *List() const { return list_; }
  ReminderListModel &Model() { return model_; }
  ReminderEditorPage *Editor() const { return editor_; }
  QMenu *Menu() const { return menu_; }
  QuickAddBox *QuickAdd() const { return quickAdd_; }

  // Asked before the quick-add box stores a line: false (with the reason for the user) when
  // adding is not allowed now. Until one is set, adding is allowed.
  using AddGate = std::function<bool(QString *why)>;
  void SetAddGate(AddGate gate) { addGate_ = std::move(gate); }
  // The focus in the quick-add box, its line selected.
  void FocusQuickAdd();
  // Enter in the quick-add box: the line read at the clock's moment, checked and stored; the new
  // row is appended and selected. A line not understood or refused stays, with the reason under it.
  void SaveQuickAdd(const QString &line);

  // Every row anew from the store, sorted by the moment shown.
  void FillList();
  // The icon of every row, after the tick moved the reminders on.
  void RefreshIcons();
  // The icon of the row of one reminder, after it fired.
  void RefreshIconOf(int id);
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

 signals:
  // A double-click on a row: the modify command of the main window.
  void ModifyRequested();
  // 手机标签2 on a row: the reading viewer of that reminder.
  void ContentRequested(int id);
  // 今日提醒标签: open the today window, or close it when open.
  void TodayLabelPressed();
  // Reminders were stored, paused or deleted: an open today window refreshes.
  void RemindersChanged();
  // A double-click on the quick-add preview: the editor with this record, as a new reminder.
  void PreparedEditRequested(const ReminderRecord &record);

 private:
  // The header and the list below the quick-add box, whose height follows its preview.
  void PlaceBelowQuickAdd();

  ReminderStore &store_;
  DialogService &dialogs_;
  const ReminderPopupControl &popup_;
  TickPause &tickPause_;
  ReminderEditorPage *editor_;
  ReminderListModel &model_;
  QTreeView *list_;
  QMenu *menu_;
  QuickAddBox *quickAdd_;
  std::vector<QLabel *> headers_;
  AddGate addGate_;
};

}  // namespace quellora
