#include "app/ProgramData.h"

#include "common/Home.h"
#include "db/LockDigest.h"

namespace quellora {

ProgramData::ProgramData(const Clock &clock) : reminders_(clock, calendar_) {}

QStringList ProgramData::Open(const HomePaths &paths, const QString &initialLockDigest) {
  return OpenDatabasesAtStartup(
      paths, initialLockDigest,
      [this](const QString &path) {
        return reminders_.Open(QString(), path) == 1 && reminders_.Load();
      },
      shared_);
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
