#pragma once

#include <QString>

namespace quellora {

// The folder that holds config.ini, the data files and the skins. In order: the --home option,
// $QUELLORA_HOME, $XDG_DATA_HOME/quellora, ~/.local/share/quellora. Empty values are skipped.
// The answer is an absolute, cleaned path.
QString ResolveHome(const QString &homeOption);

struct HomePaths {
  QString home;
  QString configFile;     // config.ini
  QString dataDir;        // data/
  QString skinDir;        // Skin/
  QString reminderDb;     // data/tx.dat
  QString addressBookDb;  // data/txl.dat
  QString notebookDb;     // data/jsb.dat
};

HomePaths PathsOf(const QString &home);

// Creates the home, data and Skin folders when missing. False with a message when one cannot be
// made or exists as something other than a folder.
bool EnsureHomeFolders(const HomePaths &paths, QString *error);

}  // namespace quellora
