#include "app/ProgramData.h"

#include "app/SeamLockDigestFiles.h"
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

void ProgramData::WireLockDigests(SeamLockDigestFiles &files) {
  files.Wire(LockFile::Reminders,
             {[this] { return reminders_.ReadLockDigest(); },
              [this](const QString &digest) { return reminders_.WriteLockDigest(digest); }});
  files.Wire(LockFile::AddressBook,
             {[this] { return ReadLockDigest(shared_.addressBookRecordset); },
              [this](const QString &digest) {
                return WriteLockDigest(shared_.addressBookRecordset, digest);
              }});
  files.Wire(LockFile::Notebook, {[this] { return ReadLockDigest(shared_.notebookRecordset); },
                                  [this](const QString &digest) {
                                    return WriteLockDigest(shared_.notebookRecordset, digest);
                                  }});
}

}  // namespace quellora
