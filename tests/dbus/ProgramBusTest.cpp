/*
 * Runs the real program and quellora-cli as child processes against a private D-Bus daemon, each
 * with a home folder under a fresh root. It checks that CLI commands reach the running program
 * over the bus, that the CLI writes the file itself when no program runs, and that it refuses when
 * the program is out of reach. SetUp puts the bus address and the offscreen platform into the
 * environment every child inherits. Start launches the program and waits for its trace file to say
 * "started", while Cli runs the CLI to completion. Call and ProgramIds ask the program directly
 * over the test's own connection, and StoredExpiryMark reads the SQLite file underneath. TearDown
 * terminates every program Start launched and expects each one to exit with code 0.
 */
#include "PrivateBus.h"
#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "dbus/BusNames.h"
#include "dbus/ReminderBusRecord.h"

#include <QDBusArgument>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

namespace quellora::test {
namespace {

const QString kCli = QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli");

// Gives the shared test::WaitFor a 15 second default, so the waits below can leave it out.
bool WaitFor(const std::function<bool()> &condition, int milliseconds = 15000) {
  return test::WaitFor(condition, milliseconds);
}

struct CliResult {
  int code = -1;
  QString out;
  QString err;
};

// The real program and quellora-cli on the test's own bus, each home in a folder of its own.
class ProgramBusTest : public ::testing::Test {
 public:
  // Asserting on the address stops each test early when no bus daemon could be started.
  // RegisterReminderBusTypes must run before ProgramIds can qdbus_cast a ListReminders reply.
  void SetUp() override {
    ASSERT_FALSE(bus.Address().isEmpty()) << "no bus daemon";
    root = FreshFolder(QStringLiteral("program-bus"));
    home = root + QStringLiteral("/home");
    trace = root + QStringLiteral("/trace.txt");
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client = bus.Connect(QStringLiteral("test-client"));
    RegisterReminderBusTypes();
  }
  // Programs are terminated in the order they were started. A zero exit code is expected, so the
  // program must end cleanly when asked to terminate.
  void TearDown() override {
    for (QProcess *program : programs) {
      program->terminate();
      EXPECT_TRUE(program->waitForFinished(15000));
      EXPECT_EQ(program->exitCode(), 0);
      delete program;
    }
  }

  // Each program gets its own trace file so that two running programs can be told apart. The
  // QProcess is owned by programs and deleted in TearDown. The start check is an EXPECT, not an
  // ASSERT, so the process is still returned and cleaned up when it never says "started".
  QProcess *Start(const QString &programHome, const QString &traceFile) {
    auto *program = new QProcess;
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("QUELLORA_TRACE_FILE"), traceFile);
    StartProgram(*program, env, {QStringLiteral("aa"), QStringLiteral("--home"), programHome});
    programs << program;
    EXPECT_TRUE(WaitFor([&] { return test::FileText(traceFile).contains(u"started"); }))
        << "the program did not start";
    return program;
  }

  // An empty cliHome means the fixture's home. A given cliEnvironment replaces the fixture's
  // environment entirely rather than adding to it.
  CliResult Cli(QStringList arguments, const QString &cliHome = QString(),
                std::optional<QProcessEnvironment> cliEnvironment = std::nullopt) {
    QProcess cli;
    cli.setProcessEnvironment(cliEnvironment.value_or(environment));
    cli.start(kCli, QStringList{QStringLiteral("--home"), cliHome.isEmpty() ? home : cliHome} +
                        arguments);
    // The program answers the CLI from its own process; this one only waits.
    EXPECT_TRUE(cli.waitForFinished(30000));
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
  }

  // Blocks for up to 15 seconds. A failure comes back as an error message, which callers inspect
  // through errorName and errorMessage.
  QDBusMessage Call(const char *method, const QVariantList &arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(bus::kServiceName), QLatin1String(bus::kObjectPath),
        QLatin1String(bus::kInterface), QLatin1String(method));
    call.setArguments(arguments);
    return client.call(call, QDBus::Block, 15000);
  }

  QList<int> ProgramIds() {
    const QDBusMessage reply = Call("ListReminders");
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    QList<int> ids;
    // A reply without arguments yields an empty list, after the EXPECT above has already recorded
    // the failure.
    if (reply.arguments().isEmpty()) return ids;
    for (const ReminderBusRow &row : qdbus_cast<ReminderBusRows>(reply.arguments().first())) {
      ids << row.id;
    }
    return ids;
  }

