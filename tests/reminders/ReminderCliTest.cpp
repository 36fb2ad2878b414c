/*
 * Runs the reminder command line against a fresh home per test and checks the results by reading
 * the database back through ReminderStore or raw SQL. Most runs go through test::RunCli; long
 * refusal tables go through RunCliInProcess. The tests cover storing and refusing every add option
 * and the output of list, on, fire and wake. They also cover a silent session bus, a read-only
 * mount, a missing, damaged or foreign database, and the split between the light binary and
 * quellora-cli-full. Several tests write rows with DbConnection directly to reach values that
 * options cannot set.
 */
#include "TestDates.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"

#include "CliInProcess.h"
#include "CliRun.h"
#include "TestCalendars.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quellora {
namespace {

using test::At;

using test::CliRun;

class ReminderCliTest : public ::testing::Test {
 protected:
  // Each test starts from its own folder, with the reminders template written to data/tx.dat; the
  // missing-database test shows that this is the file every command looks for.
  void SetUp() override {
    home_ = test::FreshFolder(QStringLiteral("cli-home"));
    QDir().mkpath(home_ + QStringLiteral("/data"));
    dbPath_ = home_ + QStringLiteral("/data/tx.dat");
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, dbPath_, QString(), &error));
  }

  CliRun Cli(QStringList args) { return test::RunCli(home_, std::move(args)); }

  QString home_;
  QString dbPath_;
};

TEST_F(ReminderCliTest, AddStoresEveryOptionAndDeleteRemovesIt) {
  const CliRun added = Cli({"add",
                            "--date",
                            "2026-03-02",
                            "--time",
                            "08:00:00",
                            "--mode",
                            "loop",
                            "--repeat",
                            "15",
                            "--count",
                            "3",
                            "--unit",
                            "8",
                            "--skip-weekdays",
                            "1-7",
                            "--advance",
                            "5",
                            "--until",
                            "2026-03-09 08:00:00",
                            "--content",
                            "喝水",
                            "--sound",
                            "/tmp/a.wav",
                            "--program",
                            "/bin/true",
                            "--web",
                            "https://example.org",
                            "--close-after",
                            "20",
                            "--shutdown-delay",
                            "60",
                            "--protect",
                            "--no-popup",
                            "--paused"});
  // add prints the new id alone on stdout, so a positive number here means the row was saved.
  ASSERT_EQ(added.code, 0) << added.err.toStdString();
  const int id = added.out.trimmed().toInt();
  ASSERT_GT(id, 0);

  ManualClock clock(At("2026-03-01 00:00:00"));
  LunarCalendar calendar;
  ReminderStore store(clock, CalendarsOf(calendar));
  ASSERT_TRUE(store.Open(QString(), dbPath_));
  const ReminderRecord r = store.LoadById(id);
  EXPECT_EQ(FormatDateTime(r.ksdate), QStringLiteral("2026-03-02 08:00:00"));
  EXPECT_EQ(FormatDateTime(r.jsdate), QStringLiteral("2026-03-09 08:00:00"));
  EXPECT_EQ(r.txfs, ReminderMode::Loop);
  EXPECT_EQ(r.cfsj, 15);
  EXPECT_EQ(r.xhcs, 3);
  // --unit 8 is stored as the fresh-minutes loop unit.
  EXPECT_EQ(r.cfdw, LoopUnit::FreshMinutes);
  EXPECT_EQ(r.txgl, QStringLiteral("1-7"));
  EXPECT_EQ(r.tqsj, 5);
  EXPECT_EQ(r.txnr, QStringLiteral("喝水"));
  EXPECT_EQ(r.txbt, QStringLiteral("喝水"));
  EXPECT_EQ(r.txyy, QStringLiteral("/tmp/a.wav"));
  EXPECT_EQ(r.txcx, QStringLiteral("/bin/true"));
  EXPECT_EQ(r.txwy, QStringLiteral("https://example.org"));
  EXPECT_EQ(r.gbsj, 20);
  EXPECT_EQ(r.gjys, 60);
  // Each of the three bare flags stores 1 in its column, and txlx gets the ordinary-reminder type
  // although no option names it.
  EXPECT_EQ(r.txjm, 1);
  EXPECT_EQ(r.txdz, 1);
  EXPECT_EQ(r.txzt, 1);
  EXPECT_EQ(r.txlx, QStringLiteral("普通提醒"));
  store.Close();

  EXPECT_EQ(Cli({"delete", QString::number(id)}).code, 0);
  // A second delete of the same id exits 1, not 2: the arguments are valid but the row is gone,
  // and the message names the id.
  const CliRun again = Cli({"delete", QString::number(id)});
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(again.err.contains(QString::number(id)));
}

