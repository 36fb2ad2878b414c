#pragma once

#include <QString>

#include <optional>

namespace quellora {

// The reminder file's identity and count of completed syncs, kept outside the file as well, in
// a small file beside it that backup and restore never copy: when the file's own pair differs,
// the file is not the one the last sync left (a restored backup, a conversion, a replacement).
struct SyncAnchor {
  QString identity;
  qint64 counter = 0;
  bool operator==(const SyncAnchor &) const = default;
};

// Where the anchor of the reminder file at `reminderDbPath` lives.
QString SyncAnchorPath(const QString &reminderDbPath);
// Nothing when the file is missing or does not read as an anchor.
std::optional<SyncAnchor> ReadSyncAnchor(const QString &path);
// Replaces the file in one step; false when it could not be written.
bool WriteSyncAnchor(const QString &path, const SyncAnchor &anchor);

}  // namespace quellora
