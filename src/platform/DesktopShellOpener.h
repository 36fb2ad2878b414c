#pragma once

#include "platform/ShellOpener.h"

namespace quellora {

// Opens through the desktop's default applications (QDesktopServices) and starts programs with
// QProcess, never through a shell.
class DesktopShellOpener final : public ShellOpener {
 public:
  bool OpenUrl(const QUrl &url) override;
  bool StartProgram(const QString &program, const QString &workingDirectory) override;
};

}  // namespace quellora
