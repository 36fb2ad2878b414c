#pragma once

#include "lock/LockDigestFiles.h"

namespace quellora {

// Digest copies held in memory, for tests of the lock and of the pages that use it. Each file
// can be made to refuse writes.
class MemoryLockDigestFiles final : public LockDigestFiles {
 public:
  // All three copies start as `digest` (e.g. the digest of the initial password).
  explicit MemoryLockDigestFiles(const QString &digest = QString());

  QString ReadDigest(LockFile file) override { return digests_[Index(file)]; }
  bool WriteDigest(LockFile file, const QString &digest) override;

  void Set(LockFile file, const QString &digest) { digests_[Index(file)] = digest; }
  void RefuseWrites(LockFile file, bool refuse = true) { refuse_[Index(file)] = refuse; }

 private:
  static int Index(LockFile file) { return static_cast<int>(file); }
  QString digests_[3];
  bool refuse_[3] = {false, false, false};
};

}  // namespace quellora
