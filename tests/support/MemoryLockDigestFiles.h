#pragma once

#include "lock/LockDigestFiles.h"

namespace quellora {

// Digest copies held in memory, for tests of the lock and of the pages that use it. Each file
// can be made to refuse writes; an empty copy stands for a file that could not be opened.
class MemoryLockDigestFiles final : public LockDigestFiles {
 public:
  // All three copies start as `digest` (e.g. the digest of the initial password).
  explicit MemoryLockDigestFiles(const QString &digest = QString())
      : digests_{digest, digest, digest} {}

  QString ReadDigest(LockFile file) override { return digests_[Index(file)]; }
  bool WriteDigest(LockFile file, const QString &digest) override {
    if (refuse_[Index(file)]) return false;
    digests_[Index(file)] = digest;
    return true;
  }

  void Set(LockFile file, const QString &digest) { digests_[Index(file)] = digest; }
  void RefuseWrites(LockFile file, bool refuse = true) { refuse_[Index(file)] = refuse; }

 private:
  static int Index(LockFile file) { return static_cast<int>(file); }
  QString digests_[3];
  bool refuse_[3] = {false, false, false};
};

}  // namespace quellora
