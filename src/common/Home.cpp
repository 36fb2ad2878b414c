/*
 * Decides the program's home folder from the --home option, the environment or the user's home,
 * derives the paths of the files and folders inside it, and creates the folders. ResolveHome's
 * answer feeds PathsOf, whose paths EnsureHomeFolders then makes on disk.
 */
#include "common/Home.h"

#include <QDir>
#include <QFileInfo>

namespace quellora {

QString ResolveHome(const QString &homeOption) {
  QString chosen = homeOption;
  if (chosen.isEmpty()) chosen = qEnvironmentVariable("QUELLORA_HOME");
  if (chosen.isEmpty()) {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) chosen = xdg + QStringLiteral("/quellora");
  }
  if (chosen.isEmpty()) chosen = QDir::homePath() + QStringLiteral("/.local/share/quellora");
  // absolutePath turns a relative choice into one under the working folder; cleanPath then removes
  // "." and ".." parts and doubled slashes.
  return QDir::cleanPath(QDir(chosen).absolutePath());
}

QString HomeOptionProblem(const QString &given) {
  if (given.isEmpty()) return QStringLiteral("--home needs a folder, not an empty text");
  if (given.contains(QChar::ReplacementCharacter)) {
    return QStringLiteral("the folder given with --home is not valid in the locale's encoding");
  }
  return QString();
}

HomePaths PathsOf(const QString &home) {
  // Cleaning first keeps a trailing slash from doubling: "/h/" becomes "/h", so configFile is
  // "/h/config.ini".
  const QString base = QDir::cleanPath(home);
  HomePaths p;
  p.home = base;
  p.configFile = base + QStringLiteral("/config.ini");
  p.holidaysFile = base + QStringLiteral("/holidays.tsv");
  p.dataDir = base + QStringLiteral("/data");
  p.skinDir = base + QStringLiteral("/Skin");
  p.reminderDb = p.dataDir + QStringLiteral("/tx.dat");
  p.addressBookDb = p.dataDir + QStringLiteral("/txl.dat");
  p.notebookDb = p.dataDir + QStringLiteral("/jsb.dat");
  return p;
}

bool EnsureHomeFolders(const HomePaths &paths, QString *error) {
  // The folders are checked in this order and the first failure stops the loop with its message.
  for (const QString &dir : {paths.home, paths.dataDir, paths.skinDir}) {
    const QFileInfo info(dir);
    // Something other than a folder at one of these names is refused rather than used.
    if (info.exists() && !info.isDir()) {
      if (error) *error = QStringLiteral("%1 exists and is not a folder").arg(dir);
      return false;
    }
    if (!info.exists() && !QDir().mkpath(dir)) {
      if (error) *error = QStringLiteral("cannot create the folder %1").arg(dir);
      return false;
    }
  }
  return true;
}

}  // namespace quellora
