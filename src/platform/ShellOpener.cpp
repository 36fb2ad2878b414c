#include "platform/ShellOpener.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quellora {
namespace {

// "scheme://": the form in which an address unmistakably names its scheme. A bare "name:" is
// not enough, since "localhost:8080/page" reads as a scheme too.
bool HasAuthorityScheme(const QString &text) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
  return pattern.match(text).hasMatch();
}

}  // namespace

bool OpenWithShell(ShellOpener &shell, const QString &target) {
  if (target.isEmpty()) {
    return false;
  }
  if (HasAuthorityScheme(target)) {
    return shell.OpenUrl(QUrl(target));
  }
  const QFileInfo file(target);
  if (file.exists()) {
    const QString path = file.absoluteFilePath();
    // A file with the executable bit that the system cannot run (a script without an
    // interpreter line) still deserves its default application.
    if (file.isFile() && file.isExecutable() && shell.StartProgram(path, file.absolutePath())) {
      return true;
    }
    return shell.OpenUrl(QUrl::fromLocalFile(path));
  }
  // Addresses such as "mailto:someone@example.com" have a scheme without "//".
  const QUrl url(target);
  if (url.isValid() && url.scheme().size() > 1 && !target.startsWith(QLatin1Char('/'))) {
    return shell.OpenUrl(url);
  }
  return false;
}

QString WebAddressUrl(const QString &address) {
  QString trimmed = address.trimmed();
  if (trimmed.isEmpty() || HasAuthorityScheme(trimmed)) {
    return trimmed;
  }
  return QStringLiteral("http://") + trimmed;
}

bool OpenWebAddress(ShellOpener &shell, const QString &address) {
  const QString url = WebAddressUrl(address);
  return !url.isEmpty() && shell.OpenUrl(QUrl(url));
}

}  // namespace quellora
