/*
 * Keeps the anchor as a small text file beside the reminder file, with the identity on the first
 * line and the counter on the second. A save file replaces it in one step, and reading rejects
 * anything that lacks either line, a number or an identity.
 */
#include "sync/SyncAnchor.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quellora {

QString SyncAnchorPath(const QString &reminderDbPath) {
  const QFileInfo file(reminderDbPath);
  return file.absolutePath() + QLatin1Char('/') + file.fileName() + QStringLiteral(".sync-anchor");
}

std::optional<SyncAnchor> ReadSyncAnchor(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Only the first 4096 bytes are read. A file with no newline splits into a single piece and is
  // rejected by the next check.
  const QList<QByteArray> lines = file.read(4096).split('\n');
  if (lines.size() < 2) return std::nullopt;
  bool ok = false;
  SyncAnchor anchor{QString::fromUtf8(lines[0].trimmed()), lines[1].trimmed().toLongLong(&ok)};
  if (!ok || anchor.identity.isEmpty()) return std::nullopt;
  return anchor;
}

bool WriteSyncAnchor(const QString &path, const SyncAnchor &anchor) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(anchor.identity.toUtf8() + '\n' + QByteArray::number(anchor.counter) + '\n');
  return file.commit();
}

}  // namespace quellora
