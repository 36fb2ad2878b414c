#pragma once

#include "reminders/ReminderRowIcons.h"
#include "reminders/ReminderStore.h"

#include <QAbstractTableModel>

#include <functional>

namespace quellora {

// The rows of the reminder list for its view: the store writes into Rows(), the model tells the
// view what changed. Column 0 shows the status star, 1–3 the date, time and content texts; every
// cell carries the reminder id under Qt::UserRole. One model lives as long as the program: the
// tick, the popup and the bus service keep it up to date, and each main window's list page shows
// it.
class ReminderListModel : public QAbstractTableModel, public ReminderRowIcons {
  Q_OBJECT
 public:
  static constexpr int kIdRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  const ReminderRows &Rows() const { return rows_; }
  // Every row anew from the store, sorted by the moment shown.
  void FillFrom(ReminderStore &store);
  // Every row replaced by `change`.
  void ReplaceAll(const std::function<void(ReminderRows &)> &change);
  // Rows appended at the end by `change`.
  void Append(const std::function<void(ReminderRows &)> &change);
  // Rows changed in place by `change`: the row given, or every row (-1), is repainted.
  void ChangeInPlace(const std::function<void(ReminderRows &)> &change, int row = -1);
  void RemoveRow(int row);
  int IdAt(int row) const;
  // ReminderRowIcons: the tick and the popup give one row its icon.
  void SetRowIcon(int id, RowIcon icon) override;

 private:
  ReminderRows rows_;
};

}  // namespace quellora
