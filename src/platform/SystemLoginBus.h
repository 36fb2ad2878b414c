#pragma once

#include "platform/LoginBus.h"

#include <QDBusConnection>
#include <QObject>

namespace quellora {

// The login manager on the system bus. The bus address comes from DBUS_SYSTEM_BUS_ADDRESS when
// it is set, which is how tests put a mock login manager in its place.
class SystemLoginBus final : public LoginBus {
 public:
  SystemLoginBus();
  explicit SystemLoginBus(const QDBusConnection &connection);

  void Call(const LoginCall &call, std::function<void(const LoginReply &)> done) override;

 private:
  QDBusConnection connection_;
  QObject pending_;  // parent of the calls in flight, so that none outlives the bus
};

}  // namespace quellora
