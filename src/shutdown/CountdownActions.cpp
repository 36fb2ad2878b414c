#include "shutdown/CountdownActions.h"

#include "platform/PowerControl.h"
#include "settings/SettingKeys.h"

#include <utility>

namespace quellora {

QString AnnouncementOf(ReminderTask action) {
  switch (action) {
    case ReminderTask::Shutdown:
      return QStringLiteral("离关机时间还有：");
    case ReminderTask::Logoff:
      return QStringLiteral("离注销时间还有：");
    case ReminderTask::Restart:
      return QStringLiteral("离重启时间还有：");
    case ReminderTask::Lock:
      return QStringLiteral("离锁定计算机时间还有：");
    case ReminderTask::Remind:
    case ReminderTask::MonitorOff:
      break;
  }
  return {};
}

CountdownActor::CountdownActor(PowerControl &power, SettingsStore &settings,
                               std::function<void()> endProgram)
    : power_(power), settings_(settings), endProgram_(std::move(endProgram)) {}

void CountdownActor::Act(const CountdownInputs &inputs, bool markClosing) {
  const auto exitSystem = [&](ExitKind kind) {
    if (markClosing) WriteFlag(settings_, settingkeys::kClosingOnItsOwn, true);
    power_.ExitSystem(kind, inputs.forced);
  };
  switch (inputs.action) {
    case ReminderTask::Shutdown:
      exitSystem(ExitKind::ShutDown);
      if (endProgram_) endProgram_();
      break;
    case ReminderTask::Restart:
      exitSystem(ExitKind::Restart);
      if (endProgram_) endProgram_();
      break;
    case ReminderTask::Logoff:
      exitSystem(ExitKind::LogOff);
      break;
    case ReminderTask::Lock:
      power_.LockComputer();
      break;
    case ReminderTask::Remind:
    case ReminderTask::MonitorOff:
      break;
  }
}

}  // namespace quellora
