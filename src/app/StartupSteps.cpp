#include "app/StartupSteps.h"

#include "common/Home.h"
#include "platform/SingleInstance.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace quellora {

bool ClaimHome(SingleInstance &instance, SettingsStore &settings, const QString &home,
               QStringList &problems) {
  switch (instance.Claim(home)) {
    case InstanceClaim::Held:
      return true;
    case InstanceClaim::HeldByAnother:
      if (!instance.SignalHolder(home) &&
          !WriteFlag(settings, settingkeys::kSecondCopySignal, true)) {
        problems
            << QStringLiteral("无法通知正在运行的Quellora显示主窗口：%1").arg(settings.LastError());
      }
      return false;
    case InstanceClaim::Unavailable:
      break;
  }
  problems << QStringLiteral("无法确认只有一个Quellora在运行：%1").arg(instance.Error());
  return true;
}

QString RepairDamagedSettings(SettingsStore &settings) {
  if (!settings.RepairDamagedFile() || settings.DamagedFileKept().isEmpty()) return QString();
  return QStringLiteral("设置文件已损坏，所有设置已恢复为默认值！原文件已保存为%1。")
      .arg(QDir::toNativeSeparators(settings.DamagedFileKept()));
}

QString ReadOnlyHomeMessage(const HomePaths &paths) {
  QStringList unwritable;
  for (const QString &path : {paths.home, paths.configFile, paths.dataDir, paths.reminderDb,
                              paths.addressBookDb, paths.notebookDb}) {
    const QFileInfo info(path);
    // A missing file is made in its folder, which is checked on its own.
    if (info.exists() && !info.isWritable()) unwritable << QDir::toNativeSeparators(path);
  }
  if (unwritable.isEmpty()) return QString();
  // The box is small: the first place names the problem well enough (a read-only home makes
  // everything in it read-only).
  return QStringLiteral("无法写入%1%2，设置和数据的修改将不能保存！")
      .arg(unwritable.first(), unwritable.size() > 1 ? QStringLiteral("等") : QString());
}

}  // namespace quellora
