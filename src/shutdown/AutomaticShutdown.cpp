/*
 * Runs two automatic rules. One shuts down once after the computer has run a set number of
 * minutes. The other acts when input has been idle past a set number of minutes. Each MonitorTick
 * checks both rules against the current uptime and idle time. Shut down, log off and restart go
 * through a countdown, which is opened only when none is open. Monitor-off and locking act
 * directly through PowerControl. LoadSettings reads the rules from the settings store. The Switch
 * and Choose methods change them in memory and write them back with best-effort writes.
 */
#include "shutdown/AutomaticShutdown.h"

#include "common/Numbers.h"
#include "platform/IdleTime.h"
#include "platform/PowerControl.h"
#include "platform/Uptime.h"
#include "reminders/CountdownControl.h"
#include "settings/SettingKeys.h"

#include <algorithm>
#include <limits>

namespace quellora {
namespace {

// Any other value maps to Restart. ActOnIdle calls this only for the three countdown kinds.
ReminderTask CountdownTaskOf(IdleActionKind idleAction) {
  switch (idleAction) {
    case IdleActionKind::ShutDown:
      return ReminderTask::Shutdown;
    case IdleActionKind::LogOff:
      return ReminderTask::Logoff;
    default:
      return ReminderTask::Restart;
  }
}

// Pads to two digits: 7 gives "07", 12 stays "12", and 100 gives "100".
QString TwoDigits(qint64 value) {
  return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

}  // namespace

AutomaticShutdown::AutomaticShutdown(SettingsStore &settings, const Uptime &uptime, IdleTime *idle,
                                     CountdownControl &countdown, PowerControl &power)
    : settings_(settings), uptime_(uptime), idle_(idle), countdown_(countdown), power_(power) {}

void AutomaticShutdown::LoadSettings() {
  uptimeOn_ = ReadNumber(settings_, settingkeys::kShutdownAfterStart) == 1;
  // The minutes are read only while the rule is on; otherwise they are 0.
  uptimeMinutes_ = uptimeOn_ ? ReadNumber(settings_, settingkeys::kShutdownAfterStartMinutes) : 0;
  idleOn_ = ReadNumber(settings_, settingkeys::kIdleAction) == 1;
  idleMinutes_ = ReadNumber(settings_, settingkeys::kIdleActionMinutes);
  // Start-up has written the action's default by now; an invalid value reads as it too.
  idleAction_ = static_cast<IdleActionKind>(ReadNumber(settings_, settingkeys::kIdleActionKind));
}

void AutomaticShutdown::MonitorTick() {
  CheckUptime();
  CheckIdle();
}

void AutomaticShutdown::CheckUptime() {
  if (!uptimeOn_ || uptimeDone_) return;
  // Whole minutes: 5,400,000 ms gives 90, which meets a 90-minute setting.
  const qint64 runningMinutes = uptime_.Milliseconds() / 60000;
  if (runningMinutes < uptimeMinutes_) return;
  if (!countdown_.IsOpen()) countdown_.Start(ReminderTask::Shutdown, kCountdownSeconds, true);
  // Used up even when a countdown was already open: the rule fires once a run.
  uptimeDone_ = true;
}

void AutomaticShutdown::CheckIdle() {
  if (!idleOn_ || idle_ == nullptr) return;
  const std::optional<qint64> idleMs = idle_->IdleMilliseconds();
  if (!idleMs) return;
  // Updated before the minute check, so the last idle time stays current even while no mark is
  // set.
  const qint64 previous = lastIdleMs_;
  lastIdleMs_ = *idleMs;
  if (idleMinutes_ <= 0) return;
  // The rule acts once, as the idle time passes its mark; it keeps rising past the mark until
  // input brings it back under, after which a new full period is needed. A late tick still sees
  // the mark passed.
  const qint64 mark = qint64{idleMinutes_} * 60 * 1000;
  // Example with a 10-minute mark of 600,000 ms: ticks at 599,000 then 601,000 act. A following
  // 602,000 does not act again, because the previous tick was already past the mark. Input that
  // drops the idle time to 500 rearms the rule.
  if (previous < mark && *idleMs >= mark) ActOnIdle();
}

void AutomaticShutdown::ActOnIdle() {
  switch (idleAction_) {
    case IdleActionKind::ShutDown:
    case IdleActionKind::LogOff:
    case IdleActionKind::Restart:
      if (!countdown_.IsOpen()) {
        countdown_.Start(CountdownTaskOf(idleAction_), kCountdownSeconds, true);
      }
      break;
    case IdleActionKind::MonitorOff:
      power_.MonitorOff();
      break;
    // Locking covers every value other than the five listed ones.
    default:
      power_.LockComputer();
      break;
  }
}

void AutomaticShutdown::SwitchUptimeShutdownOff() {
  uptimeOn_ = false;
  // Clearing the done flag lets a later switch-on fire again in the same run.
  uptimeDone_ = false;
  WriteNumberBestEffort(settings_, settingkeys::kShutdownAfterStart, 0);
  WriteNumberBestEffort(settings_, settingkeys::kShutdownAfterStartMinutes, 0);
}

bool AutomaticShutdown::SwitchUptimeShutdownOn(int minutes) {
  // The done flag is cleared even when the minutes are rejected.
  uptimeDone_ = false;
  if (minutes < 1) return false;
  uptimeOn_ = true;
  uptimeMinutes_ = minutes;
  WriteNumberBestEffort(settings_, settingkeys::kShutdownAfterStart, 1);
  WriteNumberBestEffort(settings_, settingkeys::kShutdownAfterStartMinutes, minutes);
  return true;
}

// Only the on-flag is written, so the minutes and action stay stored and SetUp still shows them in
// the boxes.
void AutomaticShutdown::SwitchIdleActionOff() {
  idleOn_ = false;
  WriteNumberBestEffort(settings_, settingkeys::kIdleAction, 0);
}

bool AutomaticShutdown::SwitchIdleActionOn(int minutes, IdleActionKind action) {
  if (minutes < 1) return false;
  idleOn_ = true;
  idleMinutes_ = minutes;
  idleAction_ = action;
  WriteNumberBestEffort(settings_, settingkeys::kIdleAction, 1);
  WriteNumberBestEffort(settings_, settingkeys::kIdleActionMinutes, minutes);
  WriteNumberBestEffort(settings_, settingkeys::kIdleActionKind, static_cast<int>(action));
  return true;
}

void AutomaticShutdown::ChooseIdleAction(IdleActionKind action) {
  idleAction_ = action;
  WriteNumberBestEffort(settings_, settingkeys::kIdleActionKind, static_cast<int>(action));
}

int MinutesOfBoxes(const QString &hours, const QString &minutes) {
  // Hours count sixty each: leading numbers 2 and 15 give 135. The 64-bit sum is then clamped into
  // 0 to the largest int.
  const qint64 total = qint64{LeadingNumber(hours)} * 60 + LeadingNumber(minutes);
  return static_cast<int>(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max()));
}

QString RunningTimeText(qint64 milliseconds) {
  // Example: 3,725,000 ms is 3,725 s, which gives "01:02:05". Hours above 99 show three digits.
  const qint64 seconds = milliseconds / 1000;
  return TwoDigits(seconds / 3600) + u':' + TwoDigits(seconds % 3600 / 60) + u':' +
         TwoDigits(seconds % 60);
}

}  // namespace quellora
