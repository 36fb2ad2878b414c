/*
 * Stores digest copies by LockFile index; a refused write leaves the copy unchanged and reports
 * false.
 */
#include "lock/MemoryLockDigestFiles.h"

namespace quellora {

MemoryLockDigestFiles::MemoryLockDigestFiles(const QString &digest)
    : digests_{digest, digest, digest} {}

bool MemoryLockDigestFiles::WriteDigest(LockFile file, const QString &digest) {
  if (refuse_[Index(file)]) return false;
  digests_[Index(file)] = digest;
  return true;
}

}  // namespace quellora