// Each case is a lone add with just these options, so defaults fill in the rest; `named` is the
// value or reason that stderr must contain.
TEST_F(ReminderCliTest, AddRefusesWhatTheEditorRefusesNamingTheValue) {
  const struct {
    QStringList args;
    const char *named;
  } cases[] = {
      {{"--date", "2026-02-30"}, "2026-02-30"},
      {{"--date", "2050-01-01"}, "2050-01-01"},
      {{"--time", "24:00:00"}, "24:00:00"},
      {{"--mode", "hourly"}, "hourly"},
      {{"--task", "explode"}, "explode"},
      {{"--repeat", "-1"}, "-1"},
      {{"--close-after", "10000"}, "10000"},
      {{"--unit", "9", "--mode", "loop", "--repeat", "1"}, "9"},
      {{"--skip-weekdays", "8"}, "8"},
      {{"--lunar", "2026-1-31-0"}, "2026-1-31-0"},
      {{"--lunar", "2026-1-1-1"}, "2026-1-1-1"},
      {{"--until", "2026-03-01 00:00:00", "--date", "2026-03-02"}, "2026-03-01 00:00:00"},
      {{"--mode", "loop"}, "循环提醒方式的重复时间必须大于0"},
      {{"--mode", "loop", "--repeat", "5", "--task", "shutdown"}, "循环提醒方式只支持提醒任务"},
      {{"--mode", "loop", "--repeat", "5", "--lunar", "2026-1-1-0"}, "不支持农历日期"},
      {{"--mode", "weekly", "--countdown", "1:00:00"}, "倒计时提醒暂时只支持"},
      {{"--countdown", "1:00:00", "--lunar", "2026-1-1-0"}, "倒计时提醒暂时不支持[农历提醒]"},
      {{"--countdown", "1:00:00", "--date", "2026-03-02"}, "either --date or --countdown"},
      {{"--unit", "8"}, "只支持默认重复时间单位[分]"},
      {{"--force"}, "强制执行选项只支持"},
      {{"--sound", QString(256, QLatin1Char('a'))}, "255"},
      {{"--advance", "2147483647"}, "from 0 to 35791394"},
      {{"--count", "1000000000"}, "1000000000"},
      {{"--mode", "loop", "--unit", "8", "--repeat", "35791395"}, "35791395"},
      {{"--mode", "daily", "--skip-weekdays", "1-2-3-4-5-6-7"}, "not all seven"},
      {{"--date", "2026-03-02", "--date", "2026-03-03"}, "--date is given twice"},
      {{"--content", "a", "--content=b"}, "--content is given twice"},
  };
  // The table runs through the command line's entry function in this process; two cases run
  // the built program too, whose refusals are the same.
  const auto refuses = [](const CliRun &run, const auto &c) {
    EXPECT_EQ(run.code, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.named))) << run.err.toStdString();
  };
  // Every case goes through the in-process entry; the first and last cases also run the separate
  // program, whose exit code and message must agree.
  for (const auto &c : cases) refuses(test::RunCliInProcess(home_, QStringList{"add"} + c.args), c);
  for (const auto &c : {cases[0], cases[std::size(cases) - 1]}) {
    refuses(Cli(QStringList{"add"} + c.args), c);
  }
  EXPECT_EQ(Cli({"list"}).out, QString());  // nothing was stored
}

// Words that cannot be read as text are refused, not stored as replacement characters; of two
// homes neither is taken.
TEST_F(ReminderCliTest, ArgumentsThatAreNoTextOrTwoHomesAreUsageErrors) {
  // The script gets the CLI path as $0 and the home as $1, so printf can build argument bytes that
  // are not valid UTF-8, which could not be passed as QString arguments.
  const auto shell = [&](const char *script) {
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QString::fromUtf8(script),
                   QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"), home_});
    process.waitForFinished(60000);
    return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                  QString::fromUtf8(process.readAllStandardError())};
  };
  // printf's octal escape adds a single high byte that is not valid UTF-8 on its own, and add must
  // refuse it with code 2 instead of storing a replacement character.
  const CliRun content = shell(R"sh(exec "$0" --home "$1" add --content "$(printf 'caf\351')")sh");
  EXPECT_EQ(content.code, 2) << content.out.toStdString();
  EXPECT_TRUE(content.err.contains(QStringLiteral("--content is not valid UTF-8 text")))
      << content.err.toStdString();
  // The joined --option=value form is checked too, with the bad byte at the start of the value.
  const CliRun joined = shell(R"sh(exec "$0" --home "$1" add "--sound=$(printf '\377.wav')")sh");
  EXPECT_EQ(joined.code, 2);
  EXPECT_TRUE(joined.err.contains(QStringLiteral("--sound is not valid")))
      << joined.err.toStdString();
  // Cli already passes the fixture home, so an extra --home makes two, and the command refuses
  // rather than picking either.
  const CliRun homes = Cli({"list", "--home", home_});
  EXPECT_EQ(homes.code, 2);
  EXPECT_TRUE(homes.err.contains(QStringLiteral("--home is given twice")))
      << homes.err.toStdString();
  EXPECT_EQ(Cli({"list"}).out, QString());  // nothing was stored
}

// A session bus that takes connections and never answers (a stopped or stuck daemon): the
// commands that would ask the running program give up after a while and say why, or, when no
// copy of the program holds the home, write the file themselves.
TEST_F(ReminderCliTest, ASessionBusThatNeverAnswersHoldsNoCommand) {
  const QString socketPath =
      test::FreshFolder(QStringLiteral("silent-bus")) + QStringLiteral("/bus");
  // SOCK_CLOEXEC keeps the listening socket out of the CLI processes that the test starts.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(socketPath);
  // sun_path must also hold the terminating zero left by the zero-initialized address, so the name
  // must be strictly shorter than the field.
  ASSERT_LT(name.size(), qsizetype{sizeof address.sun_path});
  std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
  // Connections wait in the backlog: accepted by the system, never read, never answered.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
  // No accept is ever called: the kernel completes connects into the backlog of 16, which is ample
  // for the few commands below.
  ASSERT_EQ(::listen(listener, 16), 0);
  // The variable changes for this process and so for every child started later. The guard restores
  // the old value, or removes it if there was none, and closes the socket on any exit, including a
  // failed ASSERT.
  const QByteArray busBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + name);
  const auto restore = qScopeGuard([&] {
    if (busBefore.isNull()) {
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      qputenv("DBUS_SESSION_BUS_ADDRESS", busBefore);
    }
    ::close(listener);
  });

  // Both commands need the running program; they must end with exit 1, a runtime failure rather
  // than a usage error, and give the reason.
  for (const char *command : {"show", "today"}) {
    const CliRun run = Cli({QString::fromLatin1(command)});
    EXPECT_EQ(run.code, 1) << command;
    EXPECT_TRUE(run.err.contains(QStringLiteral("does not answer"))) << run.err.toStdString();
  }
  // With no program holding the home, add writes the file itself despite the silent bus and prints
  // id 1.
  const CliRun added = Cli({"add", "--date", "2026-03-02", "--content", "beside a silent bus"});
  EXPECT_EQ(added.code, 0) << added.err.toStdString();
  EXPECT_EQ(added.out, QStringLiteral("1\n"));
  EXPECT_EQ(Cli({"delete", "1"}).code, 0);
}

