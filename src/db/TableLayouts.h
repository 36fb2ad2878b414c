#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quellora {

struct ColumnLayout {
  const char *name;
  const char *type;  // as declared in SQLite
};

struct TableLayout {
  const char *name;
  std::vector<ColumnLayout> columns;  // in stored order
  // Columns with an ascending index of their own; every table also indexes `id`.
  std::vector<const char *> indexedColumns;
};

// The reminder table `txsj` (39 columns), the address book `txlsj`, the notebook `jsbsj` and the
// one-row lock table `nzwj` kept in every file.
const TableLayout &ReminderTableLayout();
const TableLayout &AddressBookTableLayout();
const TableLayout &NotebookTableLayout();
const TableLayout &LockTableLayout();

// CREATE TABLE followed by its CREATE INDEX statements. Index names are unique per file, so the
// index on `id` is named after its table (txsj_id); the other indexes carry their column's name.
QStringList CreateStatements(const TableLayout &layout);

}  // namespace quellora