  // The fired mark of a reminder as the file holds it.
  std::optional<int> StoredExpiryMark(int id) {
    // Returns nullopt when the file cannot be opened, the statement cannot be prepared or no row
    // has that id. The file is opened read-only, so reading it never changes what the running
    // program sees.
    sqlite3 *db = nullptr;
    std::optional<int> mark;
    const QByteArray path = (home + QStringLiteral("/data/tx.dat")).toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt *statement = nullptr;
      if (sqlite3_prepare_v2(db, "select gqtx from txsj where id=?", -1, &statement, nullptr) ==
          SQLITE_OK) {
        sqlite3_bind_int(statement, 1, id);
        if (sqlite3_step(statement) == SQLITE_ROW) mark = sqlite3_column_int(statement, 0);
      }
      sqlite3_finalize(statement);
    }
    // Called even when the open failed, because sqlite3_open_v2 can hand back a handle that still
    // needs closing.
    sqlite3_close(db);
    return mark;
  }

  PrivateBus bus;
  QString root;
  QString home;
  QString trace;
  QProcessEnvironment environment;
  // Starts as an unnamed connection that SetUp replaces.
  QDBusConnection client{QString()};
  QList<QProcess *> programs;
};

TEST_F(ProgramBusTest, CliChangesGoThroughTheRunningProgramAndFire) {
  Start(home, trace);
  ASSERT_TRUE(test::FileText(trace).contains(u"bus-registered"))
      << test::FileText(trace).toStdString();

  // Three seconds from now, without a popup: its firing marks it expired in the file.
  const CliResult added =
      Cli({QStringLiteral("add"), QStringLiteral("--countdown"), QStringLiteral("0:00:03"),
           QStringLiteral("--no-popup"), QStringLiteral("--content"), QStringLiteral("经由总线")});
  ASSERT_EQ(added.code, 0) << added.err.toStdString();
  // toInt returns 0 for output that is not a number, so the check below also catches a CLI that
  // printed something else.
  const int id = added.out.trimmed().toInt();
  ASSERT_GT(id, 0);
  // The program never reads the file again after its start: it lists the reminder only
  // because its own store saved it.
  EXPECT_EQ(ProgramIds(), QList<int>({id}));
  // The mark is 0 while the reminder waits. It becomes 1 about three seconds later when it fires,
  // well inside WaitFor's 15 seconds.
  EXPECT_EQ(StoredExpiryMark(id), 0);
  EXPECT_TRUE(WaitFor([&] { return StoredExpiryMark(id) == 1; })) << "the reminder did not fire";

  // The program refuses what the validator refuses, with its message.
  const QDBusMessage refused = Call(
      "AddReminder", {QVariantMap{{QStringLiteral("ksdate"), QStringLiteral("2026-01-01 08:00:00")},
                                  {QStringLiteral("txfs"), 5},
                                  {QStringLiteral("cfsj"), 0}}});
  EXPECT_EQ(refused.errorName(), QLatin1String(bus::kErrorInvalid));
  EXPECT_EQ(refused.errorMessage(), u"循环提醒方式的重复时间必须大于0！");

  // A CLI for another home writes there, not into the running program.
  const QString otherHome = root + QStringLiteral("/other");
  const CliResult elsewhere =
      Cli({QStringLiteral("add"), QStringLiteral("--time"), QStringLiteral("23:59:00"),
           QStringLiteral("--content"), QStringLiteral("别处")},
          otherHome);
  ASSERT_EQ(elsewhere.code, 0) << elsewhere.err.toStdString();
  // The running program still lists only the first reminder, while the other home's file holds the
  // new one.
  EXPECT_EQ(ProgramIds(), QList<int>({id}));
  EXPECT_TRUE(Cli({QStringLiteral("list")}, otherHome).out.contains(u"别处"));

  const CliResult deleted = Cli({QStringLiteral("delete"), QString::number(id)});
  EXPECT_EQ(deleted.code, 0) << deleted.err.toStdString();
  EXPECT_TRUE(ProgramIds().isEmpty());
  // Deleting the same id a second time must fail with exit code 1 and a message that names the id.
  const CliResult missing = Cli({QStringLiteral("delete"), QString::number(id)});
  EXPECT_EQ(missing.code, 1);
  EXPECT_TRUE(
      missing.err.startsWith(QStringLiteral("quellora-cli: no reminder with id %1\n").arg(id)))
      << missing.err.toStdString();

  // show brings up the main window (shown once already: without a notification area an
  // autostart shows it).
  const auto shownCount = [&] { return test::FileText(trace).count(u"main-window-shown"); };
  // Counting before the call lets the wait check for exactly one more "main-window-shown" line.
  const qsizetype before = shownCount();
  EXPECT_EQ(Cli({QStringLiteral("show")}).code, 0);
  EXPECT_TRUE(WaitFor([&] { return shownCount() == before + 1; }));
  // Only the exit code of today is checked.
  EXPECT_EQ(Cli({QStringLiteral("today")}).code, 0);
}