// The editor's countdown boxes hold two digits each, unbounded by a clock.
TEST_F(ReminderCliTest, ACountdownMayHoldNinetyMinutes) {
  // The CLI reads the system clock itself, so the test brackets the due moment between readings
  // taken before and after; 90 minutes is 5400 seconds.
  const qint64 before = SystemClock().Now().TotalSeconds();
  const CliRun added = Cli({"add", "--countdown", "0:90:00"});
  const qint64 after = SystemClock().Now().TotalSeconds();
  ASSERT_EQ(added.code, 0) << added.err.toStdString();
  ManualClock clock(At("2026-03-01 00:00:00"));
  LunarCalendar calendar;
  ReminderStore store(clock, CalendarsOf(calendar));
  ASSERT_TRUE(store.Open(QString(), dbPath_));
  const qint64 due = store.LoadById(added.out.trimmed().toInt()).ksdate.TotalSeconds();
  EXPECT_GE(due, before + 5400);
  EXPECT_LE(due, after + 5400);
}

// Also: every UTF-8 length (two, three and four bytes) comes out whole.
TEST_F(ReminderCliTest, AContentOfSeveralLinesStaysOnOneOutputLine) {
  // CR LF becomes two spaces and the tab one, as the expected text "a b  c" shows.
  ASSERT_EQ(Cli({"add", "--date", "2026-03-02", "--time", "08:00:00", "--content",
                 QStringLiteral("a\tb\r\nc é汉\U0001F642")})
                .code,
            0);
  const struct {
    QStringList args;
    int fields;
  } cases[] = {
      {{"list"}, 5},
      {{"on", "2026-03-02"}, 3},
      {{"fire", "--from", "2026-03-02 08:00:00", "--to", "2026-03-02 08:00:00"}, 4},
  };
  for (const auto &c : cases) {
    const QString out = Cli(c.args).out;
    // A single newline means the row did not split, and the tab-separated field count is fixed per
    // command: five for list, three for on and four for fire.
    EXPECT_EQ(out.count(u'\n'), 1) << out.toStdString();
    EXPECT_EQ(out.trimmed().split(u'\t').size(), c.fields) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("a b  c é汉\U0001F642"))) << out.toStdString();
  }
}

// A look needs to read the home, nothing more: on a read-only mount, with a cache of checked
// files that cannot be written there either, every look works.
TEST_F(ReminderCliTest, AHomeOnAReadOnlyMountCanBeLookedAt) {
  ASSERT_EQ(
      Cli({"add", "--date", "2026-03-02", "--time", "08:00:00", "--content", "read-only"}).code, 0);
  const QString mounted = test::FreshFolder(QStringLiteral("ro-mount"));
  // Bind mounts need privileges, so the test is skipped rather than failed where they are refused.
  if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), home_, mounted}) != 0) {
    GTEST_SKIP() << "a bind mount is not permitted here";
  }
  // Declared before the remount, so the bind mount is undone on every exit, including the skip
  // just below.
  struct Unmount {
    QString at;
    ~Unmount() { QProcess::execute(QStringLiteral("umount"), {at}); }
  } unmount{mounted};
  if (QProcess::execute(QStringLiteral("mount"),
                        {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), mounted}) != 0) {
    GTEST_SKIP() << "a read-only remount is not permitted here";
  }
  // Confirms that the remount really took effect before any look runs.
  ASSERT_FALSE(QFile(mounted + QStringLiteral("/data/tx.dat")).open(QIODevice::ReadWrite));
  const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", QFile::encodeName(mounted + QStringLiteral("/.cache")));
  const struct {
    QStringList args;
    const char *expected;
  } looks[] = {
      {{"list"}, "(一次)read-only\n"},
      {{"on", "2026-03-02"}, "(一次)read-only\n"},
      {{"fire", "--from", "2026-03-02 08:00:00", "--to", "2026-03-02 08:00:00"}, "\tread-only\n"},
      {{"export", "--format", "csv", "-"}, "read-only"},
  };
  for (const auto &look : looks) {
    // Each look runs twice, so the second run cannot lean on anything the first might have left
    // behind.
    for (int again = 0; again < 2; ++again) {
      const CliRun run = test::RunCli(mounted, look.args);
      EXPECT_EQ(run.code, 0) << look.args.join(' ').toStdString() << ": " << run.err.toStdString();
      EXPECT_TRUE(run.out.contains(QString::fromUtf8(look.expected))) << run.out.toStdString();
    }
  }
  // Restores the cache variable so that later tests in this process see the environment they
  // started with.
  if (cacheBefore.isNull()) {
    qunsetenv("XDG_CACHE_HOME");
  } else {
    qputenv("XDG_CACHE_HOME", cacheBefore);
  }
}

