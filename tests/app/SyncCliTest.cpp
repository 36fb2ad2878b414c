#include "CliRun.h"
#include "RadicaleServer.h"
#include "SecretServiceDaemon.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

#include <gtest/gtest.h>

namespace quellora {
namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// quellora-cli sync with the password on its standard input, on the given session bus (the
// test's own when empty).
test::CliRun RunSyncWithPassword(const QString &home, const QStringList &args,
                                 const QByteArray &password, const QString &bus = {}) {
  QProcess process;
  if (!bus.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    process.setProcessEnvironment(env);
  }
  process.start(QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"),
                QStringList{QStringLiteral("--home"), home, QStringLiteral("sync")} + args);
  process.write(password);
  process.closeWriteChannel();
  process.waitForFinished(120000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(SyncCli, UsageErrorsSayWhatIsWrong) {
  const struct {
    QStringList args;
    const char *told;
  } cases[] = {
      {{S("--url"), S("https://dav.example/cal/")}, "--url and --user go together"},
      {{S("--user"), S("lin")}, "--url and --user go together"},
      {{S("--url")}, "--url needs a value"},
      {{S("--bogus")}, "sync does not know --bogus"},
      {{S("--url"), S("dav.example/cal"), S("--user"), S("lin")}, "https://"},
  };
  const QString home = test::FreshFolder(QStringLiteral("home"));
  for (const auto &c : cases) {
    const test::CliRun run = test::RunCli(home, QStringList{S("sync")} + c.args);
    EXPECT_EQ(run.code, 2) << c.args.join(u' ').toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(S(c.told))) << run.err.toStdString();
  }
}

TEST(SyncCli, WithoutAnAccountItSaysHowToSetOneUp) {
  const test::CliRun run = test::RunCli(test::FreshFolder(QStringLiteral("home")), {S("sync")});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains(S("no calendar account is set up"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(S("--password-stdin")));
}

// A server that cannot be reached takes no account: nothing of it is kept, the password least of
// all.
TEST(SyncCli, AnAccountTheServerDidNotTakeStoresNothing) {
  const QString home = test::FreshFolder(QStringLiteral("home"));
  const test::CliRun run = RunSyncWithPassword(
      home,
      {S("--url"), S("https://127.0.0.1:9/cal/"), S("--user"), S("lin"), S("--password-stdin")},
      "Pw-nowhere-4711\n");
  EXPECT_EQ(run.code, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(S("Nothing was stored"))) << run.err.toStdString();
  const QString config = test::FileText(home + S("/config.ini"));
  EXPECT_FALSE(config.contains(S("127.0.0.1")));
  EXPECT_FALSE(config.contains(S("Pw-nowhere-4711")));
}

const QString kUser = QStringLiteral("lin");
const QByteArray kPassword = "Lin-app-pw-秘密-4711";

// A Radicale with one account for the suite; each test syncs through a calendar of its own, its
// homes on a session bus of their own (with or without a Secret Service on it).
class SyncCliServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<test::RadicaleServer>();
    ASSERT_TRUE(server_->Running()) << server_->Error().toStdString();
    ASSERT_TRUE(server_->AddUser(kUser, QString::fromUtf8(kPassword)));
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(server_->Running());
    const QString name =
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    url_ = server_->CreateCalendar(kUser, QString::fromUtf8(kPassword), name.toLower());
    ASSERT_FALSE(url_.isEmpty()) << server_->Error().toStdString();
    bus_ = std::make_unique<test::BusWithoutActivation>(test::FreshFolder(QStringLiteral("bus")));
    ASSERT_FALSE(bus_->Address().isEmpty());
  }

  // As the README shows it: the address, the user and the password on standard input.
  test::CliRun FirstSync(const QString &home) const {
    return RunSyncWithPassword(
        home, {S("--url"), url_.toString(), S("--user"), kUser, S("--password-stdin")}, kPassword,
        bus_->Address());
  }
  test::CliRun Sync(const QString &home) const {
    return RunSyncWithPassword(home, {}, {}, bus_->Address());
  }
  // What a command on the test's bus prints, and its exit code.
  test::CliRun Run(const QString &program, const QStringList &args) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->Address());
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  static inline std::unique_ptr<test::RadicaleServer> server_;
  QUrl url_;
  std::unique_ptr<test::BusWithoutActivation> bus_;
};

