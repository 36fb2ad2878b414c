/*
 * Replaces the running process with quellora-cli-full, found next to the program's own file
 * through /proc/self/exe and QUELLORA_FULL_CLI_FROM_BIN, and passes argv unchanged. It returns
 * only when that fails.
 */
#include "cli/CliMain.h"
#include "cli/CliOutput.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>

#include <unistd.h>

namespace quellora::cli {

int HandOnToFullCli(const QString &name, const CliContext &, char *argv[]) {
  // The running program's own file, not argv[0]: quellora-cli may have been found on PATH or
  // through a link.
  char self[PATH_MAX];
  // One byte is held back for the terminating null, because readlink does not write one.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    return Fail(QStringLiteral("cannot find where quellora-cli is installed, which the command "
                               "%1 needs: %2")
                    .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
  }
  self[length] = '\0';
  QByteArray folder(self, length);
  // Keeps the folder with its trailing slash, so /usr/bin/quellora-cli becomes /usr/bin/ before
  // the relative path is appended and cleaned.
  folder.truncate(folder.lastIndexOf('/') + 1);
  const QString helper = QDir::cleanPath(QFile::decodeName(folder + QUELLORA_FULL_CLI_FROM_BIN));
  // Anything still buffered would be lost once execv replaces the process.
  std::fflush(stdout);
  execv(QFile::encodeName(helper).constData(), argv);
  const int error = errno;
  return Fail(QStringLiteral("cannot run %1, which the command %2 needs: %3")
                  .arg(helper, name, QString::fromLocal8Bit(std::strerror(error))));
}

}  // namespace quellora::cli
