/*
 * Serves the reminder rows as a flat table of four columns and wraps every change to them in the
 * matching Qt model notifications. Callers never write rows_ directly. Each change method takes a
 * callback, often one that lets the store do the writing, and brackets it with the right begin/end
 * pair. ReplaceAll resets the whole model, Append inserts a block at the end, ChangeInPlace
 * repaints one row or all of them, and RemoveRow erases a single row.
 */
#include "reminderui/ReminderListModel.h"

#include "reminderui/StarPainter.h"

namespace quellora {

int ReminderListModel::rowCount(const QModelIndex &parent) const {
  // Only the invisible root has children, so any valid parent gets 0 and the tree view has nothing
  // to expand.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReminderListModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : 4;
}

QVariant ReminderListModel::data(const QModelIndex &index, int role) const {
  // Rows past the end yield an empty QVariant, so rows_ is never read out of range.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ReminderRow &row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case kIdRole:
      return row.id;
    case Qt::DecorationRole:
      return index.column() == 0 ? QVariant(StarPicture(row.icon)) : QVariant();
    case Qt::DisplayRole:
      switch (index.column()) {
        case 1:
          return row.DateText();
        case 2:
          return row.TimeText();
        case 3:
          return row.Text();
        default:
          return {};
      }
    default:
      return {};
  }
}

void ReminderListModel::ReplaceAll(const std::function<void(ReminderRows &)> &change) {
  beginResetModel();
  change(rows_);
  endResetModel();
}

void ReminderListModel::Append(const std::function<void(ReminderRows &)> &change) {
  ReminderRows added;
  change(added);
  // An empty batch sends no notification, because an insert range whose last row is below its
  // first is not valid.
  if (added.empty()) return;
  const int first = rowCount();
  // Example: with 5 rows and 3 added, rows 5 to 7 are announced before the rows are moved in.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
  for (ReminderRow &row : added) rows_.push_back(std::move(row));
  endInsertRows();
}

void ReminderListModel::ChangeInPlace(const std::function<void(ReminderRows &)> &change, int row) {
  // The callback runs before the range is chosen. A row outside the rows after the change falls
  // back to repainting every row, and an empty list repaints nothing.
  change(rows_);
  if (row >= 0 && row < rowCount()) {
    emit dataChanged(index(row, 0), index(row, 3));
  } else if (!rows_.empty()) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, 3));
  }
}

void ReminderListModel::RemoveRow(int row) {
  // An out-of-range row is ignored, so a -1 from a failed lookup does no harm.
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

int ReminderListModel::IdAt(int row) const {
  // Any row outside the list gives 0.
  return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].id : 0;
}

void ReminderListModel::FillFrom(ReminderStore &store) {
  ReplaceAll([&store](ReminderRows &rows) { store.FillList(rows); });
}

void ReminderListModel::SetRowIcon(int id, RowIcon icon) {
  // The row is found by id; a reminder not in the list leaves the model unchanged, and otherwise
  // only its one row is repainted.
  const int row = ReminderStore::RowOf(rows_, id);
  if (row < 0) return;
  ChangeInPlace([&](ReminderRows &rows) { rows[static_cast<std::size_t>(row)].icon = icon; }, row);
}

}  // namespace quellora
