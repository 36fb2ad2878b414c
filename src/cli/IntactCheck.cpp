#include "cli/CliCommands.h"
#include "db/DbConnection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace quellora::cli {
namespace {

// The engine's file header: 100 bytes at the start of every database file.
struct Header {
  bool valid = false;
  quint32 changeCounter = 0;
  QString problem;
};

quint32 BigEndian32(const char *p) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  return (quint32{u[0]} << 24) | (quint32{u[1]} << 16) | (quint32{u[2]} << 8) | quint32{u[3]};
}

// Read while the engine holds its read lock: a writer cannot be half-way through the file then,
// and a journal that an interrupted writer left has been rolled back.
Header ReadHeader(QFile &file, qint64 size) {
  Header header;
  const QByteArray bytes = file.seek(0) ? file.read(100) : QByteArray();
  if (bytes.size() < 100 || !bytes.startsWith(QByteArrayView("SQLite format 3\0", 16))) {
    header.problem = QStringLiteral("file is not a database");
    return header;
  }
  const auto *u = reinterpret_cast<const unsigned char *>(bytes.constData());
  const quint32 pageSize = u[16] == 0 && u[17] == 1 ? 65536u : (quint32{u[16]} << 8) | u[17];
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0) {
    header.problem = QStringLiteral("database disk image is malformed (size)");
    return header;
  }
  header.changeCounter = BigEndian32(bytes.constData() + 24);
  // The page count in the header is kept only when its "valid for" number matches the change
  // counter; then it must agree with the file's size.
  const quint32 pages = BigEndian32(bytes.constData() + 28);
  if (BigEndian32(bytes.constData() + 92) == header.changeCounter && pages != 0 &&
      qint64{pages} * pageSize != size) {
    header.problem = QStringLiteral("database disk image is malformed (page count)");
    return header;
  }
  header.valid = true;
  return header;
}

QString CacheFile() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) return {};
    base = home + QStringLiteral("/.cache");
  }
  return base + QStringLiteral("/quellora/intact-files");
}

}  // namespace

bool CheckFileIntact(const QString &path, QString *problem) {
  // Opened before the engine takes its lock and closed after the engine has let it go: closing
  // any descriptor of a file drops every lock this process holds on it.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *problem = file.errorString();
    return false;
  }
  DbConnection connection;
  const auto failed = [&](const QString &reason) {
    *problem = reason;
    connection.Close();
    return false;
  };
  // The first read of a transaction waits for a writer's lock (the busy timeout) and rolls back
  // what an interrupted writer left; until the transaction ends, no writer can change the file.
  if (!connection.OpenToRead(path) || !connection.Execute(QStringLiteral("BEGIN")) ||
      !connection.Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
    return failed(connection.LastErrorText());
  }
  struct stat st {};
  if (::fstat(file.handle(), &st) != 0) return failed(QStringLiteral("cannot read the file"));
  const Header header = ReadHeader(file, st.st_size);
  if (!header.valid) return failed(header.problem);
  const QString canonical = QFileInfo(path).canonicalFilePath();
  const QByteArray line = QFile::encodeName(canonical) + '\t' + QByteArray::number(st.st_dev) +
                          '\t' + QByteArray::number(st.st_ino) + '\t' +
                          QByteArray::number(static_cast<qint64>(st.st_size)) + '\t' +
                          QByteArray::number(static_cast<qint64>(st.st_mtim.tv_sec)) + '.' +
                          QByteArray::number(static_cast<qint64>(st.st_mtim.tv_nsec)) + '\t' +
                          QByteArray::number(header.changeCounter);
  const QString cachePath = CacheFile();
  QByteArray cached;
  if (!cachePath.isEmpty()) {
    QFile cache(cachePath);
    // A handful of homes at most; anything larger is not ours and is ignored.
    if (cache.open(QIODevice::ReadOnly) && cache.size() < (1 << 20)) cached = cache.readAll();
  }
  const QList<QByteArray> lines = cached.split('\n');
  if (lines.contains(line)) {
    connection.Close();
    return true;
  }
  if (!connection.CheckWholeFile()) return failed(connection.LastErrorText());
  connection.Close();
  // A cache that cannot be written (a read-only home) costs the check again next time, nothing
  // more.
  if (cachePath.isEmpty()) return true;
  // One line per file: the file's earlier line goes.
  const QByteArray prefix = QFile::encodeName(canonical) + '\t';
  QByteArray kept;
  for (const QByteArray &old : lines) {
    if (!old.isEmpty() && !old.startsWith(prefix)) kept += old + '\n';
  }
  kept += line + '\n';
  QDir().mkpath(QFileInfo(cachePath).path());
  QSaveFile save(cachePath);
  if (save.open(QIODevice::WriteOnly)) {
    save.write(kept);
    save.commit();
  }
  return true;
}

}  // namespace quellora::cli