// A look finds nothing to look at; a change creates the home as `home` does.
TEST_F(ReminderCliTest, AMissingDatabaseIsAnErrorNotAnEmptyAnswer) {
  // With the file gone, each look exits 1, names tx.dat and prints nothing. A bad argument still
  // exits 2, because usage is checked first, and none of these runs creates the file.
  QFile::remove(dbPath_);
  for (const QStringList &args :
       {QStringList{"list"}, QStringList{"on", "2026-03-02"},
        QStringList{"fire", "--from", "2026-03-02 00:00:00", "--to", "2026-03-02 00:00:01"}}) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("tx.dat"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
  EXPECT_EQ(Cli({"on", "2026-02-30"}).code, 2);
  EXPECT_EQ(Cli({"fire", "--from", "2026-03-02 00:00:00"}).code, 2);
  EXPECT_FALSE(QFile::exists(dbPath_));
  // delete counts as a change: it creates the database and then finds no row 1.
  const CliRun deleted = Cli({"delete", "1"});
  EXPECT_EQ(deleted.code, 1);
  EXPECT_TRUE(deleted.err.contains(QStringLiteral("no reminder with id 1")))
      << deleted.err.toStdString();
  EXPECT_TRUE(QFile::exists(dbPath_));
  QFile::remove(dbPath_);
  // add with no options again creates the removed file and stores id 1.
  EXPECT_EQ(Cli({"add"}).out, QStringLiteral("1\n"));
}

// A look runs in a process that loads neither the session bus nor the calendar formats; the
// commands that need them go to quellora-cli-full, and without it they say so and fail.
TEST_F(ReminderCliTest, LooksLoadNoBusLibrariesAndTheOtherCommandsAreHandedOn) {
  const QString cli = QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli");
  QProcess ldd;
  // ldd lists the shared libraries the light binary loads; Qt Core must be there, and none of the
  // bus or calendar-format libraries may appear.
  ldd.start(QStringLiteral("ldd"), {cli});
  ASSERT_TRUE(ldd.waitForFinished(60000));
  const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
  ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << libraries.toStdString();
  for (const char *heavy : {"libical", "libQt6DBus", "libdbus-1"}) {
    EXPECT_FALSE(libraries.contains(QLatin1String(heavy))) << heavy;
  }

  ASSERT_EQ(Cli({"add", "--date", "2026-03-02", "--content", "handed on"}).out,
            QStringLiteral("1\n"));
  // A copy with no full program beside it: looks still work there, while other commands fail and
  // name the full binary they tried to run.
  const QString alone = test::FreshFolder(QStringLiteral("cli-alone")) + QStringLiteral("/bin");
  ASSERT_TRUE(QDir().mkpath(alone));
  ASSERT_TRUE(QFile::copy(cli, alone + QStringLiteral("/quellora-cli")));
  const auto run = [&](const QStringList &args) {
    QProcess process;
    process.start(alone + QStringLiteral("/quellora-cli"),
                  args + QStringList{QStringLiteral("--home"), home_});
    process.waitForFinished(60000);
    return CliRun{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                  QString::fromUtf8(process.readAllStandardError())};
  };
  EXPECT_EQ(run({"list"}).code, 0);
  for (const QStringList &args : {QStringList{"delete", "1"}, QStringList{"show"}}) {
    const CliRun refused = run(args);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("quellora-cli: cannot run ")) &&
                refused.err.contains(QStringLiteral("/quellora-cli-full")) &&
                refused.err.contains(args.first()))
        << refused.err.toStdString();
  }
  // The refused delete changed nothing, so the original home still lists its one row.
  EXPECT_EQ(Cli({"list"}).out.count(u'\n'), 1);
}

TEST_F(ReminderCliTest, OnListsTheRemindersOfTheDayInListOrder) {
  // The rows are a once reminder on the day, a weekly one starting the next day, and a daily lock
  // task from January. They are followed by a protected reminder on the day and a 90-minute loop
  // from three days before.
  for (const QStringList &args : {
           QStringList{"--date", "2026-03-02", "--time", "08:00:00", "--content", "once"},
           QStringList{"--date", "2026-03-03", "--time", "09:00:00", "--mode", "weekly"},
           QStringList{"--date", "2026-01-01", "--time", "07:00:00", "--mode", "daily", "--task",
                       "lock"},
           QStringList{"--date", "2026-03-02", "--time", "10:00:00", "--protect", "--content",
                       "secret"},
           QStringList{"--date", "2026-02-27", "--time", "06:00:00", "--mode", "loop", "--repeat",
                       "90", "--content", "loop"},
       }) {
    ASSERT_EQ(Cli(QStringList{"add"} + args).code, 0) << args.join(' ').toStdString();
  }
  const QStringList listed = Cli({"list"}).out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(listed.size(), 5);
  // The protected row sorts first and shows stars; its icon depends on today's date.
  EXPECT_TRUE(listed[0].startsWith(QStringLiteral("4\t")) &&
              listed[0].endsWith(QStringLiteral("\t****-**-**\t**:**:**\t********")))
      << listed[0].toStdString();
  const CliRun run = Cli({"on", "2026-03-02"});
  EXPECT_EQ(run.code, 0);
  // Row 2 is absent because it starts on 03-03. The lock task shows its task name in place of
  // content, the protected row hides both time and text, and the loop names its interval.
  EXPECT_EQ(run.out, QStringLiteral("1\t08:00:00\t(一次)once\n"
                                    "3\t07:00:00\t(每天)锁定计算机\n"
                                    "4\t**:**:**\t********\n"
                                    "5\t06:00:00\t(循环)[90分]loop\n"));
}

