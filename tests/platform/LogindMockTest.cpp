/*
 * Runs the logind power control and sleep watch against python-dbusmock's logind template, served
 * on a private dbus-daemon whose address is put in DBUS_SYSTEM_BUS_ADDRESS. The suite fixture
 * starts the bus and the mock once. When a piece is missing it records a skip reason instead of
 * failing, and each test then passes SetUp's address checks before it touches the bus. The helpers
 * use a separate connection named kProbe: Mock drives the mock's control interface, Logged polls
 * its call log, CallsOn counts recorded calls and Inhibitors lists the locks logind holds.
 */
#include "platform/LogindPowerControl.h"
#include "platform/LogindSleepWatch.h"
#include "platform/SystemLoginBus.h"

#include "PrivateBus.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace quellora {
namespace {

const char kPython[] = "/usr/bin/python3";  // the pyenv python3 on PATH lacks dbusmock
const QString kProbe = QStringLiteral("logind-mock-probe");

// A private bus standing in for the system bus, with python-dbusmock's logind template on it.
// The code under test finds it through DBUS_SYSTEM_BUS_ADDRESS, as it would find the real one;
// nothing here may ever reach the real system bus.
class LogindMockTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. Each early return leaves skipReason_ set, so every test skips
  // in SetUp rather than failing on a machine without these tools.
  static void SetUpTestSuite() {
    // Importing dbusmock, and not just finding the interpreter, shows the module is present; a
    // nonzero exit code means it is not.
    if (!QFileInfo::exists(QString::fromLatin1(kPython)) ||
        QProcess::execute(QString::fromLatin1(kPython), {"-c", "import dbusmock"}) != 0) {
      skipReason_ = "python3-dbusmock is not installed";
      return;
    }
    bus_ = std::make_unique<QProcess>();
    bus_->setStandardErrorFile(QProcess::nullDevice());
    // --print-address=1 makes the daemon write its address to stdout, which waitForReadyRead waits
    // for and readLine then reads; --nofork keeps it a child that terminate can stop.
    bus_->start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!bus_->waitForStarted(10000) || !bus_->waitForReadyRead(10000)) {
      skipReason_ = "no dbus-daemon for a private bus";
      return;
    }
    address_ = QString::fromLocal8Bit(bus_->readLine().trimmed());
    // An address naming the real system bus socket is refused here as well as in SetUp, so the
    // environment variable is never set to it.
    if (address_.isEmpty() || address_.contains(QLatin1String("/run/dbus/system_bus_socket"))) {
      skipReason_ = "the private bus has no usable address";
      return;
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toLocal8Bit().constData(), 1);

