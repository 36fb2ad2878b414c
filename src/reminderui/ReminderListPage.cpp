/*
 * Builds the reminder list page at fixed pixel positions: the header labels, a tree view over the
 * shared model, a context menu and the quick-add box. It then wires them to commands that reach
 * the store and write the results back through the model. The quick-add box can change height, so
 * PlaceBelowQuickAdd moves the headers and the list each time the box resizes. Commands update
 * only the rows they touch. SaveQuickAdd, SetSelectedPaused, WriteSavedRow and DeleteSelected end
 * by emitting RemindersChanged, and deletion runs with the list hidden inside tickPause_.
 */
#include "reminderui/ReminderListPage.h"

#include "common/Clock.h"
#include "dialogs/DialogService.h"
#include "reminders/ReminderChanges.h"
#include "reminders/ReminderPopupControl.h"
#include "reminders/ReminderStore.h"
#include "reminders/TickPause.h"
#include "reminderui/QuickAddBox.h"
#include "reminderui/ReminderDeletion.h"
#include "reminderui/ReminderEditorPage.h"
#include "reminderui/StarPainter.h"
#include "widgets/PageParts.h"

#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTreeView>

#include <algorithm>

namespace quellora {
namespace {

// The quick-add box spans the list's width above the header; the list ends at the page's foot.
constexpr int kQuickAddTop = 20;
// The list's bottom edge stays at this y whatever the quick-add box's height; PlaceBelowQuickAdd
// gives the list the height between its top and this line.
constexpr int kListBottom = 298;
// The height of each header label; the list starts one pixel above the headers' bottom edge, so
// their borders overlap.
constexpr int kHeaderHeight = 22;

// The header labels are FaceLabels so that a press can be connected. The raised panel frame makes
// them stand in for the view's own header, which is hidden.
QLabel *HeaderCell(const QString &name, const QString &text, QWidget *parent, const QRect &rect) {
  QLabel *label = new FaceLabel(name, text, parent);
  label->setGeometry(rect);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Raised);
  return label;
}

// The caption of the today window: a small calendar leaf with today's day.
QPixmap TodayPicture() {
  // Drawn at 16 by 16 to match the label's fixed geometry; the transparent fill leaves the corners
  // outside the rounded rect see-through.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x6a, 0x4c, 0x9c));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 2, 2);
  p.fillRect(QRectF(2, 3, 12, 3.5), QColor(0xd8, 0x3c, 0x3c));
  p.setPen(QColor(0x40, 0x40, 0x40));
  QFont f = p.font();
  f.setPixelSize(7);
  p.setFont(f);
  p.drawText(QRectF(1.5, 6, 13, 9), Qt::AlignCenter, QStringLiteral("今"));
  return pixmap;
}

}  // namespace

