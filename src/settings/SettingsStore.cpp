#include "settings/SettingsStore.h"

#include "settings/IniDocument.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <utility>

namespace quellora {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

class FileLock {
 public:
  explicit FileLock(const QByteArray &path)
      : fd_(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!fd_.Valid()) return;
    int rc;
    do {
      rc = ::flock(fd_.Get(), LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    locked_ = rc == 0;
  }
  ~FileLock() {
    if (locked_) ::flock(fd_.Get(), LOCK_UN);
  }
  FileLock(const FileLock &) = delete;
  FileLock &operator=(const FileLock &) = delete;
  bool Locked() const { return locked_; }

 private:
  FileDescriptor fd_;
  bool locked_ = false;
};

QByteArray ReadAll(const QString &path) {
  // Opening a FIFO or a device for reading could block the program or never end.
  if (!QFileInfo(path).isFile()) return QByteArray();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

QString ErrnoText(const char *what, const QByteArray &path) {
  return QStringLiteral("%1 %2: %3")
      .arg(QString::fromUtf8(what), QString::fromLocal8Bit(path),
           QString::fromLocal8Bit(std::strerror(errno)));
}

bool WriteFully(int fd, const QByteArray &data) {
  const char *p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// Writes to a fresh temporary file beside the target, flushes it to disk and renames it over
// the target; a failure at any step leaves the target as it was.
bool ReplaceAtomically(const QString &path, const QByteArray &data, QString *error) {
  const QByteArray target = QFile::encodeName(path);
  QByteArray tempName = target + ".XXXXXX";
  FileDescriptor fd(::mkstemp(tempName.data()));
  if (!fd.Valid()) {
    *error = ErrnoText("cannot create a temporary file for", target);
    return false;
  }
  // Keep the mode of the file being replaced; a new file is private to the user.
  struct stat old {};
  ::fchmod(fd.Get(), ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0600);
  bool ok = WriteFully(fd.Get(), data) && ::fsync(fd.Get()) == 0;
  if (!ok) *error = ErrnoText("cannot write", tempName);
  if (::close(fd.Release()) != 0 && ok) {
    ok = false;
    *error = ErrnoText("cannot close", tempName);
  }
  if (ok && ::rename(tempName.constData(), target.constData()) != 0) {
    ok = false;
    *error = ErrnoText("cannot replace", target);
  }
  if (!ok) {
    ::unlink(tempName.constData());
    return false;
  }
  const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
  FileDescriptor dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.Valid()) ::fsync(dirFd.Get());
  return true;
}

}  // namespace

SettingsStore::SettingsStore(QString iniPath) : iniPath_(std::move(iniPath)) {}

QString SettingsStore::ReadSetting(const QString &section, const QString &key) const {
  return IniDocument::Parse(ReadAll(iniPath_)).Value(section, key).value_or(QString());
}

bool SettingsStore::WriteSetting(const QString &section, const QString &key, const QString &value) {
  if (!IniDocument::IsValidSection(section) || !IniDocument::IsValidKey(key) ||
      !IniDocument::IsValidValue(value)) {
    lastError_ = QStringLiteral("[%1] %2: name or value cannot be stored").arg(section, key);
    return false;
  }
  const FileLock lock(QFile::encodeName(iniPath_) + ".lock");
  if (!lock.Locked()) {
    lastError_ = QStringLiteral("cannot lock %1.lock").arg(iniPath_);
    return false;
  }
  // Read again under the lock: another process may have written since our last look.
  IniDocument doc = IniDocument::Parse(ReadAll(iniPath_));
  if (doc.Value(section, key) == value) {
    lastError_.clear();
    return true;
  }
  doc.SetValue(section, key, value);
  QString error;
  if (!ReplaceAtomically(iniPath_, doc.ToUtf8(), &error)) {
    lastError_ = error;
    return false;
  }
  lastError_.clear();
  return true;
}

}  // namespace quellora