// wake names the next reminder that wakes the computer, a minute ahead, and hides a protected
// one's text; with none, "none". This machine's root may arm the alarm: no reason follows.
TEST_F(ReminderCliTest, WakePrintsTheNextMomentToWakeForOrNone) {
  EXPECT_EQ(Cli({"wake"}).out, QStringLiteral("none\n"));
  SystemClock clock;
  LunarCalendar calendar;
  ReminderStore store(clock, CalendarsOf(calendar));
  ASSERT_TRUE(store.Open(QString(), dbPath_));
  ASSERT_TRUE(store.Load());
  const DateTime tomorrow =
      DateTime::FromTotalSeconds(clock.Now().TotalSeconds() / 60 * 60 + 86400);
  // Saves straight into the store the CLI reads: hxdn is the wake flag and txjm the protection, as
  // --wake and --protect store them elsewhere in this file.
  const auto add = [&](int minutes, int wake, int protect, const QString &text) {
    ReminderRecord r;
    r.ksdate = r.jsdate = tomorrow.AddMinutes(minutes);
    r.txnr = r.txbt = text;
    r.txlx = QStringLiteral("普通提醒");
    r.hxdn = wake;
    r.txjm = protect;
    EXPECT_TRUE(store.Save(r));
    return r.id;
  };
  add(0, 0, 0, QStringLiteral("not waking"));
  const int waking = add(10, 1, 0, QStringLiteral("起床\n第二行"));
  CliRun run = Cli({"wake"});
  EXPECT_EQ(run.code, 0);
  // The wake moment is one minute ahead, so a reminder due at +10 minutes wakes at +9.
  const QString moment = FormatDateTime(tomorrow.AddMinutes(9));
  if (::geteuid() == 0) {
    EXPECT_EQ(run.out, QStringLiteral("%1\t%2\t起床 第二行\n").arg(moment).arg(waking));
  } else {
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("%1\t%2\t").arg(moment).arg(waking)));
  }
  // The protected reminder at +5 minutes is now the earliest waking one; it is printed with a wake
  // moment of +4 and stars instead of its text.
  const int secret = add(5, 1, 1, QStringLiteral("secret"));
  run = Cli({"wake"});
  EXPECT_TRUE(run.out.startsWith(
      QStringLiteral("%1\t%2\t******\n").arg(FormatDateTime(tomorrow.AddMinutes(4))).arg(secret)))
      << run.out.toStdString();
  // Any extra argument to wake is a usage error, exit 2.
  EXPECT_EQ(Cli({"wake", "x"}).code, 2);
}

// A working-day rule is given by its name and refused by name or by the editor's rule; list and
// on name it after the mode, and on keeps to it: a weekday off of the Spring Festival holiday
// has neither reminder, the make-up Saturday before it has both.
TEST_F(ReminderCliTest, WorkdayRulesAreStoredRefusedAndShown) {
  const CliRun daily = Cli({"add", "--date", "2026-01-05", "--time", "08:30:00", "--mode", "daily",
                            "--workday-rule", "workdays", "--content", "站会"});
  ASSERT_EQ(daily.code, 0) << daily.err.toStdString();
  // Unit 3 with repeat 2 is listed as [2天], every two days.
  const CliRun loop =
      Cli({"add", "--date", "2026-01-05", "--time", "09:00:00", "--mode", "loop", "--repeat", "2",
           "--unit", "3", "--workday-rule", "skip-days-off", "--content", "浇花"});
  ASSERT_EQ(loop.code, 0) << loop.err.toStdString();
  const struct {
    QStringList args;
    const char *named;
  } refused[] = {
      {{"--mode", "weekly", "--workday-rule", "workdays"},
       "不支持节假日选项[仅工作日提醒]！ (--workday-rule workdays)"},
      {{"--workday-rule", "next-workday"}, "(--workday-rule next-workday)"},
      {{"--workday-rule", "sometimes"}, "'sometimes': expected one of none|workdays|"},
  };
  for (const auto &c : refused) {
    const CliRun run = test::RunCliInProcess(home_, QStringList{"add"} + c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.named))) << run.err.toStdString();
  }

  ManualClock clock(At("2026-01-01 00:00:00"));
  LunarCalendar calendar;
  ReminderStore store(clock, CalendarsOf(calendar));
  ASSERT_TRUE(store.Open(QString(), dbPath_));
  EXPECT_EQ(store.LoadById(daily.out.trimmed().toInt()).jjgz, WorkdayRule::WorkdaysOnly);
  EXPECT_EQ(store.LoadById(loop.out.trimmed().toInt()).jjgz, WorkdayRule::SkipDaysOff);
  store.Close();

  const QString listed = Cli({"list"}).out;
  EXPECT_TRUE(listed.contains(QStringLiteral("\t(每天)(仅工作日提醒)站会\n")) &&
              listed.contains(QStringLiteral("\t(循环)[2天](法定休息日不提醒)浇花\n")))
      << listed.toStdString();
  // From 01-05 every two days, the loop's interval also lands on 02-16 (42 days) and 02-14 (40
  // days), so its absence on 02-16 comes from the rule alone.
  EXPECT_EQ(Cli({"on", "2026-02-16"}).out, QString());
  EXPECT_EQ(Cli({"on", "2026-02-14"}).out,
            QStringLiteral("1\t08:30:00\t(每天)(仅工作日提醒)站会\n"
                           "2\t09:00:00\t(循环)[2天](法定休息日不提醒)浇花\n"));
}

