#include "platform/LinuxSingleInstance.h"

#include "common/FileDescriptor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quellora {
namespace {

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The name a holder's socket is bound to; false when the path does not fit.
bool SocketAddressOf(const QByteArray &path, sockaddr_un *address) {
  *address = {};
  address->sun_family = AF_UNIX;
  if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address->sun_path)) {
    return false;
  }
  std::memcpy(address->sun_path, path.constData(), static_cast<size_t>(path.size()));
  return true;
}

}  // namespace

LinuxSingleInstance::~LinuxSingleInstance() {
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlink(socketPath_.constData());
  }
  if (fd_ < 0) return;
  // Removed while still locked, so that no copy can take the lock of this file once it is gone
  // from the home (a copy that opened it just before re-checks after locking).
  ::unlink(QFile::encodeName(lockFile_).constData());
  ::close(fd_);
}

QString LinuxSingleInstance::RuntimeSocket(const QString &home) {
  QString lock = RuntimeLockFile(home);
  return lock.isEmpty() ? lock : lock.chopped(5) + QStringLiteral(".sock");
}

QString LinuxSingleInstance::RuntimeLockFile(const QString &home) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime)) return QString();
  // The same home reached through another spelling or a link must meet the same lock.
  QString key = QFileInfo(home).canonicalFilePath();
  if (key.isEmpty()) key = QDir::cleanPath(QDir(home).absolutePath());
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
  return QDir(runtime).filePath(
      QStringLiteral("quellora-%1.lock").arg(QString::fromLatin1(hash.toHex().left(32))));
}

InstanceClaim LinuxSingleInstance::ClaimFile(const QString &path, bool create) {
  const QByteArray name = QFile::encodeName(path);
  // The copy that held the lock removes the file as it ends: a lock taken on the file it
  // removed guards nothing, and the path is tried afresh.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // flock needs no write access, so a lock file left in a home that is now read-only still
    // serves.
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
      fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
      error_ = QStringLiteral("cannot open %1: %2").arg(path, ErrnoText());
      return InstanceClaim::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      if (!busy) error_ = QStringLiteral("cannot lock %1: %2").arg(path, ErrnoText());
      ::close(fd);
      return busy ? InstanceClaim::HeldByAnother : InstanceClaim::Unavailable;
    }
    if (!PathNamesOpenFile(name, fd)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    lockFile_ = path;
    error_.clear();
    return InstanceClaim::Held;
  }
  error_ = QStringLiteral("cannot lock %1: it is replaced again and again").arg(path);
  return InstanceClaim::Unavailable;
}

InstanceClaim LinuxSingleInstance::Claim(const QString &home) {
  if (fd_ >= 0) return InstanceClaim::Held;
  const QString inHome = QDir(home).filePath(QStringLiteral(".quellora.lock"));
  const InstanceClaim claim = ClaimFile(inHome, true);
  if (claim == InstanceClaim::Held) ListenForSecondStarts(home);
  if (claim != InstanceClaim::Unavailable || QFileInfo::exists(inHome)) return claim;
  const QString homeError = error_;
  const QString fallback = RuntimeLockFile(home);
  if (fallback.isEmpty()) return InstanceClaim::Unavailable;
  const InstanceClaim second = ClaimFile(fallback, true);
  if (second == InstanceClaim::Held) ListenForSecondStarts(home);
  if (second == InstanceClaim::Unavailable) error_ = homeError + QStringLiteral("; ") + error_;
  return second;
}

void LinuxSingleInstance::ListenForSecondStarts(const QString &home) {
  const QByteArray path = QFile::encodeName(RuntimeSocket(home));
  sockaddr_un address;
  if (!SocketAddressOf(path, &address)) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // Only the holder of the lock binds this name, so a socket left there is a dead copy's.
  ::unlink(path.constData());
  if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0) {
    ::close(fd);
    return;
  }
  listener_ = fd;
  socketPath_ = path;
}

bool LinuxSingleInstance::SignalHolder(const QString &home) {
  sockaddr_un address;
  if (!SocketAddressOf(QFile::encodeName(RuntimeSocket(home)), &address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The connection itself is the request: it waits in the holder's queue until its next look.
  const bool reached =
      ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
  ::close(fd);
  return reached;
}

bool LinuxSingleInstance::TakeShowRequests() {
  if (listener_ < 0) return false;
  bool asked = false;
  for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    ::close(fd);
    asked = true;
  }
  return asked;
}

}  // namespace quellora
