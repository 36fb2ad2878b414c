#include "CliRun.h"
#include "TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quellora {
namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// quellora-cli sync with the password on its standard input.
test::CliRun RunSyncWithPassword(const QString &home, const QStringList &args,
                                 const QByteArray &password) {
  QProcess process;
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

}  // namespace
}  // namespace quellora