// The lateness limit, the wake flag and the desktop notification are stored as given and
// refused as the validator and the editor refuse them; list and on name each one that is set.
TEST_F(ReminderCliTest, DeliverySettingsAreStoredRefusedAndShown) {
  const CliRun all = Cli({"add", "--date", "2026-03-02", "--time", "08:00:00", "--late-limit", "30",
                          "--wake", "--notify", "--content", "开会"});
  ASSERT_EQ(all.code, 0) << all.err.toStdString();
  const CliRun wake = Cli({"add", "--date", "2026-03-02", "--time", "09:00:00", "--mode", "daily",
                           "--task", "lock", "--wake"});
  ASSERT_EQ(wake.code, 0) << wake.err.toStdString();
  const CliRun none = Cli({"add", "--date", "2026-03-02", "--time", "10:00:00", "--content", "x"});
  ASSERT_EQ(none.code, 0) << none.err.toStdString();
  const struct {
    QStringList args;
    const char *named;
  } refused[] = {
      {{"--late-limit", "527041"},
       "invalid --late-limit value '527041': expected a whole number "
       "from 0 to 527040"},
      {{"--late-limit", "-5"}, "invalid --late-limit value '-5': expected a whole number"},
      {{"--late-limit", "30m"}, "invalid --late-limit value '30m'"},
      {{"--task", "shutdown", "--notify"}, "(--notify with --task shutdown)"},
  };
  for (const auto &c : refused) {
    const CliRun run = test::RunCliInProcess(home_, QStringList{"add"} + c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.named))) << run.err.toStdString();
  }

  ManualClock clock(At("2026-03-01 00:00:00"));
  LunarCalendar calendar;
  ReminderStore store(clock, CalendarsOf(calendar));
  ASSERT_TRUE(store.Open(QString(), dbPath_));
  const ReminderRecord stored = store.LoadById(all.out.trimmed().toInt());
  EXPECT_EQ(stored.cqqx, 30);
  EXPECT_EQ(stored.hxdn, 1);
  EXPECT_EQ(stored.tzfs, kShowAsNotification);
  const ReminderRecord plain = store.LoadById(none.out.trimmed().toInt());
  EXPECT_EQ(plain.cqqx, 0);
  EXPECT_EQ(plain.hxdn, 0);
  // With no delivery options, the lateness limit and wake flag stay 0 and the reminder shows in
  // the popup.
  EXPECT_EQ(plain.tzfs, kShowInPopup);
  store.Close();

  const QString listed = Cli({"list"}).out;
  // Each setting that is set adds its own tag before the content, in the same order for list and
  // on; unset settings add none.
  EXPECT_TRUE(listed.contains(QStringLiteral("\t(一次)(超时30分取消)(唤醒)(桌面通知)开会\n")) &&
              listed.contains(QStringLiteral("\t(每天)(唤醒)锁定计算机\n")) &&
              listed.contains(QStringLiteral("\t(一次)x\n")))
      << listed.toStdString();
  EXPECT_EQ(Cli({"on", "2026-03-02"}).out,
            QStringLiteral("1\t08:00:00\t(一次)(超时30分取消)(唤醒)(桌面通知)开会\n"
                           "2\t09:00:00\t(每天)(唤醒)锁定计算机\n"
                           "3\t10:00:00\t(一次)x\n"));
}

// `list` writes each row's cells itself; they must read as the row's own texts, also for moments
// at the ends of the range, contents of several lines or outside the basic plane, tasks, loops
// and protected rows.
TEST_F(ReminderCliTest, ListPrintsTheCellsOfTheStoresRows) {
  // Rows go in through raw SQL so that years 100 and 9999, a task row with empty content and a
  // lunar row can exist, none of which add accepts.
  DbConnection raw;
  ASSERT_TRUE(raw.OpenAccessFile(dbPath_));
  struct Row {
    const char *moment;
    int mode, task, repeat, unit, protect, lunar;
    QString content;
  };
  const Row rows[] = {
      {"2026-03-02 08:00:00", 0, 0, 0, 1, 0, 0, QStringLiteral("two\tlines\nhere")},
      {"0100-01-01 00:00:00", 1, 0, 0, 1, 0, 0, QStringLiteral("first day")},
      {"9999-12-31 23:59:59", 5, 0, 15, 1, 0, 0, QStringLiteral("last second")},
      {"2030-06-15 12:30:45", 5, 0, 7, 8, 0, 0, QStringLiteral("fresh")},
      {"2026-03-03 09:00:00", 0, 1, 0, 1, 0, 0, QString()},
      {"2026-03-04 10:00:00", 4, 0, 0, 1, 0, 1, QStringLiteral("中秋 \U0001F315")},
      {"2026-03-05 11:00:00", 0, 0, 0, 1, 1, 0, QStringLiteral("secret")},
  };
  for (const Row &row : rows) {
    const DateTime at = test::At(row.moment);
    // bytx, txzt and cftx are fixed at 0 in the statement itself; the other columns come from the
    // row, with one lunar text shared by all rows.
    ASSERT_TRUE(raw.Execute(
        QStringLiteral("insert into txsj (ksdate, jsdate, txdate, txfs, txrw, cfsj, cfdw, txjm, "
                       "nltx, nlsj, txnr, txzt, bytx, cftx) values (?,?,?,?,?,?,?,?,?,?,?,0,0,0)"),
        {QVariant::fromValue(at), QVariant::fromValue(at), QVariant::fromValue(at), row.mode,
         row.task, row.repeat, row.unit, row.protect, row.lunar, QStringLiteral("2026-8-15-0"),
         row.content}));
  }
  raw.Close();

  SystemClock clock;
  LunarCalendar calendar;
  ReminderStore store(clock, CalendarsOf(calendar));
  // The expected output is built from the store's own rows, with tabs and newlines in the text
  // turned into spaces, and list must print exactly that.
  ASSERT_TRUE(store.OpenForReading(dbPath_));
  ReminderRows made;
  ASSERT_TRUE(store.ListFromTable(made));
  store.Close();
  ASSERT_EQ(made.size(), std::size(rows));
  QString expected;
  for (const ReminderRow &row : made) {
    QString text = row.Text();
    text.replace(u'\t', u' ').replace(u'\n', u' ');
    expected += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(row.id)
                    .arg(static_cast<int>(row.icon))
                    .arg(row.DateText(), row.TimeText(), text);
  }
  // Year 100 prints without leading zeros; checking this first confirms that the expected text
  // holds the edge row before it is compared with the CLI.
  EXPECT_TRUE(expected.contains(QStringLiteral("\t100-01-01\t00:00:00\t(每天)first day\n")))
      << expected.toStdString();
  const CliRun listed = Cli({"list"});
  ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
  EXPECT_EQ(listed.out, expected);
}

