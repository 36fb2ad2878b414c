/*
 * Wraps the POSIX calls that let file writes survive a crash: fsync of a file or of its folder, a
 * rename that replaces, a move that never overwrites, and free names for temporary siblings. The
 * functions fit one order: write a file named by SiblingTempName, flush it with SyncFile, then
 * move it into place with ReplaceFileAtomically or PlaceFileAtomically, both of which flush the
 * folder afterwards. A failure returns false and leaves an errno message in *error.
 */
#include "common/FileDurability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quellora {
namespace {

bool SyncPath(const QString &path, int flags, QString *error) {
  const QByteArray name = QFile::encodeName(path);
  // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
  const int fd = ::open(name.constData(), flags | O_CLOEXEC);
  if (fd < 0) {
    *error = ErrnoText(QStringLiteral("cannot open"), path);
    return false;
  }
  // fsync works on a folder descriptor too; that is what makes a rename or unlink inside the
  // folder durable.
  const bool ok = ::fsync(fd) == 0;
  // ErrnoText runs before close, so the message reports fsync's errno and not one close might set.
  if (!ok) *error = ErrnoText(QStringLiteral("cannot flush"), path);
  ::close(fd);
  return ok;
}

}  // namespace

QString ErrnoText(const QString &what, const QString &path) {
  // Reads errno when called, so it must come straight after the failing call, before anything else
  // that may change errno.
  return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool SyncFile(const QString &path, QString *error) { return SyncPath(path, O_RDONLY, error); }

bool SyncParentFolder(const QString &path, QString *error) {
  return SyncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY, error);
}

bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error) {
  if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
    *error = ErrnoText(QStringLiteral("cannot replace"), target);
    return false;
  }
  // The move has happened; a folder that cannot be flushed only weakens durability.
  QString ignored;
  SyncParentFolder(target, &ignored);
  return true;
}

bool PlaceFileAtomically(const QString &source, const QString &target, QString *error) {
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(target);
  // link() fails when the target exists, so a file made meanwhile by another process is kept.
  // File systems without hard links get renameat2's no-replace move, and as a last resort a
  // move after an existence check.
  if (::link(from.constData(), to.constData()) == 0) {
    ::unlink(from.constData());
  } else if (errno == EEXIST) {
    *error = ErrnoText(QStringLiteral("cannot create"), target);
    return false;
  } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) !=
             0) {
    // EINVAL or ENOSYS means the file system or kernel lacks the no-replace move, so the plain
    // rename is tried; any other error ends the attempt.
    if ((errno != EINVAL && errno != ENOSYS) || QFileInfo::exists(target) ||
        ::rename(from.constData(), to.constData()) != 0) {
      *error = ErrnoText(QStringLiteral("cannot create"), target);
      return false;
    }
  }
  QString ignored;
  SyncParentFolder(target, &ignored);
  return true;
}

QString SiblingTempName(const QString &path, const QString &tag) {
  for (;;) {
    // Path "/h/data/tx.dat" with tag "new" gives "/h/data/tx.dat.new-" plus 8 lower-case hex
    // digits, zero-padded, from a random 32-bit number.
    QString candidate = QStringLiteral("%1.%2-%3")
                            .arg(path, tag)
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // A candidate is refused when either it or a file with "-journal" appended already exists, and
    // the loop draws a new number.
    if (!QFileInfo::exists(candidate) && !QFileInfo::exists(candidate + "-journal")) {
      return candidate;
    }
  }
}

}  // namespace quellora
