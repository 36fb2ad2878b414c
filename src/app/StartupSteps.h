#pragma once

#include <QString>
#include <QStringList>

namespace quellora {

class SettingsStore;
class SingleInstance;
struct HomePaths;

// One copy per home. Answers false for a second copy, after signalling the first copy, which
// brings up its main window within a second: through the single-instance socket, or where that
// cannot be reached through [cx] yyx (when that cannot be written either, the reason joins
// `problems`). When no lock can be taken the program runs on and the reason joins `problems`.
bool ClaimHome(SingleInstance &instance, SettingsStore &settings, const QString &home,
               QStringList &problems);

// Rewrites a config.ini that was no text (it is kept as config.ini.bad) and answers the message
// that tells the user their settings went back to the defaults ("" when the file was sound).
QString RepairDamagedSettings(SettingsStore &settings);

// The message for a home the program cannot write to ("" when it can): the program still runs
// on what it can read, but the user must know that nothing they change will be kept.
QString ReadOnlyHomeMessage(const HomePaths &paths);

}  // namespace quellora
