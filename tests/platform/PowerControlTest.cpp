/*
 * Drives LogindPowerControl through a fake LoginBus that answers each call from a table keyed by
 * method name and records it as one text line. The tests can then compare the exact sequence of
 * login-manager requests each action makes. The cases cover plain and forced shut-down and
 * restart, including the fallback when logind rejects the flagged methods; log-off and lock on the
 * process's session; the fallback to a named session and then to the display session; and
 * switching the monitor off, which must stay off the bus.
 */
#include "platform/LogindPowerControl.h"

#include <gtest/gtest.h>
#include <QStringList>

#include <map>

namespace quellora {
namespace {

// Error names the fake bus returns to steer LogindPowerControl onto its fallback paths.
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kNoSession = QStringLiteral("org.freedesktop.login1.NoSessionForPID");
const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
// The session path that GetSessionByPID or GetSession answer with, where Terminate and Lock are
// then expected.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_34");

// A login manager that answers from a table and writes each call as one line:
// "path interface.method(arg, …)", with "!" after the method when it may ask the user.
class RecordingLoginBus final : public LoginBus {
 public:
  // Answers synchronously inside Call, which the tests rely on when they read calls right after an
  // action returns.
  void Call(const LoginCall &call, std::function<void(const LoginReply &)> done) override {
    QStringList args;
    for (const QVariant &value : call.arguments) {
      args << value.toString();
    }
    // Only the last part of the interface is kept, so org.freedesktop.DBus.Properties shows as
    // "Properties.Get(...)".
    calls << QStringLiteral("%1 %2.%3%4(%5)")
                 .arg(call.path, call.interface.section(QLatin1Char('.'), -1), call.method,
                      call.interactive ? QStringLiteral("!") : QString(), args.join(", "));
    const auto answer = answers.find(call.method);
    // Methods missing from the table, such as PowerOff or Lock, get a default LoginReply.
    done(answer != answers.end() ? answer->second : LoginReply{});
  }

