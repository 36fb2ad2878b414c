#pragma once

#include "settings/IniDocument.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace quellora {

// config.ini of the home. Reads come from the parsed file kept in memory, which is read again
// as soon as the file on disk changed (another inode, size or time stamp): the program reads
// settings every second, and a value written by another process is still seen at the next
// read. Writes replace the file atomically under an flock on a side lock file, so a crash never
// leaves half a file and two processes writing at once lose no key; a config.ini that is a
// symbolic link is written through to the link's target. One object serves one thread.
class SettingsStore {
 public:
  explicit SettingsStore(QString iniPath);

  // The value, or "" when the file, the section or the key is missing or unreadable.
  QString ReadSetting(const QString &section, const QString &key) const;
  // Creates the file, section or key as needed. False, with the old file untouched, when the
  // file cannot be replaced or a name or the value cannot be stored in the format (a line
  // break, "]" in a section name, "=" in a key, a value longer than any setting holds). A file
  // that is no text (binary, or lines too long to be settings) is kept beside it as
  // config.ini.bad before the first rewrite, which leaves out what could not be read.
  [[nodiscard]] bool WriteSetting(const QString &section, const QString &key, const QString &value);
  // Several settings in one replacement of the file, as WriteSetting writes one: all of them or,
  // when one cannot be stored, none.
  struct Entry {
    QString section;
    QString key;
    QString value;
  };
  [[nodiscard]] bool WriteSettings(const QList<Entry> &entries);

  // Rewrites a file that is no text at once, keeping it as config.ini.bad, rather than at the
  // first change of a setting. False when it cannot be rewritten.
  [[nodiscard]] bool RepairDamagedFile();
  // The copy of a file that was no text, kept by a write of this object ("" when none was): the
  // user must learn that their settings went back to the defaults.
  const QString &DamagedFileKept() const { return damagedFileKept_; }
  // Removes the side lock file, when no process holds its lock, at a clean exit. Writers that
  // waited for the lock of a removed file take the lock of the path afresh.
  void RemoveLockFile() const;

  const QString &Path() const { return iniPath_; }
  QString LastError() const { return lastError_; }
  // How often the file was read and parsed since construction.
  int FileReads() const { return fileReads_; }
  // How often this object replaced the file since construction.
  int FileWrites() const { return fileWrites_; }

 private:
  // What tells one version of the file from another without reading it.
  struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp &) const = default;
  };
  static FileStamp StampOf(const QByteArray &encodedPath);
  const IniDocument &Current() const;
  // Replaces the file with `doc` under the lock the caller holds.
  [[nodiscard]] bool Store(const IniDocument &doc);
  void Replace(IniDocument document, const FileStamp &stamp) const;

  QString iniPath_;
  QByteArray encodedPath_;  // the path as the system calls take it, encoded once
  QString lastError_;
  QString damagedFileKept_;
  mutable bool cached_ = false;
  mutable FileStamp stamp_;
  mutable IniDocument document_;
  // The values already looked up in document_ (key: section, NUL, key): the program asks for
  // the same few settings every second, and the file seldom changes.
  mutable QHash<QString, QString> looked_;
  mutable int fileReads_ = 0;
  int fileWrites_ = 0;
};

}  // namespace quellora
