#pragma once

#include "platform/LoginBus.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace quellora {

// The login manager on the system bus, connected with the first call: a program that never
// carries out a power action keeps no connection to it. The bus address comes from
// DBUS_SYSTEM_BUS_ADDRESS when it is set, which is how tests put a mock login manager in place.
class SystemLoginBus final : public LoginBus {
 public:
  SystemLoginBus() = default;

  void Call(const LoginCall &call, std::function<void(const LoginReply &)> done) override;

 private:
  std::optional<QDBusConnection> connection_;
  QObject pending_;  // parent of the calls in flight, so that none outlives the bus
};

}  // namespace quellora