  std::map<QString, LoginReply> answers;
  QStringList calls;
};

// The fields are pid 4242, uid 1000 and the session id; 4242 and 1000 reappear as the arguments of
// GetSessionByPID and GetUser in the expected lines.
LogindPowerControl::Caller TestCaller(const QString &sessionId = QString()) {
  return {4242, 1000, sessionId};
}

TEST(LogindPowerControl, ShutDownAndRestartSkipInhibitorsOnlyWhenForced) {
  struct Case {
    const char *name;
    ExitKind kind;
    bool force;
    QString flaggedError;  // what logind answers to the flagged method
    QStringList expected;
  };
  const QString m = QStringLiteral("/org/freedesktop/login1 Manager.");
  const QList<Case> cases = {
      {"shut down", ExitKind::ShutDown, false, {}, {m + "PowerOff!(true)"}},
      {"restart", ExitKind::Restart, false, {}, {m + "Reboot!(true)"}},
      {"forced shut down", ExitKind::ShutDown, true, {}, {m + "PowerOffWithFlags!(16)"}},
      {"forced restart", ExitKind::Restart, true, {}, {m + "RebootWithFlags!(16)"}},
      // A logind that predates the skip flag refuses it; one before the flagged methods lacks
      // them. Both get the plain method.
      {"forced, flag unknown",
       ExitKind::ShutDown,
       true,
       kInvalidArgs,
       {m + "PowerOffWithFlags!(16)", m + "PowerOff!(true)"}},
      {"forced, method unknown",
       ExitKind::Restart,
       true,
       kUnknownMethod,
       {m + "RebootWithFlags!(16)", m + "Reboot!(true)"}},
      // A refusal is final: trying again without the flag would not change it.
      {"forced, refused", ExitKind::ShutDown, true, kAccessDenied, {m + "PowerOffWithFlags!(16)"}},
  };
  for (const Case &c : cases) {
    RecordingLoginBus bus;
    // Both flagged methods get the same answer, so one table serves the shut-down and restart
    // cases. An empty error lets the flagged call stand with no fallback.
    bus.answers[QStringLiteral("PowerOffWithFlags")] = {c.flaggedError, {}};
    bus.answers[QStringLiteral("RebootWithFlags")] = {c.flaggedError, {}};
    LogindPowerControl power(bus, {}, TestCaller());
    power.ExitSystem(c.kind, c.force);
    EXPECT_EQ(bus.calls, c.expected) << c.name;
  }
}

TEST(LogindPowerControl, LogOffAndLockActOnTheSessionOfTheProcess) {
  // Force makes no difference to log-off; both runs expect the same calls.
  for (bool force : {false, true}) {
    RecordingLoginBus bus;
    bus.answers[QStringLiteral("GetSessionByPID")] = {{}, {kSessionPath}};
    // Session id 7 never shows up in the calls, because GetSessionByPID answers first.
    LogindPowerControl power(bus, {}, TestCaller(QStringLiteral("7")));
    power.ExitSystem(ExitKind::LogOff, force);
    power.LockComputer();
    // GetSessionByPID is asked again for Lock, so the session found for log-off is not reused.
    const QStringList expected = {
        QStringLiteral("/org/freedesktop/login1 Manager.GetSessionByPID(4242)"),
        kSessionPath + QStringLiteral(" Session.Terminate!()"),
        QStringLiteral("/org/freedesktop/login1 Manager.GetSessionByPID(4242)"),
        kSessionPath + QStringLiteral(" Session.Lock!()"),
    };
    EXPECT_EQ(bus.calls, expected) << "force " << force;
  }
}

TEST(LogindPowerControl, OutsideASessionFallsBackToTheNamedThenTheDisplaySession) {
  const QString byPid = QStringLiteral("/org/freedesktop/login1 Manager.GetSessionByPID(4242)");
  const QString byId = QStringLiteral("/org/freedesktop/login1 Manager.GetSession(c2)");
  const QString user = QStringLiteral("/org/freedesktop/login1 Manager.GetUser(1000)");
  const QString display = QStringLiteral(
      "/org/freedesktop/login1/user/_1000 Properties.Get(org.freedesktop.login1.User, Display)");
  const QString userPath = QStringLiteral("/org/freedesktop/login1/user/_1000");
  // The Display property comes back as an (id, path) pair. noDisplay's empty id and "/" path stand
  // for a user with no display session.
  const LoginReply displaySession = {{},
                                     {QVariant(QVariantList{QStringLiteral("3"), kSessionPath})}};
  const LoginReply noDisplay = {{}, {QVariant(QVariantList{QString(), QStringLiteral("/")})}};
  const QString lock = kSessionPath + QStringLiteral(" Session.Lock!()");

  struct Case {
    const char *name;
    QString sessionId;
    LoginReply getSession;
    LoginReply display;
    QStringList expected;
  };
  const QList<Case> cases = {
      {"named session",
       QStringLiteral("c2"),
       {{}, {kSessionPath}},
       displaySession,
       {byPid, byId, lock}},
      {"named session gone",
       QStringLiteral("c2"),
       {kNoSession, {}},
       displaySession,
       {byPid, byId, user, display, lock}},
      {"no name", QString(), {}, displaySession, {byPid, user, display, lock}},
      // Nowhere to act: nothing is locked, and nothing else is tried in its place.
      {"no session at all", QString(), {}, noDisplay, {byPid, user, display}},
  };
  for (const Case &c : cases) {
    RecordingLoginBus bus;
    // GetSessionByPID fails in every case, so each case starts on a fallback route.
    bus.answers[QStringLiteral("GetSessionByPID")] = {kNoSession, {}};
    bus.answers[QStringLiteral("GetSession")] = c.getSession;
    bus.answers[QStringLiteral("GetUser")] = {{}, {userPath}};
    bus.answers[QStringLiteral("Get")] = c.display;
    LogindPowerControl power(bus, {}, TestCaller(c.sessionId));
    power.LockComputer();
    EXPECT_EQ(bus.calls, c.expected) << c.name;
  }
}

TEST(LogindPowerControl, MonitorOffUsesTheDisplayAndNotLogind) {
  RecordingLoginBus bus;
  int switchedOff = 0;
  LogindPowerControl power(
      bus, [&] { ++switchedOff; }, TestCaller());
  power.MonitorOff();
  EXPECT_EQ(switchedOff, 1);
  EXPECT_TRUE(bus.calls.isEmpty());

  // With an empty display function there is nothing to call, and MonitorOff still sends nothing to
  // logind.
  LogindPowerControl withoutDisplay(bus, {}, TestCaller());
  withoutDisplay.MonitorOff();  // no way to switch it off: nothing happens
  EXPECT_TRUE(bus.calls.isEmpty());
}

}  // namespace
}  // namespace quellora
