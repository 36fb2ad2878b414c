#pragma once

#include "platform/Autostart.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quellora {

// Autostart through the user's XDG autostart folder: quelra.desktop in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset). Its Exec line starts the
// executable with the argument "aa" and, when the home is not the standard one, "--home HOME".
class XdgAutostart final : public Autostart {
 public:
  // `executable` is the program's absolute path, `home` its home folder. The entry's place is
  // taken from the environment now.
  XdgAutostart(QString executable, const QString &home);

  bool IsEnabled() const override;
  bool Enable() override;
  bool Disable() override;
  bool RefreshEntry() override;

  QString EntryPath() const { return entryPath_; }
  // The whole entry this copy writes.
  QString EntryText() const;
  // The program and arguments the entry starts.
  QStringList Command() const;

 private:
  QStringList CommandFor(const QString &home) const;
  static QString EntryTextFor(const QStringList &command);
  // The program and arguments the entry on disk starts (nothing when it has no readable Exec).
  std::optional<QStringList> EntryCommand() const;
  bool WriteEntry(const QString &text);

  QString executable_;
  QString home_;
  QString entryPath_;
};

// The value of an Exec key that runs `command` (program first) unchanged: arguments quoted and
// escaped by the Desktop Entry rules, then the value escaped as a desktop-file string.
QString DesktopExecValue(const QStringList &command);

}  // namespace quellora
