#pragma once

#include <QString>

namespace quellora {

// "what path: the text of errno", for messages about a failed file operation.
QString ErrnoText(const QString &what, const QString &path);

// Flushes a file's data to the disk.
bool SyncFile(const QString &path, QString *error);
// Flushes the folder holding path, so a rename or unlink in it survives a power cut.
bool SyncParentFolder(const QString &path, QString *error);
// Moves a synced file over target in one step and syncs the folder (best effort).
bool ReplaceFileAtomically(const QString &source, const QString &target, QString *error);
// Moves a synced file to target only when target does not exist (false, source kept, when it
// does); the folder is synced.
bool PlaceFileAtomically(const QString &source, const QString &target, QString *error);
// A name in the folder of path that no file has yet, for a sibling temporary file.
QString SiblingTempName(const QString &path, const QString &tag);

}  // namespace quellora
