/*
 * Takes a non-blocking exclusive flock on the lock file and keeps the descriptor open while it is
 * held. On failure it records either that another process holds the lock or an error message.
 */
#include "app/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quellora {

InstanceLock::InstanceLock(const QString &lockFilePath) {
  const QByteArray path = lockFilePath.toLocal8Bit();
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = QStringLiteral("cannot open %1: %2")
                 .arg(lockFilePath, QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK means another holder; any other failure is an error. The descriptor is
    // closed either way, so Held() stays false.
    heldByAnother_ = errno == EWOULDBLOCK;
    if (!heldByAnother_) {
      error_ = QStringLiteral("cannot lock %1: %2")
                   .arg(lockFilePath, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(fd);
    return;
  }
  fd_ = fd;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace quellora
