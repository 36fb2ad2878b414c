#include "settings/SettingsStore.h"

#include "common/FileDurability.h"
#include "settings/IniDocument.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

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

// The file a write must replace: the target of a link (followed to its end, even when it does
// not exist yet), or the path itself.
QString WriteTarget(const QString &path) {
  QString target = path;
  for (int hops = 0; hops < 40; ++hops) {
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    target = info.symLinkTarget();
  }
  return path;  // a loop of links: the rename replaces the link itself
}

// Keeps a file that is about to be rewritten lossily beside it, as NAME.bad (NAME.bad.2, … when
// that is taken: an older keepsake is never replaced). A hard link costs no copy.
void KeepAsBad(const QString &target) {
  const QByteArray from = QFile::encodeName(target);
  for (int n = 1; n < 100; ++n) {
    const QByteArray to = from + ".bad" + (n == 1 ? QByteArray() : "." + QByteArray::number(n));
    if (::link(from.constData(), to.constData()) == 0) return;
    if (errno == EEXIST) continue;
    // No hard links on this file system: a copy, never over an existing file.
    QFile::copy(target, QFile::decodeName(to));
    return;
  }
}

// Writes to a fresh temporary file beside the target, flushes it to disk and renames it over
// the target; a failure at any step leaves the target as it was.
bool ReplaceAtomically(const QString &path, const QByteArray &data, QString *error) {
  const QByteArray target = QFile::encodeName(path);
  QByteArray tempName = target + ".new-XXXXXX";
  FileDescriptor fd(::mkstemp(tempName.data()));
  const QString temp = QFile::decodeName(tempName);
  if (!fd.Valid()) {
    *error = ErrnoText(QStringLiteral("cannot create a temporary file for"), path);
    return false;
  }
  // Keep the mode of the file being replaced; a new file is private to the user.
  struct stat old {};
  ::fchmod(fd.Get(), ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : 0600);
  bool ok = WriteFully(fd.Get(), data) && ::fsync(fd.Get()) == 0;
  if (!ok) *error = ErrnoText(QStringLiteral("cannot write"), temp);
  if (::close(fd.Release()) != 0 && ok) {
    ok = false;
    *error = ErrnoText(QStringLiteral("cannot close"), temp);
  }
  ok = ok && ReplaceFileAtomically(temp, path, error);
  if (!ok) ::unlink(tempName.constData());
  return ok;
}

}  // namespace

SettingsStore::SettingsStore(QString iniPath)
    : iniPath_(std::move(iniPath)), encodedPath_(QFile::encodeName(iniPath_)) {}

SettingsStore::FileStamp SettingsStore::StampOf(const QByteArray &encodedPath) {
  struct stat info {};
  FileStamp stamp;
  if (::stat(encodedPath.constData(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  return stamp;
}

const IniDocument &SettingsStore::Current() const {
  // Taken before the read: a change while reading gives another stamp next time, and so a
  // fresh read.
  const FileStamp now = StampOf(encodedPath_);
  if (!cached_ || !(now == stamp_)) {
    Replace(IniDocument::Parse(ReadAll(iniPath_)), now);
    ++fileReads_;
  }
  return document_;
}

void SettingsStore::Replace(IniDocument document, const FileStamp &stamp) const {
  document_ = std::move(document);
  stamp_ = stamp;
  cached_ = true;
  looked_.clear();
}

QString SettingsStore::ReadSetting(const QString &section, const QString &key) const {
  const IniDocument &document = Current();
  QString name;
  name.reserve(section.size() + key.size() + 1);
  name += section;
  name += QChar(0);
  name += key;
  if (const auto found = looked_.constFind(name); found != looked_.constEnd()) {
    return found.value();
  }
  const QString value = document.Value(section, key).value_or(QString());
  looked_.insert(name, value);
  return value;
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
  // Read again under the lock unless nothing changed since our last look: another process may
  // have written.
  IniDocument doc = Current();
  if (doc.Value(section, key) == value) {
    lastError_.clear();
    return true;
  }
  const QString target = WriteTarget(iniPath_);
  if (!doc.IsText() && QFileInfo(target).isFile()) KeepAsBad(target);
  doc.SetValue(section, key, value);
  const QByteArray bytes = doc.ToUtf8();
  QString error;
  if (!ReplaceAtomically(target, bytes, &error)) {
    lastError_ = error;
    return false;
  }
  // The file now holds what was written (no other writer gets past the lock), so the next read
  // needs no parse.
  Replace(IniDocument::Parse(bytes), StampOf(encodedPath_));
  lastError_.clear();
  return true;
}

}  // namespace quellora
