#pragma once

#include <QString>
#include <QStringList>

namespace quellora {

class SettingsStore;
class SingleInstance;
struct HomePaths;

// One copy per home. Answers false for a second copy, after leaving its signal ([cx] yyx) for
// the first copy, which shows its main window within a second. When no lock can be taken the
// program runs on and the reason joins `problems`.
bool ClaimHome(SingleInstance &instance, SettingsStore &settings, const QString &home,
               QStringList &problems);

// The message for a home the program cannot write to ("" when it can): the program still runs
// on what it can read, but the user must know that nothing they change will be kept.
QString ReadOnlyHomeMessage(const HomePaths &paths);

}  // namespace quellora
