#pragma once

#include <QString>

namespace quellora {

// config.ini of the home. Every call goes to the file: there is no cache, so a value written by
// another process is seen at the next read. Writes replace the file atomically under an flock
// on a side lock file, so a crash never leaves half a file and two processes writing at once
// lose no key.
class SettingsStore {
 public:
  explicit SettingsStore(QString iniPath);

  // The value, or "" when the file, the section or the key is missing or unreadable.
  QString ReadSetting(const QString &section, const QString &key) const;
  // Creates the file, section or key as needed. False, with the old file untouched, when the
  // file cannot be replaced or a name or the value cannot be stored in the format (a line
  // break, "]" in a section name, "=" in a key).
  bool WriteSetting(const QString &section, const QString &key, const QString &value);

  const QString &Path() const { return iniPath_; }
  QString LastError() const { return lastError_; }

 private:
  QString iniPath_;
  QString lastError_;
};

}  // namespace quellora
