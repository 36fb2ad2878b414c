#pragma once

#include <QString>

namespace quellora {

// Holds an exclusive flock on a file of the home for the life of the object, so one copy of the
// program runs per home. The kernel drops the lock when the process ends, however it ends.
class InstanceLock {
 public:
  explicit InstanceLock(const QString &lockFilePath);
  ~InstanceLock();
  InstanceLock(const InstanceLock &) = delete;
  InstanceLock &operator=(const InstanceLock &) = delete;

  // True when this object holds the lock; false when another copy holds it or the file cannot
  // be opened (then Error() says why).
  bool Held() const { return fd_ >= 0; }
  bool HeldByAnother() const { return heldByAnother_; }
  QString Error() const { return error_; }

 private:
  int fd_ = -1;
  bool heldByAnother_ = false;
  QString error_;
};

}  // namespace quellora
