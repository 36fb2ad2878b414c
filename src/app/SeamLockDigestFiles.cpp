/*
 * Routes the lock's digest reads and writes to callbacks wired per file and indexed by the
 * LockFile value; an unwired file reads as an empty digest and refuses writes.
 */
#include "app/SeamLockDigestFiles.h"

namespace quellora {

void SeamLockDigestFiles::Wire(LockFile file, Access access) {
  access_[static_cast<int>(file)] = std::move(access);
}

QString SeamLockDigestFiles::ReadDigest(LockFile file) {
  const Access &a = access_[static_cast<int>(file)];
  return a.read ? a.read() : QString();
}

bool SeamLockDigestFiles::WriteDigest(LockFile file, const QString &digest) {
  const Access &a = access_[static_cast<int>(file)];
  return a.write ? a.write(digest) : false;
}

}  // namespace quellora
