#include "cli/ReminderWriter.h"

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "dbus/BusNames.h"
#include "dbus/ReminderBusProxy.h"
#include "dbus/ReminderBusRecord.h"
#include "lunar/LunarCalendar.h"
#include "platform/LinuxSingleInstance.h"
#include "reminders/ReminderChanges.h"
#include "reminders/ReminderStore.h"
#include "workdays/WorkCalendar.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quellora::cli {
namespace {

constexpr int kCallTimeoutMs = 15000;
// A sync answers when it has ended; the first one of thousands of reminders takes a while.
constexpr int kSyncTimeoutMs = 30 * 60 * 1000;
constexpr int kCallMsPerRecord = 20;
// The bus daemon and a running program answer a question of ours at once; a few seconds of
// silence means they will not.
constexpr int kAnswerTimeoutMs = 5000;

QString Canonical(const QString &path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

constexpr char kConnectionName[] = "quellora-cli";

// The user's session bus. Without an address in the environment libdbus would start a bus of
// its own (autolaunch) only to find nobody on it; and a command run by cron has neither the
// address nor XDG_RUNTIME_DIR, so the bus of the user's login session is looked for where
// systemd puts it. Empty when there is none.
QString SessionBusAddress() {
  QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) runtime = QStringLiteral("/run/user/%1").arg(::getuid());
  const QString socket = runtime + QStringLiteral("/bus");
  if (!QFileInfo(socket).isWritable()) return QString();
  return QStringLiteral("unix:path=") + socket;
}

// The local socket of the first unix: entry of a bus address; false for other transports.
bool UnixSocketOf(const QString &address, sockaddr_un *socket, socklen_t *length) {
  for (const QString &entry : address.split(u';', Qt::SkipEmptyParts)) {
    if (!entry.startsWith(QLatin1String("unix:"))) continue;
    for (const QString &pair : entry.mid(5).split(u',')) {
      const bool abstract = pair.startsWith(QLatin1String("abstract="));
      if (!abstract && !pair.startsWith(QLatin1String("path="))) continue;
      // Values may be %-escaped.
      const QByteArray name = QByteArray::fromPercentEncoding(pair.section(u'=', 1).toLocal8Bit());
      *socket = sockaddr_un{};
      socket->sun_family = AF_UNIX;
      const qsizetype offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
      if (name.isEmpty() || offset + name.size() >= qsizetype{sizeof socket->sun_path}) {
        return false;
      }
      std::memcpy(socket->sun_path + offset, name.constData(), static_cast<size_t>(name.size()));
      *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() +
                                       (abstract ? 0 : 1));
      return true;
    }
  }
  return false;
}

// Whether the bus at `address` answers the first words of a connection (the authentication
// every client starts with) within kAnswerTimeoutMs. Qt's connection waits for that answer
// without a limit: a bus that accepts and never answers would hold the command for ever.
// Addresses other than local sockets are left to Qt.
bool BusAnswers(const QString &address, QString *problem) {
  sockaddr_un socketAddress{};
  socklen_t length = 0;
  if (!UnixSocketOf(address, &socketAddress, &length)) return true;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;  // nothing learnt; Qt reports what it finds
  const auto closeFd = qScopeGuard([fd] { ::close(fd); });
  const auto silent = [&] {
    *problem = QStringLiteral("the session bus at %1 does not answer (waited %2 s)")
                   .arg(address)
                   .arg(kAnswerTimeoutMs / 1000);
    return false;
  };
  QElapsedTimer clock;
  clock.start();
  const auto waitFor = [&](short events) {
    for (;;) {
      const qint64 left = kAnswerTimeoutMs - clock.elapsed();
      if (left <= 0) return false;
      pollfd poll{fd, events, 0};
      const int ready = ::poll(&poll, 1, static_cast<int>(left));
      if (ready > 0) return true;
      if (ready == 0 || errno != EINTR) return false;
    }
  };
  if (::connect(fd, reinterpret_cast<const sockaddr *>(&socketAddress), length) != 0) {
    // A full backlog makes the connection wait; any other failure Qt reports as it should.
    if (errno != EAGAIN && errno != EINPROGRESS) return true;
    if (!waitFor(POLLOUT)) return silent();
  }
  const QByteArray hello =
      QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
  if (!waitFor(POLLOUT) || ::send(fd, hello.constData(), static_cast<size_t>(hello.size()),
                                  MSG_NOSIGNAL) != hello.size()) {
    return silent();
  }
  if (!waitFor(POLLIN)) return silent();
  return true;
}

