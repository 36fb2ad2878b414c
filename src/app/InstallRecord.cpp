#include "app/InstallRecord.h"

#include "app/StartupOptions.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include "common/Home.h"

#include <QDir>
#include <QSettings>

namespace quellora {

bool InstallIsCurrent(const QSettings &registry, const SettingsStore &store) {
  if (registry.value(QStringLiteral("Version")).toString() != kProgramVersion405) return false;
  return store.ReadSetting(QStringLiteral("qlra"), QStringLiteral("bbh")) == kProgramVersion405;
}

void RecordInstall(QSettings &registry, SettingsStore &store, const QString &programFolder) {
  QString folder = programFolder;
  if (!folder.endsWith(u'/')) folder += u'/';
  registry.setValue(QStringLiteral("Path"), folder);
  registry.setValue(QStringLiteral("name"), kProductName);
  registry.setValue(QStringLiteral("Version"), kProgramVersion405);
  registry.sync();
  store.WriteSetting(QStringLiteral("pf"), QStringLiteral("pfys"), QStringLiteral("紫色"));
  store.WriteSetting(QStringLiteral("qlra"), QStringLiteral("bbh"), kProgramVersion405);
}

}  // namespace quellora

namespace quellora {

QString PurpleSkinFile(const HomePaths &paths) {
  return QDir(paths.skinDir).filePath(QStringLiteral("purple.cskn"));
}

QString ChooseSkinFile(SettingsStore &store, const HomePaths &paths) {
  const QString section = QStringLiteral("pf");
  const QString key = QStringLiteral("pfys");
  if (store.ReadSetting(section, key).isEmpty()) {
    store.WriteSetting(section, key, QStringLiteral("紫色"));
  }
  const QString name = store.ReadSetting(section, key);
  QString file;
  if (name == u"紫色") file = QStringLiteral("purple.cskn");
  if (name == u"蓝色") file = QStringLiteral("blue.cskn");
  if (name == u"橙色") file = QStringLiteral("orange.cskn");
  return file.isEmpty() ? QString() : QDir(paths.skinDir).filePath(file);
}

}  // namespace quellora
