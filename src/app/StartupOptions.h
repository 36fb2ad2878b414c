#pragma once

#include <QString>
#include <QStringList>

namespace quellora {

struct StartupOptions {
  QString homeOption;      // --home DIR (empty when not given)
  bool autostart = false;  // the first argument is "aa": no splash, no main window
  QString error;           // a usage error, e.g. --home without a folder
};

// Reads the arguments after the program name. "--home DIR" and "--home=DIR" may stand anywhere;
// of the others only the first is examined.
StartupOptions ParseStartupOptions(const QStringList &arguments);

}  // namespace quellora
