#include "app/ProgramData.h"

#include "common/Home.h"
#include "db/LockDigest.h"

#include <QDir>
#include <QFileInfo>

namespace quellora {

ProgramData::ProgramData(const Clock &clock) : reminders_(clock, Calendars()) {}

namespace {

// A file that can be read but not written (a read-only home, a write-protected copy): its data
// still shows; only changes fail, each with its own message.
bool IsReadOnlyFile(const QString &path) {
  const QFileInfo info(path);
  return info.isFile() && info.isReadable() && !info.isWritable();
}

bool OpenReadOnly(DbConnection &connection, DbRecordset &recordset, const QString &path) {
  if (!IsReadOnlyFile(path) || !connection.Open(path)) return false;
  recordset.Attach(connection);
  // Reading the lock table shows whether the file is a database of ours at all.
  if (!ReadLockDigest(recordset).isEmpty()) return true;
  recordset.Close();
  connection.Close();
  return false;
}

}  // namespace

QStringList ProgramData::Open(const HomePaths &paths, const QString &initialLockDigest) {
  QStringList messages;
  // Before the reminders load: the working days decide what their load resets.
  holidayWatch_ = std::make_unique<HolidayFileWatch>(paths.holidaysFile, workdays_);
  if (const auto problem = holidayWatch_->LoadAndWatch()) {
    messages << QStringLiteral("节假日表%1无法使用（%2），现只按内置的节假日安排；该文件保持原样。")
                    .arg(QDir::toNativeSeparators(paths.holidaysFile),
                         ChineseProblemText(*problem));
  }
  messages << OpenDatabasesAtStartup(
      paths, initialLockDigest,
      [this](const QString &path) {
        if (reminders_.Open(QString(), path) == 1) return reminders_.Load();
        return IsReadOnlyFile(path) && reminders_.OpenForReading(path) == 1 &&
               reminders_.LoadWithoutWriting();
      },
      shared_);
  if (!shared_.addressBookConnection.IsOpen() &&
      OpenReadOnly(shared_.addressBookConnection, shared_.addressBookRecordset,
                   paths.addressBookDb)) {
    messages.removeOne(AddressBookDbFailedMessage());
  }
  if (!shared_.notebookConnection.IsOpen() &&
      OpenReadOnly(shared_.notebookConnection, shared_.notebookRecordset, paths.notebookDb)) {
    messages.removeOne(NotebookDbFailedMessage());
  }
  return messages;
}

QString ProgramData::ReadDigest(LockFile file) {
  switch (file) {
    case LockFile::Reminders:
      return reminders_.IsOpen() ? reminders_.ReadLockDigest() : QString();
    case LockFile::AddressBook:
      return ReadLockDigest(shared_.addressBookRecordset);
    case LockFile::Notebook:
      break;
  }
  return ReadLockDigest(shared_.notebookRecordset);
}

bool ProgramData::WriteDigest(LockFile file, const QString &digest) {
  switch (file) {
    case LockFile::Reminders:
      return reminders_.IsOpen() && reminders_.WriteLockDigest(digest);
    case LockFile::AddressBook:
      return WriteLockDigest(shared_.addressBookRecordset, digest);
    case LockFile::Notebook:
      break;
  }
  return WriteLockDigest(shared_.notebookRecordset, digest);
}

}  // namespace quellora