    // The mock writes its call log (-l) into a fresh folder, so Logged cannot match lines left by
    // an earlier run.
    logPath_ = test::FreshFolder(QStringLiteral("logind")) + QStringLiteral("/calls.log");
    mock_ = std::make_unique<QProcess>();
    mock_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock_->start(QString::fromLatin1(kPython),
                 {"-m", "dbusmock", "--template", "logind", "-l", logPath_});
    // The mock counts as up only once its logind service name is registered on the private bus,
    // polled for up to 20 s on the named probe connection that the helpers reuse later.
    QDBusConnection probe = QDBusConnection::connectToBus(address_, kProbe);
    const bool up = QTest::qWaitFor(
        [&] { return probe.interface()->isServiceRegistered(logind::kService).value(); }, 20000);
    if (!up) {
      skipReason_ = "the logind mock did not come up";
    }
  }

  // The mock is stopped before the bus it is connected to. Each process gets terminate first, then
  // kill if it has not finished within 5 s.
  static void TearDownTestSuite() {
    QDBusConnection::disconnectFromBus(kProbe);
    for (auto *process : {mock_.get(), bus_.get()}) {
      if (process != nullptr && process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
          process->kill();
          process->waitForFinished(5000);
        }
      }
    }
    mock_.reset();
    bus_.reset();
  }

  void SetUp() override {
    // Both checks below compare the variable with the address the suite set, so a test can only
    // run when the two agree.
    const char *system = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!skipReason_.isEmpty()) {
      GTEST_SKIP() << skipReason_.toStdString();
    }
    // Never run against the real system bus, whatever happened above.
    if (system == nullptr || QString::fromLocal8Bit(system) != address_ ||
        QString::fromLocal8Bit(system).contains(QLatin1String("/run/dbus/system_bus_socket"))) {
      GTEST_SKIP() << "DBUS_SYSTEM_BUS_ADDRESS does not point at the private bus";
    }
  }

  // Calls a method of the mock's own control interface on `path`.
  static QDBusMessage Mock(const QString &path, const QString &method, const QVariantList &args) {
    // The call goes over the probe connection, not through the code under test, and blocks for up
    // to 10 s for the mock's reply.
    QDBusMessage call = QDBusMessage::createMethodCall(
        logind::kService, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(args);
    return QDBusConnection(kProbe).call(call, QDBus::Block, 10000);
  }

  // Waits until the mock's log has a line ending in `entry` (the log is "time method args").
  static bool Logged(const QString &entry) {
    // The file is reopened and reread on each poll because the mock appends to it while the test
    // waits. The space before the entry means "Lock" matches a line ending " Lock" but not one
    // ending in a longer word such as "Unlock".
    return QTest::qWaitFor(
        [&] {
          QFile log(logPath_);
          if (!log.open(QIODevice::ReadOnly)) {
            return false;
          }
          const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
          for (const QString &line : lines) {
            if (line.endsWith(QLatin1Char(' ') + entry)) {
              return true;
            }
          }
          return false;
        },
        10000);
  }

  // Returns -1 when the mock gives no usable reply, so a failed query can never equal an expected
  // count.
  static int CallsOn(const QString &path, const QString &method) {
    const QDBusMessage reply = Mock(path, QStringLiteral("GetMethodCalls"), {method});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      return -1;
    }
    const auto calls = reply.arguments().first().value<QDBusArgument>();
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
      // Each element is only stepped over; the count is all the caller needs.
      calls.asVariant();
      ++count;
    }
    calls.endArray();
    return count;
  }

  // The inhibitors logind holds, as "what who why mode".
  static QStringList Inhibitors() {
    // uid and pid must be read to step through each structure, but they are left out of the
    // returned text.
    const QDBusMessage reply = QDBusConnection(kProbe).call(
        QDBusMessage::createMethodCall(logind::kService, logind::kManagerPath, logind::kManager,
                                       QStringLiteral("ListInhibitors")),
        QDBus::Block, 10000);
    QStringList inhibitors;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      // A single "no answer" entry makes a failed query differ both from the empty list and from
      // the expected lock.
      return {QStringLiteral("no answer")};
    }
    const auto list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      QString what, who, why, mode;
      quint32 uid = 0, pid = 0;
      list.beginStructure();
      list >> what >> who >> why >> mode >> uid >> pid;
      list.endStructure();
      inhibitors << QStringList{what, who, why, mode}.join(QLatin1Char(' '));
    }
    list.endArray();
    return inhibitors;
  }

  // Makes the mock emit logind's PrepareForSleep signal with a boolean argument: true announces
  // the sleep and false the wake.
  static void PrepareForSleep(bool start) {
    ASSERT_EQ(Mock(logind::kManagerPath, QStringLiteral("EmitSignal"),
                   {logind::kManager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
                    QVariantList{start}})
                  .type(),
              QDBusMessage::ReplyMessage);
  }

  // Static, so the processes and the address outlive each test and are shared by the whole suite.
  static inline std::unique_ptr<QProcess> bus_;
  static inline std::unique_ptr<QProcess> mock_;
  static inline QString address_;
  static inline QString logPath_;
  static inline QString skipReason_;
};

TEST_F(LogindMockTest, EachActionReachesLogindWithItsArguments) {
  // AddSession gives the mock a session c1 for this user. Log-off and lock below must reach this
  // session's object.
  const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
  ASSERT_EQ(Mock(logind::kManagerPath, QStringLiteral("AddSession"),
                 {QStringLiteral("c1"), QStringLiteral("seat0"),
                  QVariant::fromValue<quint32>(::getuid()), QStringLiteral("tester"), true})
                .type(),
            QDBusMessage::ReplyMessage);

  // SystemLoginBus finds the mock through the DBUS_SYSTEM_BUS_ADDRESS set in SetUpTestSuite.
  SystemLoginBus bus;
  // The template knows neither GetSessionByPID nor the flagged methods, as an older logind.
  LogindPowerControl power(
      bus, {},
      {static_cast<quint32>(::getpid()), static_cast<quint32>(::getuid()), QStringLiteral("c1")});

  // Forced, yet the mock has no PowerOffWithFlags, so the fallback to plain PowerOff is what
  // reaches the log.
  power.ExitSystem(ExitKind::ShutDown, true);
  EXPECT_TRUE(Logged(QStringLiteral("PowerOff True")));
  power.ExitSystem(ExitKind::Restart, false);
  EXPECT_TRUE(Logged(QStringLiteral("Reboot True")));

  // With no GetSessionByPID on the mock, the caller's named session c1 is looked up by GetSession,
  // and Terminate must then land on its object exactly once.
  power.ExitSystem(ExitKind::LogOff, false);
  EXPECT_TRUE(Logged(QStringLiteral("GetSession \"c1\"")));
  EXPECT_TRUE(Logged(QStringLiteral("Terminate")));
  EXPECT_EQ(CallsOn(sessionPath, QStringLiteral("Terminate")), 1);

  power.LockComputer();
  EXPECT_TRUE(Logged(QStringLiteral("Lock")));
  EXPECT_EQ(CallsOn(sessionPath, QStringLiteral("Lock")), 1);

  // Outside any known session the user's display session is locked: its (id, path) pair comes
  // back as a variant holding a structure.
  const QString setDisplay = QStringLiteral(
      "import dbus, sys\n"
      "bus = dbus.bus.BusConnection(sys.argv[1])\n"
      "user = bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1/user/' + "
      "sys.argv[2])\n"
      "user.Set('org.freedesktop.login1.User', 'Display',\n"
      "         dbus.Struct(('c1', dbus.ObjectPath('/org/freedesktop/login1/session/c1'))),\n"
      "         dbus_interface='org.freedesktop.DBus.Properties')\n");
  // The template's GetUser adds a number to a text; this one answers as logind does.
  ASSERT_EQ(
      Mock(logind::kManagerPath, QStringLiteral("AddMethod"),
           {logind::kManager, QStringLiteral("GetUser"), QStringLiteral("u"), QStringLiteral("o"),
            QStringLiteral("ret = '/org/freedesktop/login1/user/%d' % args[0]")})
          .type(),
      QDBusMessage::ReplyMessage);
  // The script sets the user's Display property to session c1 through the Properties interface;
  // exit code 0 means the Set succeeded.
  ASSERT_EQ(
      QProcess::execute(QString::fromLatin1(kPython),
                        {QStringLiteral("-c"), setDisplay, address_, QString::number(::getuid())}),
      0);
  // An empty session id leaves only the display-session route, so a second Lock on c1's path shows
  // that route was followed.
  LogindPowerControl outside(
      bus, {}, {static_cast<quint32>(::getpid()), static_cast<quint32>(::getuid()), QString()});
  outside.LockComputer();
  // Polled, because the route is a chain of bus calls; the count of 2 includes the earlier Lock.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return CallsOn(sessionPath, QStringLiteral("Lock")) == 2; }, 10000));

  // A current logind: the flagged method carries the flag that skips inhibitors.
  ASSERT_EQ(Mock(logind::kManagerPath, QStringLiteral("AddMethod"),
                 {logind::kManager, QStringLiteral("RebootWithFlags"), QStringLiteral("t"),
                  QString(), QString()})
                .type(),
            QDBusMessage::ReplyMessage);
  // Once RebootWithFlags exists, a forced restart uses it directly, with no fallback call.
  power.ExitSystem(ExitKind::Restart, true);
  EXPECT_TRUE(Logged(QStringLiteral("RebootWithFlags 16")));
}

