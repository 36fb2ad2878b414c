#pragma once

#include "platform/SingleInstance.h"

namespace quellora {

// An exclusive flock on the lock file `.quellora.lock` in the home; the kernel drops it when the
// process ends, however it ends. A read-only home where that file does not exist yet takes the
// lock in $XDG_RUNTIME_DIR instead, under a name made from the home's path, so every copy on that
// home still meets the same lock.
class LinuxSingleInstance final : public SingleInstance {
 public:
  LinuxSingleInstance() = default;
  ~LinuxSingleInstance() override;
  LinuxSingleInstance(const LinuxSingleInstance &) = delete;
  LinuxSingleInstance &operator=(const LinuxSingleInstance &) = delete;

  InstanceClaim Claim(const QString &home) override;
  QString Error() const override { return error_; }
  // The file whose lock is held ("" when none).
  QString LockFile() const { return lockFile_; }

  // The fallback lock file of a home in $XDG_RUNTIME_DIR ("" when that is not set).
  static QString RuntimeLockFile(const QString &home);

 private:
  InstanceClaim ClaimFile(const QString &path, bool create);

  int fd_ = -1;
  QString lockFile_;
  QString error_;
};

}  // namespace quellora
