/*
 * Maps a countdown's task to the line its window shows and carries out the task when a count
 * reaches zero. Both the window's count and the backup count end in CountdownActor::Act: the
 * window asks for the closing note, the backup does not.
 */
#include "shutdown/CountdownActions.h"

#include "platform/PowerControl.h"
#include "reminders/ReminderActions.h"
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
  // Remind and MonitorOff end up here, and the empty text makes the window keep its previous line.
  return {};
}

CountdownActor::CountdownActor(PowerControl &power, SettingsStore &settings,
                               std::function<void()> endProgram)
    : power_(power), settings_(settings), endProgram_(std::move(endProgram)) {}

void CountdownActor::Act(const CountdownInputs &inputs, bool markClosing) {
  const ReminderTask action = inputs.action;
  // Monitor off never waits for a countdown; anything else but the four announced actions does
  // nothing at zero.
  if (action == ReminderTask::Remind || action == ReminderTask::MonitorOff) return;
  // A lock keeps the session, so it never writes the closing note, even when asked to.
  const bool leavesSession = action != ReminderTask::Lock;
  if (markClosing && leavesSession)
    WriteFlagBestEffort(settings_, settingkeys::kClosingOnItsOwn, true);
  CarryOutTask(power_, action, inputs.forced);
  const bool endsComputer = action == ReminderTask::Shutdown || action == ReminderTask::Restart;
  // This runs only after CarryOutTask has asked for the power action.
  if (endsComputer && endProgram_) endProgram_();
}

}  // namespace quellora
