/*
 * Runs the items a due reminder carries (a program, a sound, a web page) and carries out its power
 * task through PowerControl. RunPopuplessActions handles the newest popup entry directly.
 * RunArrivalItems plays the entry's sound and then calls RunArrivalItemsSilently, which opens only
 * the program and the web page.
 */
#include "reminders/ReminderActions.h"

#include "platform/PowerControl.h"
#include "platform/ShellOpener.h"
#include "platform/SoundPlayer.h"
#include "reminders/PopupReminders.h"

#include <QFileInfo>

namespace quellora {

// Only the newest entry is run, and it is taken out of the list; older entries stay. The program
// and the sound are skipped when their file is not on disk, and the web address is passed as
// stored.
void RunPopuplessActions(PopupReminders &popup, SoundPlayer &sound, ShellOpener &shell) {
  if (popup.IsEmpty()) return;
  const PopupEntry entry = popup.TakeLast();
  const ReminderRecord &r = entry.record;
  // OpenWithShell starts an executable directly in its own folder and opens anything else with
  // its default application.
  if (!r.txcx.isEmpty() && QFileInfo::exists(r.txcx)) OpenWithShell(shell, r.txcx);
  if (!r.txyy.isEmpty() && QFileInfo::exists(r.txyy)) sound.PlaySound(r.txyy);
  OpenWebAddress(shell, r.txwy);
}

void RunArrivalItems(PopupEntry &entry, SoundPlayer &sound, ShellOpener &shell) {
  if (!entry.record.txyy.isEmpty()) sound.PlaySound(entry.record.txyy);
  RunArrivalItemsSilently(entry, shell);
}

// txwy in the entry is replaced by its WebAddressUrl form before opening, so the entry keeps the
// address that was opened.
void RunArrivalItemsSilently(PopupEntry &entry, ShellOpener &shell) {
  ReminderRecord &r = entry.record;
  if (!r.txcx.isEmpty()) OpenWithShell(shell, r.txcx);
  if (!r.txwy.isEmpty()) {
    r.txwy = WebAddressUrl(r.txwy);
    OpenWebAddress(shell, r.txwy);
  }
}

// Every task except Remind is a power task.
bool IsPowerTask(ReminderTask task) {
  switch (task) {
    case ReminderTask::Shutdown:
    case ReminderTask::Logoff:
    case ReminderTask::Restart:
    case ReminderTask::MonitorOff:
    case ReminderTask::Lock:
      return true;
    case ReminderTask::Remind:
      break;
  }
  return false;
}

// force reaches only the shutdown, logoff and restart calls; monitor off and lock take no such
// flag, and Remind does nothing.
void CarryOutTask(PowerControl &power, ReminderTask task, bool force) {
  switch (task) {
    case ReminderTask::Shutdown:
      power.ExitSystem(ExitKind::ShutDown, force);
      break;
    case ReminderTask::Logoff:
      power.ExitSystem(ExitKind::LogOff, force);
      break;
    case ReminderTask::Restart:
      power.ExitSystem(ExitKind::Restart, force);
      break;
    case ReminderTask::MonitorOff:
      power.MonitorOff();
      break;
    case ReminderTask::Lock:
      power.LockComputer();
      break;
    case ReminderTask::Remind:
      break;
  }
}

}  // namespace quellora