// logind waits for the program before the sleep as long as the delay lock is held: held while
// awake, and still while the before-sleep callback runs, gone once it returned.
TEST_F(LogindMockTest, SleepWatchFollowsSleepAndWakeHoldingADelayLockWhileAwake) {
  // The one inhibitor expected, in Inhibitors' "what who why mode" form: a sleep lock in delay
  // mode.
  const QStringList lock{QStringLiteral("sleep Quellora 记录最后检查的时刻 delay")};
  QStringList events;
  QStringList lockedWhileSaving;
  LogindSleepWatch watch;
  // The first callback runs before sleep and the second after wake; Watch must return true because
  // the mock provides logind.
  ASSERT_TRUE(watch.Watch(
      [&] {
        events << QStringLiteral("sleep");
        // Captured inside the callback, to show the lock is still held while it runs.
        lockedWhileSaving = Inhibitors();
      },
      [&] { events << QStringLiteral("wake"); }));
  // The lock is taken asynchronously after Watch returns, so the test waits for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.HoldsLock() && Inhibitors() == lock; }, 10000));

  PrepareForSleep(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 10000));
  EXPECT_EQ(events, QStringList{QStringLiteral("sleep")});
  EXPECT_EQ(lockedWhileSaving, lock);
  // Once the callback has returned the lock must be gone, which lets logind go on to sleep.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Inhibitors().isEmpty(); }, 10000));

  PrepareForSleep(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 10000));
  EXPECT_EQ(events, (QStringList{QStringLiteral("sleep"), QStringLiteral("wake")}));
  // On wake a fresh delay lock must be taken for the next sleep.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Inhibitors() == lock; }, 10000));
}

// Without a bus, or with a bus that has no logind, the watch says so and holds nothing.
TEST(LogindSleepWatch, NotAvailableWithoutLogind) {
  // A bus with no logind on it, the second of the two addresses tried; the first names a socket
  // that does not exist, so its connection fails outright.
  test::PrivateBus noLogind;
  ASSERT_FALSE(noLogind.Address().isEmpty());
  // setenv changes the variable for the whole process, so its value is saved here and restored at
  // the end.
  const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  for (const QString &address :
       {QStringLiteral("unix:path=/nonexistent/quellora-bus"), noLogind.Address()}) {
    SCOPED_TRACE(address.toStdString());
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLocal8Bit().constData(), 1);
    LogindSleepWatch watch;
    EXPECT_FALSE(watch.Watch([] {}, [] {}));
    // Gives any asynchronous lock request time to show up before checking that none is held.
    QTest::qWait(50);
    EXPECT_FALSE(watch.HoldsLock());
  }
  // An empty saved value is taken as unset, so the variable is removed rather than left set to an
  // empty string.
  if (saved.isEmpty()) {
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  } else {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.constData(), 1);
  }
}

}  // namespace
}  // namespace quellora
