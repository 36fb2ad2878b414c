/*
 * Sends each LoginCall to logind on the system bus without waiting, then hands done a LoginReply:
 * an error name on failure, otherwise the reply's arguments made plain. The connection is taken on
 * the first call and reused. Each watcher is a child of pending_, so it is deleted with pending_
 * if it has not finished by then.
 */
#include "platform/SystemLoginBus.h"

#include "platform/LogindPowerControl.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <utility>

namespace quellora {
namespace {

// D-Bus values in the plain forms LoginReply promises.
QVariant Plain(const QVariant &value) {
  // Object paths become their path string and variants are unwrapped, recursively; any other value
  // that is not a QDBusArgument is returned as it is.
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<QDBusObjectPath>()) {
    return value.value<QDBusObjectPath>().path();
  }
  if (type == QMetaType::fromType<QDBusVariant>()) {
    return Plain(value.value<QDBusVariant>().variant());
  }
  if (type != QMetaType::fromType<QDBusArgument>()) {
    return value;
  }
  const auto argument = value.value<QDBusArgument>();
  QVariantList items;
  // Structures and arrays both become a QVariantList of their plain items; an array of (string,
  // object path) structures, for example, gives a list of two-item lists holding two strings.
  switch (argument.currentType()) {
    case QDBusArgument::StructureType:
      argument.beginStructure();
      while (!argument.atEnd()) {
        items << Plain(argument.asVariant());
      }
      argument.endStructure();
      return items;
    case QDBusArgument::ArrayType:
      argument.beginArray();
      while (!argument.atEnd()) {
        items << Plain(argument.asVariant());
      }
      argument.endArray();
      return items;
    default:
      return Plain(argument.asVariant());
  }
}

}  // namespace

void SystemLoginBus::Call(const LoginCall &call, std::function<void(const LoginReply &)> done) {
  if (!connection_) {
    connection_ = QDBusConnection::systemBus();
  }
  QDBusMessage message =
      QDBusMessage::createMethodCall(logind::kService, call.path, call.interface, call.method);
  message.setArguments(call.arguments);
  message.setInteractiveAuthorizationAllowed(call.interactive);
  // An authentication dialog may stand between the call and its answer.
  const int timeout = call.interactive ? 5 * 60 * 1000 : -1;
  // A timeout of -1 leaves the connection's default; interactive calls may wait up to five
  // minutes.
  auto *watcher = new QDBusPendingCallWatcher(connection_->asyncCall(message, timeout), &pending_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [done = std::move(done)](QDBusPendingCallWatcher *finished) {
                     // deleteLater, as the watcher is still emitting this signal.
                     finished->deleteLater();
                     LoginReply reply;
                     const QDBusMessage answer = finished->reply();
                     if (finished->isError()) {
                       reply.errorName = finished->error().name();
                       // An error without a name is given the generic D-Bus failure name, so an
                       // error never reaches done with an empty errorName.
                       if (reply.errorName.isEmpty()) {
                         reply.errorName = QStringLiteral("org.freedesktop.DBus.Error.Failed");
                       }
                     } else {
                       for (const QVariant &value : answer.arguments()) {
                         reply.values << Plain(value);
                       }
                     }
                     // done may be empty; the reply is then dropped.
                     if (done) {
                       done(reply);
                     }
                   });
}

}  // namespace quellora
