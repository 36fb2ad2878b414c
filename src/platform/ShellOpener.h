#pragma once

#include <QString>
#include <QUrl>

namespace quellora {

// What the desktop does with a reminder's program, file or web address.
class ShellOpener {
 public:
  virtual ~ShellOpener() = default;

  // Opens a file or an address with the desktop's default application. False when nothing
  // could be asked to open it.
  virtual bool OpenUrl(const QUrl &url) = 0;

  // Starts `program` without arguments and without a shell, in `workingDirectory`, and does not
  // wait for it. False when it could not be started.
  virtual bool StartProgram(const QString &program, const QString &workingDirectory) = 0;
};

// Opens `target` the way the desktop's file manager would: an address with a scheme opens with
// its default application; a regular executable file is started directly, in its own folder;
// any other existing file or folder opens with its default application. A path where nothing
// exists, or an empty target, opens nothing. True when something was started or opened.
bool OpenWithShell(ShellOpener &shell, const QString &target);

// The address to open for a reminder's web page: unchanged when it names its scheme
// ("https://…", "ftp://…"), otherwise with "http://" in front. Surrounding blanks are dropped;
// an empty address stays empty.
QString WebAddressUrl(const QString &address);

// Opens a reminder's web page (see WebAddressUrl); an empty address opens nothing.
bool OpenWebAddress(ShellOpener &shell, const QString &address);

}  // namespace quellora
