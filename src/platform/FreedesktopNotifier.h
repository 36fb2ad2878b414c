/*
 * Shows desktop notifications through the freedesktop notification server on a D-Bus connection,
 * the session bus by default. Show and Close work by the server's ids. The handlers set with
 * OnActionInvoked and OnClosed are kept for the slots that receive action and close reports.
 */
#pragma once

#include "platform/DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>

namespace quellora {

// The notification server of the session bus (org.freedesktop.Notifications).
class FreedesktopNotifier final : public QObject, public DesktopNotifier {
  Q_OBJECT
 public:
  explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());
  ~FreedesktopNotifier() override;

  bool Available() override;
  bool SupportsActions() override;
  // Under the notification spec, a replacesId of 0 asks for a new notification rather than
  // replacing one.
  quint32 Show(const QString &summary, const QString &body,
               const QList<NotificationAction> &actions, bool critical,
               quint32 replacesId = 0) override;
  void Close(quint32 id) override;
  void OnActionInvoked(std::function<void(quint32 id, const QString &key)> handler) override;
  void OnClosed(std::function<void(quint32 id, NotificationClosedReason reason)> handler) override;

 private slots:
  void ActionInvoked(uint id, const QString &key);
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  QSet<quint32> shown_;  // the notifications of this object still on screen
  std::function<void(quint32, const QString &)> actionInvoked_;
  std::function<void(quint32, NotificationClosedReason)> closed_;
};

}  // namespace quellora