// The program's object on the bus, reached from a process that has no application object of its
// own: Qt DBus needs one, so it is made here and lives as long as the connection is used.
class BusProgram final : public ProgramOnBus {
 public:
  // Null when no copy for `home` answers; *busProblem then says why, when the bus itself could
  // not be asked.
  static std::unique_ptr<BusProgram> Find(const QString &home, QString *busProblem) {
    const QString address = SessionBusAddress();
    if (address.isEmpty() || !BusAnswers(address, busProblem)) return nullptr;
    auto program = std::unique_ptr<BusProgram>(new BusProgram(address));
    if (!program->bus_.isConnected()) return nullptr;
    // The calls go to the connection that holds the name, asked for here with a time limit: a
    // proxy of the well-known name would ask the bus for its owner itself, with none.
    const QDBusMessage owner = program->bus_.call(
        QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"))
            << QLatin1String(bus::kServiceName),
        QDBus::Block, kAnswerTimeoutMs);
    if (owner.type() != QDBusMessage::ReplyMessage) {
      if (owner.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return nullptr;
      }
      *busProblem = QStringLiteral("the session bus at %1 does not answer: %2")
                        .arg(address, owner.errorMessage());
      return nullptr;
    }
    program->proxy_ = std::make_unique<ReminderBusProxy>(
        owner.arguments().value(0).toString(), QLatin1String(bus::kObjectPath), program->bus_);
    program->proxy_->setTimeout(kAnswerTimeoutMs);
    QDBusPendingReply<QString> reply = program->proxy_->Home();
    reply.waitForFinished();
    if (reply.isError() && reply.error().type() == QDBusError::NoReply) {
      *busProblem = QStringLiteral("the program on the session bus does not answer");
      return nullptr;
    }
    // A copy for another home answers too; its reminders are not the ones asked for.
    if (!reply.isValid() || Canonical(reply.value()) != Canonical(home)) return nullptr;
    program->proxy_->setTimeout(kCallTimeoutMs);
    return program;
  }

  ~BusProgram() override {
    proxy_.reset();
    QDBusConnection::disconnectFromBus(QLatin1String(kConnectionName));
  }

  // The program's methods; every call waits at most kCallTimeoutMs unless told otherwise.
  ReminderBusProxy &Proxy() { return *proxy_; }

  bool ShowMainWindow(QString *error) override { return Done(proxy_->ShowMainWindow(), error); }
  bool OpenTodayWindow(QString *error) override { return Done(proxy_->OpenTodayWindow(), error); }
  bool Sync(bool *completed, QString *report, QString *error) override {
    proxy_->setTimeout(kSyncTimeoutMs);
    QDBusPendingReply<bool, QString> reply = proxy_->Sync();
    reply.waitForFinished();
    proxy_->setTimeout(kCallTimeoutMs);
    if (reply.isError()) {
      *error = reply.error().message();
      return false;
    }
    *completed = reply.argumentAt<0>();
    *report = reply.argumentAt<1>();
    return true;
  }

  // Waits for a call without an answer value; false with the program's or the bus's reason.
  static bool Done(QDBusPendingReply<> reply, QString *error) {
    reply.waitForFinished();
    if (!reply.isError()) return true;
    *error = reply.error().message();
    return false;
  }

 private:
  explicit BusProgram(const QString &address)
      : app_(MakeApplication()),
        bus_(QDBusConnection::connectToBus(address, QLatin1String(kConnectionName))) {
    RegisterReminderBusTypes();
  }

  static std::unique_ptr<QCoreApplication> MakeApplication() {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    return std::make_unique<QCoreApplication>(argc_, argv_);
  }

  static inline int argc_ = 1;
  static inline char name_[] = "quellora-cli";
  static inline char *argv_[] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
  QDBusConnection bus_;
  std::unique_ptr<ReminderBusProxy> proxy_;
};

class BusWriter final : public ReminderWriter {
 public:
  explicit BusWriter(std::unique_ptr<BusProgram> program) : program_(std::move(program)) {}

