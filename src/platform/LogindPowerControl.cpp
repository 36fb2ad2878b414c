#include "platform/LogindPowerControl.h"

#include <QVariant>

#include <unistd.h>

#include <utility>

namespace quellora {
namespace {

const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

using SessionFound = std::function<void(const QString &sessionPath)>;

LoginCall ManagerCall(const QString &method, QVariantList arguments, bool interactive = false) {
  return LoginCall{logind::kManagerPath, logind::kManager, method, std::move(arguments),
                   interactive};
}

void Ignore(const LoginReply &) {}

// An object path answered by a call; "/" is logind's "none".
QString PathOf(const QVariant &value) {
  const QString path = value.toString();
  return path == QLatin1String("/") ? QString() : path;
}

QString ReturnedPath(const LoginReply &reply) {
  return reply.Ok() && !reply.values.isEmpty() ? PathOf(reply.values.first()) : QString();
}

// Shut down or restart. Without force the plain method is used, which block inhibitors stop (or
// for which logind asks whether to go past them). With force the flagged method skips them; a
// logind that knows neither the flag nor the method gets the plain one, where its policy on
// ignoring inhibitors decides.
void SystemAction(LoginBus &bus, const QString &method, bool force) {
  const LoginCall plain = ManagerCall(method, {true}, true);
  if (!force) {
    bus.Call(plain, Ignore);
    return;
  }
  LoginBus *busPtr = &bus;
  bus.Call(ManagerCall(method + QStringLiteral("WithFlags"),
                       {QVariant::fromValue<quint64>(logind::kSkipInhibitors)}, true),
           [busPtr, plain](const LoginReply &reply) {
             if (reply.errorName == kUnknownMethod || reply.errorName == kInvalidArgs) {
               busPtr->Call(plain, Ignore);
             }
           });
}

// Last resort: the session that shows the user's desktop.
void FindDisplaySession(LoginBus *bus, quint32 uid, SessionFound found) {
  bus->Call(ManagerCall(QStringLiteral("GetUser"), {QVariant::fromValue<quint32>(uid)}),
            [bus, found = std::move(found)](const LoginReply &user) {
              const QString userPath = ReturnedPath(user);
              if (userPath.isEmpty()) {
                return;
              }
              bus->Call(LoginCall{userPath,
                                  logind::kProperties,
                                  QStringLiteral("Get"),
                                  {logind::kUser, QStringLiteral("Display")}},
                        [found](const LoginReply &display) {
                          if (!display.Ok() || display.values.isEmpty()) {
                            return;
                          }
                          // Display is a (session id, session path) pair.
                          const QVariantList pair = display.values.first().toList();
                          const QString path = pair.size() == 2 ? PathOf(pair[1]) : QString();
                          if (!path.isEmpty()) {
                            found(path);
                          }
                        });
            });
}

// The session this process belongs to; a program started by a user service manager is in none,
// so the session named by the environment and then the user's display session are tried.
void FindSession(LoginBus *bus, const LogindPowerControl::Caller &caller,
                 const SessionFound &found) {
  auto afterPid = [bus, caller, found](const LoginReply &byPid) {
    if (const QString path = ReturnedPath(byPid); !path.isEmpty()) {
      found(path);
      return;
    }
    if (caller.sessionId.isEmpty()) {
      FindDisplaySession(bus, caller.uid, found);
      return;
    }
    bus->Call(ManagerCall(QStringLiteral("GetSession"), {caller.sessionId}),
              [bus, uid = caller.uid, found](const LoginReply &byId) {
                if (const QString path = ReturnedPath(byId); !path.isEmpty()) {
                  found(path);
                } else {
                  FindDisplaySession(bus, uid, found);
                }
              });
  };
  bus->Call(ManagerCall(QStringLiteral("GetSessionByPID"), {QVariant::fromValue(caller.pid)}),
            afterPid);
}

void SessionAction(LoginBus &bus, const LogindPowerControl::Caller &caller, const QString &method) {
  LoginBus *busPtr = &bus;
  FindSession(busPtr, caller, [busPtr, method](const QString &sessionPath) {
    busPtr->Call(LoginCall{sessionPath, logind::kSession, method, {}, true}, Ignore);
  });
}

}  // namespace

LogindPowerControl::Caller LogindPowerControl::Caller::ThisProcess() {
  return Caller{static_cast<quint32>(::getpid()), static_cast<quint32>(::getuid()),
                qEnvironmentVariable("XDG_SESSION_ID")};
}

LogindPowerControl::LogindPowerControl(LoginBus &bus, std::function<void()> monitorOff,
                                       Caller caller)
    : bus_(bus), monitorOff_(std::move(monitorOff)), caller_(std::move(caller)) {}

void LogindPowerControl::ExitSystem(ExitKind kind, bool force) {
  switch (kind) {
    case ExitKind::ShutDown:
      SystemAction(bus_, QStringLiteral("PowerOff"), force);
      break;
    case ExitKind::Restart:
      SystemAction(bus_, QStringLiteral("Reboot"), force);
      break;
    case ExitKind::LogOff:
      // Ending a session through logind ends its programs whatever they want, so there is no
      // gentler form for an unforced log off.
      SessionAction(bus_, caller_, QStringLiteral("Terminate"));
      break;
  }
}

void LogindPowerControl::LockComputer() { SessionAction(bus_, caller_, QStringLiteral("Lock")); }

void LogindPowerControl::MonitorOff() {
  if (monitorOff_) {
    monitorOff_();
  }
}

}  // namespace quellora