TEST_F(ProgramBusTest, AnImportGoesThroughTheRunningProgramWholeOrNotAtAll) {
  Start(home, trace);
  const auto writeFile = [&](const QString &name, const QByteArray &text) {
    WriteBytes(root + u'/' + name, text);
    return root + u'/' + name;
  };
  // %1 is replaced by each event's UID, so the good file holds two weekly events, a and b, and the
  // import must add two reminders.
  const QByteArray event =
      "BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20270105T083000\r\n"
      "SUMMARY:例会\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n";
  const QString good = writeFile(QStringLiteral("good.ics"),
                                 "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" +
                                     QByteArray(event).replace("%1", "a") +
                                     QByteArray(event).replace("%1", "b") + "END:VCALENDAR\r\n");
  const CliResult imported = Cli({QStringLiteral("import"), good});
  ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
  EXPECT_EQ(ProgramIds().size(), 2);

  // A damaged file reaches neither the program nor the file.
  const QString bad =
      writeFile(QStringLiteral("bad.ics"), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" +
                                               QByteArray(event).replace("%1", "c") +
                                               "BEGIN:VEVENT\r\nDTSTART:20271340T000000\r\n");
  EXPECT_EQ(Cli({QStringLiteral("import"), bad}).code, 1);
  EXPECT_EQ(ProgramIds().size(), 2);
}

// No program is started here, so add and list work on the file directly, and show, which needs the
// program, exits with code 1.
TEST_F(ProgramBusTest, WithoutTheProgramTheCliWritesTheFileAndShowSaysSo) {
  const CliResult added =
      Cli({QStringLiteral("add"), QStringLiteral("--time"), QStringLiteral("23:59:00"),
           QStringLiteral("--content"), QStringLiteral("直接")});
  ASSERT_EQ(added.code, 0) << added.err.toStdString();
  EXPECT_TRUE(Cli({QStringLiteral("list")}).out.contains(u"直接"));
  const CliResult show = Cli({QStringLiteral("show")});
  EXPECT_EQ(show.code, 1);
  EXPECT_TRUE(show.err.contains(u"not running")) << show.err.toStdString();

  // The program started afterwards finds the reminder in its file.
  Start(home, trace);
  // The program started afterwards loads the one reminder the CLI wrote.
  EXPECT_EQ(ProgramIds().size(), 1);
}

// The second program, for another home, keeps running without the bus name: it traces "has another
// owner" and no notice. Home still answers with the first program's home.
TEST_F(ProgramBusTest, ACopyForAnotherHomeRunsWithoutTheName) {
  Start(home, trace);
  const QString otherTrace = root + QStringLiteral("/other-trace.txt");
  QProcess *other = Start(root + QStringLiteral("/other"), otherTrace);
  EXPECT_EQ(other->state(), QProcess::Running);
  EXPECT_TRUE(test::FileText(otherTrace).contains(u"has another owner"))
      << test::FileText(otherTrace).toStdString();
  EXPECT_FALSE(test::FileText(otherTrace).contains(u"notice"));
  EXPECT_EQ(Call("Home").arguments().value(0).toString(), home);
}

TEST_F(ProgramBusTest, TheCliFindsTheLoginSessionsBusAndNeverWritesBesideAProgramOutOfReach) {
  Start(home, trace);
  const QStringList add = {QStringLiteral("add"), QStringLiteral("--time"),
                           QStringLiteral("23:59:00"), QStringLiteral("--content"),
                           QStringLiteral("定时任务")};
  // As cron runs it: no bus address and no runtime folder in the environment; the login
  // session's bus is found at its usual place, here the runtime folder given.
  const QString runtime = root + QStringLiteral("/runtime");
  ASSERT_TRUE(QDir().mkpath(runtime));
  // For an address such as "unix:path=/tmp/x,guid=…", the first section is "unix:path=/tmp/x" and
  // the part after "unix:path=" is "/tmp/x". That socket is then linked as runtime/bus.
  const QString socket = bus.Address().section(u',', 0, 0).section(QStringLiteral("unix:path="), 1);
  ASSERT_TRUE(QFile::link(socket, runtime + QStringLiteral("/bus"))) << socket.toStdString();
  QProcessEnvironment cron = environment;
  cron.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  cron.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  const CliResult routed = Cli(add, QString(), cron);
  ASSERT_EQ(routed.code, 0) << routed.err.toStdString();
  // The id printed by the CLI is the only one the program lists, so the add went over the bus
  // rather than into the file.
  EXPECT_EQ(ProgramIds(), QList<int>({routed.out.trimmed().toInt()}));

  // On a bus where the program is not, the CLI must not write beside it.
  QProcessEnvironment elsewhere = environment;
  // The address points at a socket that does not exist, so no program answers there.
  elsewhere.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + root + QStringLiteral("/no-bus"));
  // Each of add, delete and show must exit with code 1 and the same message, without touching the
  // file.
  for (const QStringList &command :
       {add, QStringList{QStringLiteral("delete"), routed.out.trimmed()},
        QStringList{QStringLiteral("show")}}) {
    const CliResult refused = Cli(command, QString(), elsewhere);
    EXPECT_EQ(refused.code, 1) << command.first().toStdString();
    EXPECT_TRUE(refused.err.contains(u"does not answer on this session bus"))
        << refused.err.toStdString();
  }
  EXPECT_EQ(ProgramIds().size(), 1);
  // The list, run with the fixture's environment, prints a single newline, one line for the single
  // remaining reminder.
  EXPECT_EQ(Cli({QStringLiteral("list")}).out.count(u'\n'), 1);
}

}  // namespace
}  // namespace quellora::test