// What `fire` prints for a day must be what the running program's tick would fire: the due
// check second by second after a load at the first second, with the status step of each tick.
TEST_F(ReminderCliTest, FireOverADayAgreesWithTheTickSecondBySecond) {
  for (const QStringList &args : {
           QStringList{"--date", "2026-03-02", "--time", "08:00:00", "--repeat", "30", "--count",
                       "2", "--content", "once"},
           QStringList{"--date", "2026-03-01", "--time", "07:15:00", "--mode", "daily", "--advance",
                       "10", "--content", "daily"},
           QStringList{"--date", "2026-03-02", "--time", "09:00:00", "--mode", "loop", "--repeat",
                       "45", "--count", "5", "--content", "loop"},
           QStringList{"--date", "2026-03-01", "--time", "23:00:10", "--mode", "loop", "--repeat",
                       "7", "--unit", "8", "--content", "fresh"},
           QStringList{"--date", "2026-02-02", "--time", "12:00:00", "--mode", "monthly", "--task",
                       "lock"},
           QStringList{"--date", "2026-03-02", "--time", "18:00:00", "--protect", "--content",
                       "secret"},
       }) {
    ASSERT_EQ(Cli(QStringList{"add"} + args).code, 0) << args.join(' ').toStdString();
  }
  DbConnection raw;
  ASSERT_TRUE(raw.OpenAccessFile(dbPath_));
  // No add option sets a row aside, so raw SQL does it; fire must leave this flag in the file as
  // it was.
  ASSERT_TRUE(raw.Execute(QStringLiteral("update txsj set bytx=1 where txnr='secret'")));

  const CliRun fired =
      Cli({"fire", "--from", "2026-03-02 00:00:00", "--to", "2026-03-02 23:59:59"});
  ASSERT_EQ(fired.code, 0) << fired.err.toStdString();

  // Nothing was written: the row set aside is still set aside.
  DbRecordset rs;
  rs.Attach(raw);
  rs.OpenSql(QStringLiteral("select bytx from txsj where txnr='secret'"));
  EXPECT_EQ(rs.GetInt(0), 1);
  rs.Close();
  raw.Close();

  // The firings worked out by hand from the rules, in time order and list order within a
  // second: the repeat of the first runs out after two, the daily one fires at its time only
  // (its advance belonged to its first day, the day before), the loop stops after five repeats, the
  // fresh-minutes loop counts from the first second of the span, and the row set aside is back
  // after the load.
  std::vector<std::pair<QString, QString>> firings = {
      {"08:00:00", "1\t0\tonce"},  {"08:30:00", "1\t0\tonce"},       {"09:00:00", "1\t0\tonce"},
      {"07:15:00", "2\t0\tdaily"}, {"09:00:00", "3\t0\tloop"},       {"09:45:00", "3\t0\tloop"},
      {"10:30:00", "3\t0\tloop"},  {"11:15:00", "3\t0\tloop"},       {"12:00:00", "3\t0\tloop"},
      {"12:45:00", "3\t0\tloop"},  {"12:00:00", "5\t5\t锁定计算机"}, {"18:00:00", "6\t0\t********"},
  };
  // The fresh loop fires every seven minutes from the load at 00:00: 00:00, 00:07 and so on up to
  // 23:55, 206 firings in the day.
  for (int minute = 0; minute < 24 * 60; minute += 7) {
    firings.push_back({QStringLiteral("%1:%2:00")
                           .arg(minute / 60, 2, 10, QLatin1Char('0'))
                           .arg(minute % 60, 2, 10, QLatin1Char('0')),
                       QStringLiteral("4\t0\tfresh")});
  }
  // Zero-padded HH:MM:SS strings sort as times, with ties broken by id; stable_sort keeps equal
  // entries in insertion order.
  std::stable_sort(firings.begin(), firings.end(), [](const auto &a, const auto &b) {
    return a.first != b.first ? a.first < b.first : a.second.toInt() < b.second.toInt();
  });
  QStringList expected;
  for (const auto &[time, rest] : firings) {
    expected << QStringLiteral("2026-03-02 ") + time + QLatin1Char('\t') + rest;
  }
  // Comparing std::string values makes gtest print a readable diff of the two outputs.
  EXPECT_EQ(fired.out.toStdString(), (expected.join(QLatin1Char('\n')) + u'\n').toStdString());
  // A fresh-minutes loop counts from the moment of the load, the first second of the span.
  EXPECT_TRUE(
      fired.out.startsWith(QStringLiteral("2026-03-02 00:00:00\t4\t0\tfresh\n"
                                          "2026-03-02 00:07:00\t4\t0\tfresh\n")))
      << fired.out.left(200).toStdString();
}

