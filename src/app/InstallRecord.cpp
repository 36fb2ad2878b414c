#include "app/InstallRecord.h"

#include "app/ProgramVersion.h"
#include "common/Home.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QSettings>

namespace quellora {
namespace {

// The values of the per-user store QSettings("Kelvane", "quelra").
const QString kRegistryPath = QStringLiteral("Path");
const QString kRegistryName = QStringLiteral("name");
const QString kRegistryVersion = QStringLiteral("Version");

const QString kPurple = QStringLiteral("紫色");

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
  WriteText(store, settingkeys::kSkinName, kPurple);
  WriteText(store, settingkeys::kInstalledVersion, kProgramVersion);
}

QString PurpleSkinFile(const HomePaths &paths) {
  return QDir(paths.skinDir).filePath(QStringLiteral("purple.cskn"));
}

QString ChooseSkinFile(SettingsStore &store, const HomePaths &paths) {
  const SettingKey &key = settingkeys::kSkinName;
  // Read as stored: a name that is none of the three leaves the skin file unset (the painters
  // keep their built-in look) instead of reading as the default.
  auto stored = [&] { return ReadStoredText(store, key); };
  if (stored().isEmpty()) WriteText(store, key, kPurple);
  const QString name = stored();
  QString file;
  if (name == kPurple) file = QStringLiteral("purple.cskn");
  if (name == u"蓝色") file = QStringLiteral("blue.cskn");
  if (name == u"橙色") file = QStringLiteral("orange.cskn");
  return file.isEmpty() ? QString() : QDir(paths.skinDir).filePath(file);
}

}  // namespace quellora
