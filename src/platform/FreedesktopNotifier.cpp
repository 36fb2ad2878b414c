/*
 * Shows notifications through the freedesktop Notifications service on D-Bus. The constructor
 * subscribes to the server's ActionInvoked and NotificationClosed signals and the destructor drops
 * them. Show calls Notify, blocking for at most the call timeout, and records each returned id in
 * `shown_`. The signal slots pass on only ids in that set, and a closed notification leaves it.
 * OnActionInvoked and OnClosed each keep a single handler, and a later call replaces the earlier
 * one.
 */
#include "platform/FreedesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace quellora {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kActionInvoked = QStringLiteral("ActionInvoked");
const QString kNotificationClosed = QStringLiteral("NotificationClosed");
// Sent both as the app-icon argument of Notify and as the desktop-entry hint.
const QString kDesktopEntry = QStringLiteral("org.quellora.Quellora");
// A server that does not answer soon is as good as none; the event loop must not wait long.
constexpr int kCallTimeoutMs = 3000;
// Urgency bytes of the notification spec: 1 is normal and 2 is critical.
constexpr uchar kUrgencyNormal = 1;
constexpr uchar kUrgencyCritical = 2;

QDBusMessage ServerCall(const QString &method, const QVariantList &arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  return call;
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {
  // The slot signatures must match the D-Bus signal argument types, here uint32 with string and
  // uint32 with uint32.
  bus_.connect(kService, kPath, kInterface, kActionInvoked, this,
               SLOT(ActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, kNotificationClosed, this,
               SLOT(NotificationClosed(uint, uint)));
}

FreedesktopNotifier::~FreedesktopNotifier() {
  bus_.disconnect(kService, kPath, kInterface, kActionInvoked, this,
                  SLOT(ActionInvoked(uint, QString)));
  bus_.disconnect(kService, kPath, kInterface, kNotificationClosed, this,
                  SLOT(NotificationClosed(uint, uint)));
}

// A server may also be started by the bus on the first call to it.
bool FreedesktopNotifier::Available() {
  // interface() is only asked for on a connected bus, and a missing bus daemon counts as no
  // server.
  QDBusConnectionInterface *daemon = bus_.isConnected() ? bus_.interface() : nullptr;
  if (daemon == nullptr) return false;
  if (daemon->isServiceRegistered(kService).value()) return true;
  // A service that is not running but can be activated by the bus still counts as available.
  const QDBusReply<QStringList> activatable = daemon->call(QStringLiteral("ListActivatableNames"));
  return activatable.isValid() && activatable.value().contains(kService);
}

bool FreedesktopNotifier::SupportsActions() {
  const QDBusReply<QStringList> capabilities =
      bus_.call(ServerCall(QStringLiteral("GetCapabilities")), QDBus::Block, kCallTimeoutMs);
  return capabilities.isValid() && capabilities.value().contains(QStringLiteral("actions"));
}

quint32 FreedesktopNotifier::Show(const QString &summary, const QString &body,
                                  const QList<NotificationAction> &actions, bool critical,
                                  quint32 replacesId) {
  // The spec takes actions as one flat list that alternates key and label.
  QStringList flatActions;  // key, label, key, label…
  for (const NotificationAction &action : actions) {
    flatActions << action.key << action.label;
  }
  const QVariantMap hints{
      {QStringLiteral("urgency"),
       QVariant::fromValue<uchar>(critical ? kUrgencyCritical : kUrgencyNormal)},
      {QStringLiteral("desktop-entry"), kDesktopEntry},
  };
  // The arguments go in the order the spec's Notify expects. replacesId is wrapped as uint so it
  // goes out as uint32, and -1 leaves the expiry to the server.
  const QDBusReply<uint> id =
      bus_.call(ServerCall(QStringLiteral("Notify"),
                           {QStringLiteral("Quellora"), QVariant::fromValue<uint>(replacesId),
                            kDesktopEntry, summary, body, flatActions, hints, -1}),
                QDBus::Block, kCallTimeoutMs);
  // Any D-Bus error or timeout gives 0, which callers read as not shown.
  if (!id.isValid()) {
    qWarning("desktop notification not shown: %s", qPrintable(id.error().message()));
    return 0;
  }
  shown_.insert(id.value());
  return id.value();
}

void FreedesktopNotifier::Close(quint32 id) {
  // Foreign ids are ignored. The call is asynchronous, and the id stays in `shown_` until the
  // server's NotificationClosed arrives.
  if (!shown_.contains(id)) return;
  bus_.asyncCall(ServerCall(QStringLiteral("CloseNotification"), {QVariant::fromValue<uint>(id)}));
}

void FreedesktopNotifier::OnActionInvoked(
    std::function<void(quint32 id, const QString &key)> handler) {
  actionInvoked_ = std::move(handler);
}

void FreedesktopNotifier::OnClosed(
    std::function<void(quint32 id, NotificationClosedReason reason)> handler) {
  closed_ = std::move(handler);
}

// The server tells every client of every notification; only this object's own are passed on.
void FreedesktopNotifier::ActionInvoked(uint id, const QString &key) {
  // Picking an action does not forget the id; only its closing does.
  if (shown_.contains(id) && actionInvoked_) actionInvoked_(id, key);
}

void FreedesktopNotifier::NotificationClosed(uint id, uint reason) {
  // remove() is false for foreign or already-closed ids, so `closed_` runs at most once per
  // notification.
  if (!shown_.remove(id)) return;
  // Codes outside 1 to 3, such as 0 or 4, become Undefined.
  const auto why = reason >= 1 && reason <= 3 ? static_cast<NotificationClosedReason>(reason)
                                              : NotificationClosedReason::Undefined;
  if (closed_) closed_(id, why);
}

}  // namespace quellora