// The words of a shell line: blanks split, double quotes group.
QStringList ShellWords(const QString &line) {
  // A quote only toggles grouping and is not kept. `any` records that a quote was seen, so an
  // empty "" still yields an empty word, and no escapes are handled.
  QStringList words;
  QString word;
  bool quoted = false, any = false;
  for (const QChar c : line) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
      any = true;
    } else if (c.isSpace() && !quoted) {
      if (any) words << word;
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words << word;
  return words;
}

// The README's examples, as a new user types them, on a home that does not exist yet.
TEST(ReminderCliReadme, ExamplesRunAsWrittenOnAFreshHome) {
  QFile readme(QStringLiteral(QUELLORA_SOURCE_DIR "/README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  QStringList commands;
  bool inBlock = false;
  for (const QString &line : QString::fromUtf8(readme.readAll()).split(u'\n')) {
    // A fence line toggles inBlock; only lines inside a block that start with the program name
    // count as examples.
    if (line.startsWith(QLatin1String("```"))) {
      inBlock = !inBlock;
    } else if (inBlock && line.startsWith(QLatin1String("quellora-cli "))) {
      commands << line;
    }
  }
  ASSERT_GE(commands.size(), 3);
  // The home lies two levels below a fresh folder, so the first example must create the whole
  // path.
  const QString home = test::FreshFolder(QStringLiteral("readme")) + QStringLiteral("/new/home");
  for (const QString &command : commands) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The home comes from the environment, so the example lines run unchanged with no --home
    // added.
    environment.insert(QStringLiteral("QUELLORA_HOME"), home);
    process.setProcessEnvironment(environment);
    // mid(1) drops the program name, and the built binary runs instead of whatever is on PATH.
    process.start(QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"),
                  ShellWords(command).mid(1));
    ASSERT_TRUE(process.waitForFinished(60000)) << command.toStdString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0)
        << command.toStdString() << ": " << process.readAllStandardError().toStdString();
    // Every example must print something, not just exit 0.
    EXPECT_FALSE(out.isEmpty()) << command.toStdString();
  }
}

TEST_F(ReminderCliTest, ADamagedOrForeignFileIsRefusedByEveryCommand) {
  ASSERT_EQ(Cli({"add", "--date", "2026-03-02", "--time", "08:00:00", "--content", "a"}).code, 0);
  ASSERT_EQ(Cli({"on", "2026-03-02"}).code, 0);  // a sound file, checked once
  // Damage the index on the moments, which the day's query never reads.
  int page = 0, pageSize = 0;
  {
    DbConnection raw;
    ASSERT_TRUE(raw.Open(dbPath_));
    DbRecordset rs;
    rs.Attach(raw);
    ASSERT_TRUE(
        rs.OpenSql(QStringLiteral("select rootpage from sqlite_master where name='ksdate'")));
    page = rs.GetInt(0);
    ASSERT_TRUE(rs.OpenSql(QStringLiteral("pragma page_size")));
    pageSize = rs.GetInt(0);
  }
  ASSERT_GT(page, 1);
  QFile file(dbPath_);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Page numbers start at 1, so page p begins at (p - 1) × page size; with page 3 and 4096-byte
  // pages, the 64 bytes are written from offset 8200.
  ASSERT_TRUE(file.seek(qint64{page - 1} * pageSize + 8));
  file.write(QByteArray(64, '\x7f'));
  file.close();
  for (const QStringList &args :
       {QStringList{"on", "2026-03-02"}, QStringList{"list"},
        QStringList{"fire", "--from", "2026-03-02 00:00:00", "--to", "2026-03-02 00:00:01"},
        QStringList{"delete", "1"}, QStringList{"add"}}) {
    const CliRun run = Cli(args);
    // Looks and changes alike must exit 1, print nothing on stdout and name the file.
    EXPECT_EQ(run.code, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("tx.dat"))) << run.err.toStdString();
  }

  // A sound database without the reminder table: the message says so.
  QFile::remove(dbPath_);
  {
    DbConnection raw;
    // Opening the removed path yields a new database that holds only an unrelated table.
    ASSERT_TRUE(raw.Open(dbPath_));
    ASSERT_TRUE(raw.Execute(QStringLiteral("create table other(id integer primary key)")));
  }
  for (const QStringList &args : {QStringList{"on", "2026-03-02"}, QStringList{"delete", "3"},
                                  QStringList{"list"}, QStringList{"home"}}) {
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, 1) << args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("txsj"))) << run.err.toStdString();
    // The message must name the missing txsj table; delete must not fall through to a
    // row-not-found answer.
    EXPECT_FALSE(run.err.contains(QStringLiteral("no reminder with id"))) << run.err.toStdString();
  }
}

}  // namespace
}  // namespace quellora
