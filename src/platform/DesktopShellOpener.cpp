/*
 * Hands URLs to the desktop's default handler and starts programs detached, with no arguments, in
 * the given directory, answering whether each began.
 */
#include "platform/DesktopShellOpener.h"

#include <QDesktopServices>
#include <QProcess>

namespace quellora {

bool DesktopShellOpener::OpenUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool DesktopShellOpener::StartProgram(const QString &program, const QString &workingDirectory) {
  return QProcess::startDetached(program, {}, workingDirectory);
}

}  // namespace quellora
