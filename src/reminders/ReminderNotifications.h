#pragma once

#include "reminders/ArrivalNotices.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

namespace quellora {

class DesktopNotifier;
class ReminderRowIcons;
class ReminderStore;
class ShellOpener;
class SoundPlayer;
struct PopupEntry;

// Reminders set to show as a desktop notification (tzfs) come as one, with the popup's two
// answers as its buttons: "推迟 10 分钟" snoozes as the popup's snooze does, "关闭" closes as the
// popup's close does (its sound stops). Where the desktop has no notification server, or one
// without buttons, Show declines and the popup shows the reminder as ever.
class ReminderNotifications final : public ArrivalNotices {
 public:
  struct Wiring {
    DesktopNotifier &notifier;
    ReminderStore &store;
    ReminderRowIcons &rowIcons;
    SoundPlayer &sound;
    ShellOpener &shell;
  };

  static constexpr int kSnoozeMinutes = 10;
  static inline const QString kSnoozeKey = QStringLiteral("snooze");
  static inline const QString kCloseKey = QStringLiteral("close");

  explicit ReminderNotifications(Wiring wiring);

  // ArrivalNotices: only a plain reminder set to show as a notification.
  bool Show(PopupEntry &entry) override;

  // The summary and body a notification of the entry shows.
  struct Texts {
    QString summary;
    QString body;
  };
  Texts TextsOf(const PopupEntry &entry);

 private:
  void Answered(quint32 notification, const QString &key);
  void Gone(quint32 notification);

  Wiring wiring_;
  QHash<quint32, int> reminders_;  // notification id → reminder id, while it shows
  quint32 sounding_ = 0;           // the notification whose sound plays
};

}  // namespace quellora
