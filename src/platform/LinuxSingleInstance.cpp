#include "platform/LinuxSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quellora {
namespace {

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

LinuxSingleInstance::~LinuxSingleInstance() {
  if (fd_ >= 0) ::close(fd_);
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
  fd_ = fd;
  lockFile_ = path;
  error_.clear();
  return InstanceClaim::Held;
}

InstanceClaim LinuxSingleInstance::Claim(const QString &home) {
  if (fd_ >= 0) return InstanceClaim::Held;
  const QString inHome = QDir(home).filePath(QStringLiteral(".quellora.lock"));
  const InstanceClaim claim = ClaimFile(inHome, true);
  if (claim != InstanceClaim::Unavailable || QFileInfo::exists(inHome)) return claim;
  const QString homeError = error_;
  const QString fallback = RuntimeLockFile(home);
  if (fallback.isEmpty()) return InstanceClaim::Unavailable;
  const InstanceClaim second = ClaimFile(fallback, true);
  if (second == InstanceClaim::Unavailable) error_ = homeError + QStringLiteral("; ") + error_;
  return second;
}

}  // namespace quellora
