#pragma once

#include "platform/LoginBus.h"
#include "platform/PowerControl.h"

#include <QString>

#include <functional>

namespace quellora {

namespace logind {
inline const QString kService = QStringLiteral("org.freedesktop.login1");
inline const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
inline const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
inline const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
inline const QString kUser = QStringLiteral("org.freedesktop.login1.User");
inline const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The flag of PowerOffWithFlags and RebootWithFlags that goes past block inhibitors (for a
// caller the policy allows to).
constexpr quint64 kSkipInhibitors = quint64{1} << 4;
}  // namespace logind

// Power actions through systemd-logind: shut down and restart on the manager, log off and lock
// on the user's session. Nothing here runs a command.
class LogindPowerControl final : public PowerControl {
 public:
  // Who is asking: the process whose session is ended or locked.
  struct Caller {
    quint32 pid = 0;
    quint32 uid = 0;
    QString sessionId;  // XDG_SESSION_ID, when the environment has it

    static Caller ThisProcess();
  };

  // `bus` must outlive this object's pending calls (they die with the bus). `monitorOff`
  // switches the monitor off; it may be empty where there is no way to.
  LogindPowerControl(LoginBus &bus, std::function<void()> monitorOff,
                     Caller caller = Caller::ThisProcess());

  void ExitSystem(ExitKind kind, bool force) override;
  void LockComputer() override;
  void MonitorOff() override;

 private:
  LoginBus &bus_;
  std::function<void()> monitorOff_;
  Caller caller_;
};

}  // namespace quellora
