#pragma once

#include <QString>

class QSettings;

namespace quellora {

class SettingsStore;

// The version values kept in the per-user store QSettings("Kelvane", "quelra") and in config.ini.
// The install is current when both say the program's version.
bool InstallIsCurrent(const QSettings &registry, const SettingsStore &store);

// Records a first start (or an upgrade): Path, name and Version in the per-user store, the skin
// choice reset to purple, and the version in config.ini.
void RecordInstall(QSettings &registry, SettingsStore &store, const QString &programFolder);

struct HomePaths;

// The skin file the setting [pf] pfys names ("" for a name that is none of the three). An empty
// setting is first reset to purple.
QString ChooseSkinFile(SettingsStore &store, const HomePaths &paths);
// The purple skin file is the one whose absence means the skins must be written again.
QString PurpleSkinFile(const HomePaths &paths);

}  // namespace quellora
