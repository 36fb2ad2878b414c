#include "settings/SettingsStore.h"

#include "common/FileDescriptor.h"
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

int FlockRetryingInterrupts(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

class FileLock {
 public:
  explicit FileLock(const QByteArray &path) {
    // The lock file is removed at a clean exit, under its lock: whoever waited for the lock on
    // the removed file takes the lock of the path afresh.
    for (int attempt = 0; attempt < 100; ++attempt) {
      FileDescriptor fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
      if (!fd.Valid() || FlockRetryingInterrupts(fd.Get(), LOCK_EX) != 0) return;
      if (PathNamesOpenFile(path, fd.Get())) {
        fd_ = fd.Release();
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock &) = delete;
  FileLock &operator=(const FileLock &) = delete;
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

QByteArray LockPathOf(const QString &iniPath) { return QFile::encodeName(iniPath) + ".lock"; }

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
// Answers the keepsake's path ("" when none could be made).
QString KeepAsBad(const QString &target) {
  const QByteArray from = QFile::encodeName(target);
  for (int n = 1; n < 100; ++n) {
    const QByteArray to = from + ".bad" + (n == 1 ? QByteArray() : "." + QByteArray::number(n));
    if (::link(from.constData(), to.constData()) == 0) return QFile::decodeName(to);
    if (errno == EEXIST) continue;
    // No hard links on this file system: a copy, never over an existing file.
    return QFile::copy(target, QFile::decodeName(to)) ? QFile::decodeName(to) : QString();
  }
  return QString();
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
  QString value = document.Value(section, key).value_or(QString());
  looked_.insert(name, value);
  return value;
}

bool SettingsStore::WriteSetting(const QString &section, const QString &key, const QString &value) {
  return WriteSettings({{section, key, value}});
}

bool SettingsStore::WriteSettings(const QList<Entry> &entries) {
  for (const Entry &e : entries) {
    if (!IniDocument::IsValidSection(e.section) || !IniDocument::IsValidKey(e.key) ||
        !IniDocument::IsValidValue(e.value)) {
      lastError_ = QStringLiteral("[%1] %2: name or value cannot be stored").arg(e.section, e.key);
      return false;
    }
  }
  const FileLock lock(LockPathOf(iniPath_));
  if (!lock.Locked()) {
    lastError_ = QStringLiteral("cannot lock %1.lock").arg(iniPath_);
    return false;
  }
  // Read again under the lock unless nothing changed since our last look: another process may
  // have written.
  IniDocument doc = Current();
  bool changed = false;
  for (const Entry &e : entries) {
    if (doc.Value(e.section, e.key) == e.value) continue;
    doc.SetValue(e.section, e.key, e.value);
    changed = true;
  }
  if (!changed) {
    lastError_.clear();
    return true;
  }
  return Store(doc);
}

bool SettingsStore::RepairDamagedFile() {
  const FileLock lock(LockPathOf(iniPath_));
  if (!lock.Locked()) {
    lastError_ = QStringLiteral("cannot lock %1.lock").arg(iniPath_);
    return false;
  }
  const IniDocument doc = Current();
  if (doc.IsText()) {
    lastError_.clear();
    return true;
  }
  return Store(doc);
}

bool SettingsStore::Store(const IniDocument &doc) {
  const QString target = WriteTarget(iniPath_);
  if (!doc.IsText() && QFileInfo(target).isFile()) damagedFileKept_ = KeepAsBad(target);
  const QByteArray bytes = doc.ToUtf8();
  QString error;
  if (!ReplaceAtomically(target, bytes, &error)) {
    lastError_ = error;
    return false;
  }
  // The file now holds what was written (no other writer gets past the lock), so the next read
  // needs no parse.
  Replace(IniDocument::Parse(bytes), StampOf(encodedPath_));
  ++fileWrites_;
  lastError_.clear();
  return true;
}

void SettingsStore::RemoveLockFile() const {
  const QByteArray path = LockPathOf(iniPath_);
  FileDescriptor fd(::open(path.constData(), O_RDWR | O_CLOEXEC));
  if (!fd.Valid()) return;
  // A process that holds the lock is writing; it, or the next exit, removes the file.
  if (FlockRetryingInterrupts(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;
  if (PathNamesOpenFile(path, fd.Get())) ::unlink(path.constData());
}

}  // namespace quellora
