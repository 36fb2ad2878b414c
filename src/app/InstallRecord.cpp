#include "app/InstallRecord.h"

#include "app/ProgramVersion.h"
#include "common/Home.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "skin/SkinStore.h"

#include <QDir>
#include <QSettings>

namespace quellora {
namespace {

// The values of the per-user store QSettings("Kelvane", "quelra").
const QString kRegistryPath = QStringLiteral("Path");
const QString kRegistryName = QStringLiteral("name");
const QString kRegistryVersion = QStringLiteral("Version");

}  // namespace

bool InstallIsCurrent(const QSettings &registry, const SettingsStore &store) {
  if (registry.value(kRegistryVersion).toString() != kProgramVersion) return false;
  return ReadText(store, settingkeys::kInstalledVersion) == kProgramVersion;
}

void RecordInstall(QSettings &registry, SettingsStore &store, const QString &programFolder) {
  QString folder = programFolder;
  if (!folder.endsWith(u'/')) folder += u'/';
  registry.setValue(kRegistryPath, folder);
  registry.setValue(kRegistryName, kProductName);
  registry.setValue(kRegistryVersion, kProgramVersion);
  registry.sync();
  WriteTextBestEffort(store, settingkeys::kSkinName, QString::fromUtf8(kFirstBuiltInSkin.name));
  WriteTextBestEffort(store, settingkeys::kInstalledVersion, kProgramVersion);
}

QString PurpleSkinFile(const HomePaths &paths) {
  return QDir(paths.skinDir).filePath(QString::fromUtf8(kFirstBuiltInSkin.file));
}

QString ChooseSkinFile(SettingsStore &store, const HomePaths &paths) {
  const SettingKey &key = settingkeys::kSkinName;
  // Read as stored: a name that is none of the three leaves the skin file unset (the painters
  // keep their built-in look) instead of reading as the default.
  auto stored = [&] { return ReadStoredText(store, key); };
  if (stored().isEmpty())
    WriteTextBestEffort(store, key, QString::fromUtf8(kFirstBuiltInSkin.name));
  const QString file = BuiltInSkinFileOf(stored());
  return file.isEmpty() ? QString() : QDir(paths.skinDir).filePath(file);
}

}  // namespace quellora
