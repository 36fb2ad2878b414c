#pragma once

#include "lock/LockDigestFiles.h"

#include <functional>

namespace quellora {

// The lock's view of the three data files, each reached through the part that owns the file:
// the reminder store for the reminder file, the address-book and notebook recordsets for theirs.
// A file whose access is not wired has no digest and cannot be written.
class SeamLockDigestFiles final : public LockDigestFiles {
 public:
  struct Access {
    std::function<QString()> read;
    std::function<bool(const QString &)> write;
  };

  void Wire(LockFile file, Access access);
  QString ReadDigest(LockFile file) override;
  bool WriteDigest(LockFile file, const QString &digest) override;

 private:
  Access access_[3];
};

}  // namespace quellora
