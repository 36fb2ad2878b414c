/*
 * Shows qualifying reminders as desktop notifications with snooze and close buttons, and routes
 * the notifier's callbacks back to the reminder. Show maps each notification id to its reminder id
 * and runs the arrival items. A button press looks up that id to snooze and then closes the
 * notification. The close callback drops the mapping and stops the sound when the closing
 * notification is the one recorded as sounding.
 */
#include "reminders/ReminderNotifications.h"

#include "platform/DesktopNotifier.h"
#include "platform/SoundPlayer.h"
#include "reminders/PopupReminders.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderStore.h"

namespace quellora {

// Both callbacks capture this, so this object has to outlive the notifier's use of them.
ReminderNotifications::ReminderNotifications(Wiring wiring) : wiring_(wiring) {
  wiring_.notifier.OnActionInvoked(
      [this](quint32 notification, const QString &key) { Answered(notification, key); });
  wiring_.notifier.OnClosed(
      [this](quint32 notification, NotificationClosedReason) { Gone(notification); });
}

ReminderNotifications::Texts ReminderNotifications::TextsOf(const PopupEntry &entry) {
  const ReminderRecord &r = entry.record;
  // The popup hides a protected reminder until the password is given; a notification has no
  // place for it.
  if (r.txjm == 1) {
    return {QStringLiteral("********"), QStringLiteral("****-**-** **:**:**")};
  }
  // The content is read from the store by id, because the record in memory may hold only the first
  // 60 bytes.
  const QString content = wiring_.store.ContentOf(r.id);
  const qsizetype lineEnd = content.indexOf(QLatin1Char('\n'));
  const QString first = (lineEnd < 0 ? content : content.left(lineEnd)).trimmed();
  const QString rest = lineEnd < 0 ? QString() : content.mid(lineEnd + 1).trimmed();
  QString body = FormatDateTime(entry.firedAt);
  if (!rest.isEmpty()) body += QLatin1Char('\n') + rest;
  // "Meeting\nroom 3" gives the summary "Meeting" and the body of the firing time, a newline, and
  // "room 3"; an empty first line falls back to the title txbt.
  return {first.isEmpty() ? r.txbt : first, body};
}

bool ReminderNotifications::Show(PopupEntry &entry) {
  const ReminderRecord &r = entry.record;
  // Task reminders, late or missed ones and those with txdz 1 are declined, so the popup handles
  // them.
  if (r.tzfs != kShowAsNotification || r.txrw != ReminderTask::Remind || r.txdz == 1 ||
      entry.late || entry.missed) {
    return false;
  }
  if (!wiring_.notifier.Available() || !wiring_.notifier.SupportsActions()) return false;
  const Texts texts = TextsOf(entry);
  // A reminder with a sound, or with qzzx 1, asks for a critical notification.
  const bool critical = !r.txyy.isEmpty() || r.qzzx == 1;
  const quint32 notification =
      wiring_.notifier.Show(texts.summary, texts.body,
                            {{kSnoozeKey, QStringLiteral("推迟 %1 分钟").arg(kSnoozeMinutes)},
                             {kCloseKey, QStringLiteral("关闭")}},
                            critical);
  // Id 0 means nothing was shown; declining before the arrival items run means the popup can run
  // them without anything happening twice.
  if (notification == 0) return false;
  reminders_.insert(notification, r.id);
  RunArrivalItems(entry, wiring_.sound, wiring_.shell);
  // Only the newest sounding notification is kept; an earlier one is overwritten.
  if (!r.txyy.isEmpty()) sounding_ = notification;
  return true;
}

void ReminderNotifications::Answered(quint32 notification, const QString &key) {
  const auto found = reminders_.constFind(notification);
  // Ids not in the map, whether another program's notifications or ones already gone, are ignored.
  if (found == reminders_.constEnd()) return;
  if (key == kSnoozeKey) {
    SnoozeReminder(wiring_.store, wiring_.rowIcons, found.value(), kSnoozeMinutes);
  }
  // Either answer ends the notification, as it ends the popup's page.
  if (key == kSnoozeKey || key == kCloseKey) wiring_.notifier.Close(notification);
}

void ReminderNotifications::Gone(quint32 notification) {
  // A close sent from Answered also arrives here through the close callback; remove returns 0 for
  // an id already dropped.
  if (reminders_.remove(notification) == 0) return;
  if (sounding_ == notification) {
    wiring_.sound.StopSound();
    sounding_ = 0;
  }
}

}  // namespace quellora