// The headers and the list are made before PlaceBelowQuickAdd first moves them at the end of the
// constructor.
ReminderListPage::ReminderListPage(ReminderListModel &rows, ReminderStore &store,
                                   DialogService &dialogs, const ReminderPopupControl &popup,
                                   TickPause &tickPause, ReminderEditorPage *editor,
                                   QWidget *parent)
    : PageFrameWidget(QStringLiteral("提醒框"), parent),
      store_(store),
      dialogs_(dialogs),
      popup_(popup),
      tickPause_(tickPause),
      editor_(editor),
      model_(rows) {
  // The first header sits over the star column and has no text; headers_ keeps all four so that
  // PlaceBelowQuickAdd can move them together.
  headers_.push_back(
      HeaderCell(QStringLiteral("标签6"), QString(), this, QRect(1, 24, 20, kHeaderHeight)));
  auto *dateHeader = HeaderCell(QStringLiteral("标签7"), QStringLiteral("日期"), this,
                                QRect(21, 24, 80, kHeaderHeight));
  headers_.push_back(dateHeader);
  headers_.push_back(HeaderCell(QStringLiteral("电话标签2"), QStringLiteral("时间"), this,
                                QRect(101, 24, 83, kHeaderHeight)));
  auto *contentHeader = HeaderCell(QStringLiteral("手机标签2"), QStringLiteral("提醒内容"), this,
                                   QRect(183, 24, 277, kHeaderHeight));
  headers_.push_back(contentHeader);
  // Pressing the date heading refills the list from the store; pressing the content heading shows
  // the current reminder's content.
  connect(static_cast<FaceLabel *>(dateHeader), &FaceLabel::Pressed, this,
          &ReminderListPage::FillList);
  connect(static_cast<FaceLabel *>(contentHeader), &FaceLabel::Pressed, this,
          &ReminderListPage::ShowCurrentContent);

  auto *today = new FaceLabel(QStringLiteral("今日提醒标签"), QString(), this);
  today->setPixmap(TodayPicture());
  today->setGeometry(442, 2, 16, 16);
  today->setToolTip(QStringLiteral("今日提醒"));
  connect(today, &FaceLabel::Pressed, this, &ReminderListPage::TodayLabelPressed);

  list_ = new QTreeView(this);
  list_->setObjectName(QStringLiteral("提醒列表框"));
  // This geometry is only the starting one; PlaceBelowQuickAdd replaces it at the end of the
  // constructor.
  list_->setGeometry(1, 45, 458, 253);
  list_->setModel(&model_);
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  // Rows of one height let the view place any of 100 000 rows without measuring them.
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  // Several rows can be selected for pause, resume and delete. SelectRows makes each selection
  // cover whole rows, which selectedRows() in SelectedRows depends on.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setIconSize(QSize(kStarSize, kStarSize));
  list_->setAlternatingRowColors(true);
  KeepColumnsInPlace(list_);
  list_->setTextElideMode(Qt::ElideRight);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  QFont font = list_->font();
  font.setPointSize(10);
  list_->setFont(font);
  QPalette colours = list_->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::AlternateBase, PlainChrome().WindowColour());
  list_->setPalette(colours);
  QHeaderView *header = list_->header();
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(0);
  // Fixed widths keep the columns lined up under the separate header labels, since the user has no
  // header to drag.
  const int widths[] = {18, 82, 82, 278};
  for (int c = 0; c < 4; ++c) {
    header->setSectionResizeMode(c, QHeaderView::Fixed);
    list_->setColumnWidth(c, widths[c]);
  }
  // The signal carries no index; the receiver works from the current row.
  connect(list_, &QTreeView::doubleClicked, this, &ReminderListPage::ModifyRequested);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("主窗口菜单"));
  QAction *pause = menu_->addAction(QStringLiteral("暂停状态"));
  pause->setObjectName(QStringLiteral("暂停状态"));
  QAction *resume = menu_->addAction(QStringLiteral("提醒状态"));
  resume->setObjectName(QStringLiteral("提醒状态"));
  connect(pause, &QAction::triggered, this, [this] { SetSelectedPaused(PauseAction::Pause); });
  connect(resume, &QAction::triggered, this, [this] { SetSelectedPaused(PauseAction::Resume); });
  // The menu opens only when the click lands on a row; its actions then apply to every selected
  // row, not just the one clicked.
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    if (list_->indexAt(at).isValid()) menu_->popup(list_->viewport()->mapToGlobal(at));
  });

  // With no editor there is nothing to connect; WriteSavedRow can still be called directly, as
  // SaveQuickAdd does.
  if (editor_ != nullptr) {
    connect(editor_, &ReminderEditorPage::Saved, this, &ReminderListPage::WriteSavedRow);
  }

  // The box is given the store's clock and calendars, the same ones SaveQuickAdd uses to store the
  // line.
  quickAdd_ = new QuickAddBox(store_.TimeSource(), store_.Calendars(), this);
  quickAdd_->move(1, kQuickAddTop);
  quickAdd_->SetWidth(458);
  connect(quickAdd_, &QuickAddBox::Resized, this, &ReminderListPage::PlaceBelowQuickAdd);
  connect(quickAdd_, &QuickAddBox::Submitted, this, &ReminderListPage::SaveQuickAdd);
  connect(quickAdd_, &QuickAddBox::EditRequested, this, &ReminderListPage::PreparedEditRequested);
  // Places the headers and list for the box's starting height; later heights arrive through
  // Resized.
  PlaceBelowQuickAdd();
}

