#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace quellora {

// A button of a notification: `key` comes back when the user picks it.
struct NotificationAction {
  QString key;
  QString label;

  bool operator==(const NotificationAction &) const = default;
};

// Why a notification went away, as the notification server reports it.
enum class NotificationClosedReason { Expired = 1, Dismissed = 2, Closed = 3, Undefined = 4 };

// Notifications through the desktop's notification server (the bubbles of the desktop shell),
// as an alternative to the program's own popup windows.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;

  // Whether the desktop has a notification server.
  virtual bool Available() = 0;
  // Whether that server shows buttons on its notifications.
  virtual bool SupportsActions() = 0;
  // Shows a notification, or replaces the one with `replacesId` (0: a new one). A critical one
  // stays until the user closes it. Returns its id; 0 when it could not be shown.
  virtual quint32 Show(const QString &summary, const QString &body,
                       const QList<NotificationAction> &actions, bool critical,
                       quint32 replacesId = 0) = 0;
  virtual void Close(quint32 id) = 0;

  // Called on the event loop for the notifications this object showed: a button picked, and a
  // notification gone (after which its id means nothing).
  virtual void OnActionInvoked(std::function<void(quint32 id, const QString &key)> handler) = 0;
  virtual void OnClosed(
      std::function<void(quint32 id, NotificationClosedReason reason)> handler) = 0;
};

}  // namespace quellora