// From a fresh home: the reminder goes to the server, the password to the Secret Service and
// nowhere in the home; later runs need no password, and a second home gets the reminder.
TEST_F(SyncCliServer, FromAFreshHomeAsTheReadmeShowsIt) {
  const QString keyringHome = test::FreshFolder(QStringLiteral("keyring"));
  test::SecretServiceDaemon keyring(bus_->Address(), keyringHome);
  ASSERT_TRUE(keyring.Serving());

  const QString home = test::FreshFolder(QStringLiteral("home"));
  const test::CliRun added =
      test::RunCli(home, {S("add"), S("--date"), S("2027-01-05"), S("--time"), S("08:30:00"),
                          S("--mode"), S("weekly"), S("--content"), S("例会")});
  ASSERT_EQ(added.code, 0) << added.err.toStdString();
  const test::CliRun first = FirstSync(home);
  EXPECT_EQ(first.code, 0) << first.err.toStdString();
  EXPECT_TRUE(first.out.contains(S("发送：1 个"))) << first.out.toStdString();
  EXPECT_FALSE(first.err.contains(S("not kept"))) << first.err.toStdString();

  // The password is in the keyring of the test's Secret Service, and in no file below the
  // test's folders (the homes, the keyring's own encrypted file).
  const test::CliRun lookup =
      Run(S("secret-tool"), {S("lookup"), S("user"), kUser + S("@") + url_.toString()});
  EXPECT_EQ(lookup.code, 0) << lookup.err.toStdString();
  EXPECT_EQ(lookup.out.toUtf8(), kPassword);
  const test::CliRun grep =
      Run(S("grep"), {S("-r"), S("-l"), S("-F"), QString::fromUtf8(kPassword), test::TestRoot()});
  EXPECT_EQ(grep.code, 1) << "found in: " << grep.out.toStdString();
  EXPECT_TRUE(test::FileText(home + S("/config.ini")).contains(url_.toString()));

  // Later, `sync` alone finds the account and its password.
  const test::CliRun again = Sync(home);
  EXPECT_EQ(again.code, 0) << again.err.toStdString();
  EXPECT_TRUE(again.out.contains(S("发送：0 个"))) << again.out.toStdString();

  const QString second = test::FreshFolder(QStringLiteral("home"));
  const test::CliRun received = FirstSync(second);
  EXPECT_EQ(received.code, 0) << received.err.toStdString();
  EXPECT_TRUE(received.out.contains(S("收到：1 个"))) << received.out.toStdString();
  const test::CliRun listed = test::RunCli(second, {S("list")});
  EXPECT_TRUE(listed.out.contains(S("例会"))) << listed.out.toStdString();
}

// Without a Secret Service the password serves that run and the command says so; the next run
// asks for it again.
TEST_F(SyncCliServer, WithoutASecretServiceThePasswordServesThatRunOnly) {
  const QString home = test::FreshFolder(QStringLiteral("home"));
  const test::CliRun first = FirstSync(home);
  EXPECT_EQ(first.code, 0) << first.err.toStdString();
  EXPECT_TRUE(first.err.contains(S("used for this run only and not kept")))
      << first.err.toStdString();
  const test::CliRun grep =
      Run(S("grep"), {S("-r"), S("-l"), S("-F"), QString::fromUtf8(kPassword), test::TestRoot()});
  EXPECT_EQ(grep.code, 1) << "found in: " << grep.out.toStdString();
  const test::CliRun again = Sync(home);
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(again.err.contains(S("--password-stdin"))) << again.err.toStdString();
}

}  // namespace
}  // namespace quellora
