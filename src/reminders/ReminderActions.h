#pragma once

#include "reminders/ReminderRecord.h"

namespace quellora {

class PopupReminders;
class PowerControl;
class ShellOpener;
class SoundPlayer;
struct PopupEntry;

// What a reminder set not to pop up does instead: takes the newest entry off `popup` (the one
// just appended) and starts its program, plays its sound and opens its web page. A program or
// sound file that does not exist is skipped.
void RunPopuplessActions(PopupReminders &popup, SoundPlayer &sound, ShellOpener &shell);

// What the popup does for a newly arrived reminder: plays its sound, opens its program and its
// web page. The entry keeps the address as it was opened.
void RunArrivalItems(PopupEntry &entry, SoundPlayer &sound, ShellOpener &shell);
// The same without the sound: for a reminder that comes with others in the summary of missed
// reminders, which plays one sound for all.
void RunArrivalItemsSilently(PopupEntry &entry, ShellOpener &shell);

// Whether the task is one of the system actions (shut down, log off, restart, monitor off,
// lock).
bool IsPowerTask(ReminderTask task);

// Carries out a power task: shut down, log off and restart as asked (`force` goes past programs
// that hold them back), monitor off, lock. A reminder task does nothing.
void CarryOutTask(PowerControl &power, ReminderTask task, bool force);

}  // namespace quellora
