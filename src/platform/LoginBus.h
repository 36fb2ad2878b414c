#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

namespace quellora {

// One method call to the login manager (systemd-logind).
struct LoginCall {
  QString path;
  QString interface;
  QString method;
  QVariantList arguments;    // bool, quint32, quint64 and QString map to b, u, t and s
  bool interactive = false;  // the login manager may ask the user to authenticate
};

struct LoginReply {
  QString errorName;    // the D-Bus error name; empty on success
  QVariantList values;  // object paths as text, variants unwrapped, structures as lists

  bool Ok() const { return errorName.isEmpty(); }
};

// The way to the login manager, kept apart so that the rules of which call to make are tested
// without a bus.
class LoginBus {
 public:
  virtual ~LoginBus() = default;

  // Sends `call`; `done` runs later, on the calling thread, with the answer. When the bus goes
  // away first, `done` never runs.
  virtual void Call(const LoginCall &call, std::function<void(const LoginReply &)> done) = 0;
};

}  // namespace quellora