void ReminderListPage::PlaceBelowQuickAdd() {
  // bottom() is the last pixel row inside the box, so adding 2 leaves a one-pixel gap. Example: a
  // box at y 20 that is 24 high has bottom 43, so the headers go to 45 and the list to 66, with
  // height 298 - 66 = 232.
  const int top = quickAdd_->geometry().bottom() + 2;
  for (QLabel *header : headers_) header->move(header->x(), top);
  const int listTop = top + kHeaderHeight - 1;
  list_->setGeometry(1, listTop, 458, kListBottom - listTop);
}

void ReminderListPage::FocusQuickAdd() { quickAdd_->FocusLine(); }

void ReminderListPage::SaveQuickAdd(const QString &line) {
  QString why;
  // An unset gate allows every add; a refusal shows its reason under the box and leaves the line
  // as typed.
  if (addGate_ && !addGate_(&why)) {
    quickAdd_->ShowProblem(why);
    return;
  }
  int id = 0;
  // The line is read against the store's clock at this moment; on success the new reminder's id
  // comes back through id.
  const ReminderChangeResult result =
      AddReminderFromLine(store_, store_.Calendars().lunar, line, store_.TimeSource().Now(), &id);
  if (!result.Ok()) {
    quickAdd_->ShowProblem(result.message);
    return;
  }
  // The new row is appended at the end of the list instead of being placed in sorted order.
  WriteSavedRow(id, true);
  // The row is looked up by id rather than assumed to be the last one, since the store callback
  // decides what is appended.
  const int row = ReminderStore::RowOf(model_.Rows(), id);
  if (row >= 0) {
    // ClearAndSelect with Rows replaces any earlier selection with the whole new row and makes it
    // current.
    list_->selectionModel()->setCurrentIndex(
        model_.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(model_.index(row, 0));
  }
  quickAdd_->ShowAdded(store_.ContentOf(id));
}

void ReminderListPage::FillList() { model_.FillFrom(store_); }

void ReminderListPage::RefreshIcons() {
  // The store rewrites every row's icon in one pass; the default row of -1 then repaints all rows.
  model_.ChangeInPlace([this](ReminderRows &rows) { store_.RefreshIcons(rows); });
}

void ReminderListPage::RefreshIconOf(int id) {
  // Both lookups are needed: the list row says where to repaint and the store index where to read
  // the status. If either is missing, the list stays as it is.
  const int row = ReminderStore::RowOf(model_.Rows(), id);
  const int index = store_.IndexOf(id);
  if (row < 0 || index < 0) return;
  model_.ChangeInPlace(
      [&](ReminderRows &rows) {
        rows[static_cast<std::size_t>(row)].icon = store_.StatusIcon(index);
      },
      row);
}

std::vector<int> ReminderListPage::SelectedRows() const {
  std::vector<int> rows;
  // Rows come in the order the selection model reports them, not sorted.
  for (const QModelIndex &index : list_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  return rows;
}

void ReminderListPage::SetSelectedPaused(PauseAction action) {
  if (PopupOpen()) {
    dialogs_.ShowNotice(QStringLiteral("请先关闭提醒窗口！"));
    return;
  }
  // A row whose state cannot be stored keeps its icon and is not told about; the others go on.
  for (int row : SelectedRows()) {
    // Each selected row is changed and repainted on its own, and its id is read from its row
    // number. This holds because ChangeInPlace neither inserts nor removes rows, so row numbers do
    // not shift during the loop.
    model_.ChangeInPlace(
        [&](ReminderRows &rows) {
          static_cast<void>(store_.SetPaused(rows, model_.IdAt(row), row, action));
        },
        row);
  }
  // Emitted once after the loop, even when no row could be stored.
  emit RemindersChanged();
}

void ReminderListPage::ShowCurrentContent() {
  // Only a missing current index gives no id; the notice then asks the user to pick a reminder.
  const auto id = CurrentReminderId();
  if (!id) {
    dialogs_.ShowNotice(QStringLiteral("请选择要查看的提醒！"));
    return;
  }
  emit ContentRequested(static_cast<int>(*id));
}

void ReminderListPage::WriteSavedRow(int id, bool added) {
  // For a new reminder the store's WriteRow gets row -1 and the result is appended; a changed
  // reminder is rewritten at its own row.
  if (added) {
    model_.Append([this, id](ReminderRows &rows) { store_.WriteRow(rows, true, -1, id); });
  } else {
    // The current row is the one the editor was opened on; should it have gone meanwhile, the
    // row that carries the id.
    int row = list_->currentIndex().row();
    // Example: the editor was opened on row 3, then a refill moved that reminder to row 5. IdAt(3)
    // no longer matches, so the row is found by id. A reminder no longer in the list gives -1 and
    // nothing is rewritten.
    if (model_.IdAt(row) != id) row = ReminderStore::RowOf(model_.Rows(), id);
    if (row >= 0) {
      model_.ChangeInPlace([&](ReminderRows &rows) { store_.WriteRow(rows, true, row, id); }, row);
    }
  }
  emit RemindersChanged();
}

bool ReminderListPage::PopupOpen() const { return popup_.IsOpen(); }

std::optional<qint64> ReminderListPage::CurrentReminderId() const {
  const QModelIndex current = list_->currentIndex();
  // Any valid current index yields its row's id.
  if (!current.isValid()) return std::nullopt;
  return model_.IdAt(current.row());
}

int ReminderListPage::SelectedCount() const {
  return static_cast<int>(list_->selectionModel()->selectedRows().size());
}

bool ReminderListPage::IsPasswordProtected(qint64 id) const {
  // Ids pass through ReminderListAccess as qint64, while the store takes int.
  return store_.IsProtected(static_cast<int>(id));
}

void ReminderListPage::RevealCurrentRow() { list_->scrollTo(list_->currentIndex()); }

void ReminderListPage::ResetEditor() {
  if (editor_ != nullptr) editor_->ResetReminderEditor(false);
}

void ReminderListPage::LoadIntoEditor(qint64 id) {
  if (editor_ != nullptr) editor_->LoadReminderIntoEditor(static_cast<int>(id));
}

void ReminderListPage::DeleteSelected() {
  // The selection is read before the list is hidden and any row removed, so the removals cannot
  // change which rows were meant.
  const std::vector<int> selected = SelectedRows();
  auto remove = [&] {
    // Hidden while rows are removed one by one, so the view is not redrawn between single
    // removals.
    list_->hide();
    ReminderDeletionSteps steps;
    // DeleteSelectedReminders reaches rows and ids only through these three steps, which go to the
    // model and the store.
    steps.reminderIdAt = [this](int row) { return static_cast<qint64>(model_.IdAt(row)); };
    steps.deleteReminder = [this](qint64 id) { return store_.Delete(static_cast<int>(id)); };
    steps.removeRow = [this](int row) { model_.RemoveRow(row); };
    DeleteSelectedReminders(selected, steps, dialogs_);
  };
  // The whole deletion runs inside WithTickStopped; the list is shown again and RemindersChanged
  // emitted only after it returns.
  tickPause_.WithTickStopped(remove);
  list_->show();
  emit RemindersChanged();
}

}  // namespace quellora
