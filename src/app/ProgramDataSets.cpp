/*
 * Gives restore and conversion a way to reach the program's data sets: each set's live file and
 * digest, and a swap that closes whatever holds the file open, runs the caller's replacement, then
 * opens it again. Reminder work runs with the reminder tick stopped, and each reminder reload is
 * announced so the list fills itself again.
 */
#include "app/ProgramDataSets.h"

#include "app/ProgramData.h"
#include "reminders/TickPause.h"

namespace quellora {
namespace {

// The Notebook case, like any value the switch does not name, falls through to the Notebook lock
// file.
LockFile LockFileOf(DataSet set) {
  switch (set) {
    case DataSet::Reminders:
      return LockFile::Reminders;
    case DataSet::AddressBook:
      return LockFile::AddressBook;
    case DataSet::Notebook:
      break;
  }
  return LockFile::Notebook;
}

}  // namespace

ProgramDataSets::ProgramDataSets(ProgramData &data, const HomePaths &paths, TickPause &tickPause)
    : data_(data), paths_(paths), tickPause_(tickPause) {}

QString ProgramDataSets::HomeFolder() const { return paths_.home; }

QString ProgramDataSets::LiveFile(DataSet set) const { return DatabasePathOf(paths_, set); }

QString ProgramDataSets::LiveDigest(DataSet set) { return data_.ReadDigest(LockFileOf(set)); }

// The signal is emitted even when the store failed to open again, and replace runs between close
// and open in every case.
bool ProgramDataSets::ReopenAround(DataSet set, const std::function<void()> &replace) {
  const QString path = LiveFile(set);
  bool opened = false;
  if (set == DataSet::Reminders) {
    ReminderStore &store = data_.Reminders();
    tickPause_.WithTickStopped([&] {
      store.Close();
      replace();
      opened = store.Open(QString(), path) && store.Load();
    });
    emit RemindersReloaded();
    return opened;
  }
  SharedDatabases &shared = data_.Shared();
  DbConnection &connection =
      set == DataSet::AddressBook ? shared.addressBookConnection : shared.notebookConnection;
  DbRecordset &recordset =
      set == DataSet::AddressBook ? shared.addressBookRecordset : shared.notebookRecordset;
  // The recordset closes before its connection and attaches only after the connection has
  // reopened.
  recordset.Close();
  connection.Close();
  replace();
  return OpenDatabaseFile(connection, path, set) && recordset.Attach(connection);
}

void ProgramDataSets::ChangeReminders(const std::function<void()> &change) {
  tickPause_.WithTickStopped([&] {
    change();
    data_.Reminders().Load();
  });
  emit RemindersReloaded();
}

}  // namespace quellora