  bool Add(std::vector<ReminderRecord> &records, QString *error) override {
    QList<QVariantMap> maps;
    for (const ReminderRecord &record : records) maps << ReminderToBusMap(record);
    // An import of thousands takes the program a while; giving up early would report a failure
    // for reminders it goes on to store.
    const qint64 timeoutMs =
        std::min<qint64>(kCallTimeoutMs + kCallMsPerRecord * static_cast<qint64>(records.size()),
                         std::numeric_limits<int>::max());
    ReminderBusProxy &proxy = program_->Proxy();
    proxy.setTimeout(static_cast<int>(timeoutMs));
    QDBusPendingReply<QList<int>> reply = proxy.AddReminders(maps);
    reply.waitForFinished();
    proxy.setTimeout(kCallTimeoutMs);
    if (!reply.isValid()) {
      *error = reply.error().type() == QDBusError::NoReply
                   ? QStringLiteral(
                         "the program did not answer in time; it may still store the "
                         "reminders (quellora-cli list shows what it holds)")
                   : reply.error().message();
      return false;
    }
    const QList<int> ids = reply.value();
    if (ids.size() != static_cast<qsizetype>(records.size())) {
      *error = QStringLiteral("the program answered %1 ids for %2 reminders")
                   .arg(ids.size())
                   .arg(records.size());
      return false;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      records[i].id = ids[static_cast<qsizetype>(i)];
    }
    return true;
  }

  bool Delete(int id, QString *error) override {
    return BusProgram::Done(program_->Proxy().DeleteReminder(id), error);
  }

  QString Route() const override { return QStringLiteral("program"); }

 private:
  std::unique_ptr<BusProgram> program_;
};

class DirectWriter final : public ReminderWriter {
 public:
  DirectWriter() : store_(clock_, {calendar_, workdays_}) {}

  // The home is created as `home` creates it, then the file is opened with the whole-file check.
  bool Open(const HomePaths &paths, int *code) {
    QStringList problems;
    PrepareHome(paths, &problems);
    if (!problems.isEmpty()) {
      for (const QString &problem : problems) *code = Fail(problem);
      return false;
    }
    if (!store_.Open(QString(), paths.reminderDb)) {
      *code =
          Fail(QStringLiteral("cannot open %1: %2").arg(paths.reminderDb, store_.LastErrorText()));
      return false;
    }
    if (!store_.HasReminderTable()) {
      *code =
          Fail(QStringLiteral("cannot use %1: %2").arg(paths.reminderDb, store_.LastErrorText()));
      return false;
    }
    return true;
  }

  bool Add(std::vector<ReminderRecord> &records, QString *error) override {
    return Done(AddCheckedReminders(store_, calendar_, records), error);
  }

  bool Delete(int id, QString *error) override {
    return Done(DeleteReminderById(store_, id), error);
  }

  QString Route() const override { return QStringLiteral("database"); }

 private:
  static bool Done(const ReminderChangeResult &result, QString *error) {
    if (!result.Ok()) *error = result.message;
    return result.Ok();
  }

  SystemClock clock_;
  LunarCalendar calendar_;
  // Writing asks no day of the working calendar: the built-in table is enough.
  WorkCalendar workdays_;
  ReminderStore store_;
};

}  // namespace

std::unique_ptr<ProgramOnBus> ProgramOnBus::Find(const CliContext &context, QString *busProblem) {
  return BusProgram::Find(ResolveHome(context.homeOption), busProblem);
}

bool ProgramHoldsHome(const QString &home) {
  // The program creates its home before it claims it.
  if (!QFileInfo(home).isDir()) return false;
  LinuxSingleInstance probe;
  return probe.Claim(home) == InstanceClaim::HeldByAnother;
}

std::unique_ptr<ReminderWriter> OpenReminderWriter(const CliContext &context, int *code) {
  const HomePaths paths = PathsOf(ResolveHome(context.homeOption));
  QString busProblem;
  if (auto program = BusProgram::Find(paths.home, &busProblem)) {
    return std::make_unique<BusWriter>(std::move(program));
  }
  // A change written beside a running program would never reach its list or its tick: the
  // reminder would not fire until the program starts again.
  if (ProgramHoldsHome(paths.home)) {
    *code = Fail(busProblem.isEmpty()
                     ? QStringLiteral("Quellora runs for the home %1 but does not answer on this "
                                      "session bus; run the command in its desktop session")
                           .arg(paths.home)
                     : QStringLiteral("Quellora runs for the home %1 but cannot be reached: %2")
                           .arg(paths.home, busProblem));
    return nullptr;
  }
  auto direct = std::make_unique<DirectWriter>();
  if (!direct->Open(paths, code)) return nullptr;
  return direct;
}

}  // namespace quellora::cli
