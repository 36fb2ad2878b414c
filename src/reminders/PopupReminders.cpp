/*
 * Implements the popup's list of fired reminders, the snooze that also refreshes a reminder's row
 * icon, the lateness text of the missed-reminders summary, and the choice of look for the repeat
 * button and the mode label. The tick fills a PopupReminders and the popup takes from it and
 * removes entries from it. RepeatButtonFor is asked again at each PopupStep with the record being
 * shown.
 */
#include "reminders/PopupReminders.h"

#include "reminders/ReminderRowIcons.h"
#include "reminders/ReminderStore.h"

#include <QStringList>

#include <algorithm>

namespace quellora {

// Moves the newest entry out before popping it, so the caller gets it without a copy; callers
// check IsEmpty first, as RunPopuplessActions does.
PopupEntry PopupReminders::TakeLast() {
  PopupEntry last = std::move(entries_.back());
  entries_.pop_back();
  return last;
}

// An index outside 0..Count()-1 does nothing instead of throwing.
void PopupReminders::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
}

// Snoozes first, then looks the record's index up by id, so the icon shows the status the store
// holds after the snooze.
void SnoozeReminder(ReminderStore &store, ReminderRowIcons &rowIcons, int id, int minutes) {
  store.Snooze(id, minutes);
  rowIcons.SetRowIcon(id, store.StatusIcon(store.IndexOf(id)));
}

// Under a minute the seconds are shown, with a negative value shown as 0. From a minute up,
// leftover seconds are dropped and zero parts are left out: 7500 s is 125 minutes, so 0 days, 2
// hours and 5 minutes, giving 迟到 2 小时 5 分; 86400 s gives 迟到 1 天.
QString LatenessText(qint64 seconds) {
  if (seconds < 60) return QStringLiteral("迟到 %1 秒").arg(std::max<qint64>(seconds, 0));
  const qint64 minutes = seconds / 60;
  const qint64 days = minutes / 1440;
  const qint64 hours = minutes / 60 % 24;
  QStringList parts;
  if (days > 0) parts << QStringLiteral("%1 天").arg(days);
  if (hours > 0) parts << QStringLiteral("%1 小时").arg(hours);
  if (minutes % 60 > 0) parts << QStringLiteral("%1 分").arg(minutes % 60);
  return QStringLiteral("迟到 ") + parts.join(u' ');
}

// pending means cftx is at least kRepeatPending and txzt is kNotPaused. A pending Loop shows
// PauseLoop; other pending modes show CancelRepeat when cfsj is 1 or more and Disabled otherwise.
// After Filled, a loop that is not pending shows PauseLoop only when txzt is kPopupExpired.
RepeatButton RepeatButtonFor(PopupStep step, const ReminderRecord &e) {
  const bool loop = e.txfs == ReminderMode::Loop;
  const bool pending = e.cftx >= kRepeatPending && e.txzt == kNotPaused;
  switch (step) {
    case PopupStep::Filled:
      if (pending) {
        if (loop) return RepeatButton::PauseLoop;
        return e.cfsj < 1 ? RepeatButton::Disabled : RepeatButton::CancelRepeat;
      }
      return loop && e.txzt == kPopupExpired ? RepeatButton::PauseLoop : RepeatButton::Disabled;
    case PopupStep::Opened:
    case PopupStep::Snoozed:
      if (e.cfsj < 1) {
        return loop && e.txzt == kNotPaused ? RepeatButton::PauseLoop : RepeatButton::Disabled;
      }
      return loop ? RepeatButton::PauseLoop : RepeatButton::CancelRepeat;
    case PopupStep::Paged:
      if (pending) return loop ? RepeatButton::PauseLoop : RepeatButton::CancelRepeat;
      return loop && e.txzt == kNotPaused ? RepeatButton::PauseLoop : RepeatButton::Disabled;
  }
  return RepeatButton::Disabled;
}

QString PopupModeText(const ReminderRecord &e) {
  QString text = QLatin1Char('[') + ModeText(e.txfs) + QLatin1Char(']');
  if (e.cfsj >= 1) text += QStringLiteral("[重复]");
  return text;
}

}  // namespace quellora
