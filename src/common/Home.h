#pragma once

#include <QString>

namespace quellora {

// The folder that holds config.ini, the data files and the skins. In order: the --home option,
// $QUELLORA_HOME, $XDG_DATA_HOME/quellora, ~/.local/share/quellora. Empty values are skipped.
// The answer is an absolute, cleaned path.
QString ResolveHome(const QString &homeOption);

// Checks a folder given with --home: "" when it can be used, else the message. The empty text
// is refused (a script with an unset variable would otherwise act on the default home, that is
// on the user's real reminders), and so is a name whose bytes are not valid in the locale's
// encoding (decoding replaced them, so it would name another folder).
QString HomeOptionProblem(const QString &given);

struct HomePaths {
  QString home;
  QString configFile;     // config.ini
  QString holidaysFile;   // holidays.tsv: the holiday arrangements the user imported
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
