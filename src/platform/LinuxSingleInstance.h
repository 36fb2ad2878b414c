#pragma once

#include "platform/SingleInstance.h"

#include <QByteArray>

namespace quellora {

// An exclusive flock on the lock file `.quellora.lock` in the home; the kernel drops it when the
// process ends, however it ends, and a copy that ends in order removes the file.
// A second start reaches the holder through a socket in $XDG_RUNTIME_DIR named after the home,
// which needs nothing written in the home (it may be read-only). A read-only home where that file
// does not exist yet takes the lock in $XDG_RUNTIME_DIR instead, under a name made from the home's
// path, so every copy on that home still meets the same lock.
class LinuxSingleInstance final : public SingleInstance {
 public:
  LinuxSingleInstance() = default;
  ~LinuxSingleInstance() override;
  LinuxSingleInstance(const LinuxSingleInstance &) = delete;
  LinuxSingleInstance &operator=(const LinuxSingleInstance &) = delete;

  InstanceClaim Claim(const QString &home) override;
  QString Error() const override { return error_; }
  bool SignalHolder(const QString &home) override;
  bool TakeShowRequests() override;
  // The file whose lock is held ("" when none).
  QString LockFile() const { return lockFile_; }

  // The fallback lock file of a home in $XDG_RUNTIME_DIR ("" when that is not set).
  static QString RuntimeLockFile(const QString &home);
  // The socket a holder of the home listens on ("" when $XDG_RUNTIME_DIR is not set).
  static QString RuntimeSocket(const QString &home);

 private:
  InstanceClaim ClaimFile(const QString &path, bool create);
  void ListenForSecondStarts(const QString &home);

  int fd_ = -1;
  int listener_ = -1;
  QByteArray socketPath_;
  QString lockFile_;
  QString error_;
};

}  // namespace quellora
