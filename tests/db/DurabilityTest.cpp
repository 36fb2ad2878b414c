#include "CliRun.h"
#include "DbTestSupport.h"
#include "common/DateTime.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <set>

namespace quellora::test {
namespace {

// Reads the ids the writer reported until at least `wanted` have arrived.
void ReadIds(QProcess &writer, std::set<qint64> &ids, size_t wanted, QByteArray &pending) {
  while (ids.size() < wanted && writer.state() == QProcess::Running) {
    writer.waitForReadyRead(2000);
    pending += writer.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = pending.indexOf('\n')) >= 0) {
      ids.insert(pending.left(end).toLongLong());
      pending.remove(0, end + 1);
    }
  }
}

// A writer killed at random moments never loses a committed row and never leaves a file that
// fails to open.
TEST(DurabilityTest, KilledWriterLosesNoCommittedRow) {
  const QString path = NewDatabaseFile(DataSet::Notebook);
  std::set<qint64> committed;
  QRandomGenerator random(20261212);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    QProcess writer;
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(QStringLiteral(QUELLORA_DB_KILL_WRITER), {path});
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray pending;
    ReadIds(writer, committed, committed.size() + 2 + random.bounded(40), pending);
    QThread::usleep(random.bounded(20000));
    writer.kill();  // SIGKILL: no chance to clean up
    writer.waitForFinished();
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().data();
    // Ids written to the pipe before the kill are commits too.
    pending += writer.readAllStandardOutput();
    for (const QByteArray &line : pending.split('\n')) {
      if (!line.isEmpty()) committed.insert(line.toLongLong());
    }

    DbConnection connection;
    ASSERT_TRUE(connection.OpenAccessFile(path)) << connection.LastErrorText().toStdString();
    DbRecordset rs;
    rs.Attach(connection);
    ASSERT_TRUE(rs.OpenSql(QStringLiteral("select id, length(nr) as n from jsbsj order by id")));
    std::set<qint64> stored;
    for (int i = 0; i < rs.RecordCount(); ++i, rs.MoveNext()) {
      stored.insert(rs.GetInt64("id"));
      EXPECT_GE(rs.GetInt("n"), 2000);
    }
    for (const qint64 id : committed) EXPECT_TRUE(stored.count(id)) << "lost id " << id;
    // Rows come in committed pairs: a torn transaction would leave an odd count.
    EXPECT_EQ(stored.size() % 2, 0u);
  }
  EXPECT_GT(committed.size(), 24u);
}

// Opening waits for another process's commit like every statement does, so two writers adding
// at once both get every add stored.
TEST(DurabilityTest, TwoWritersAddingAtOnceStoreEveryRow) {
  const QString path = NewDatabaseFile(DataSet::Reminders, QStringLiteral("tx.dat"));
  constexpr int kAdds = 1000;
  QProcess writers[2];
  for (QProcess &writer : writers) {
    writer.start(QStringLiteral(QUELLORA_DB_KILL_WRITER),
                 {path, QStringLiteral("add"), QString::number(kAdds)});
    ASSERT_TRUE(writer.waitForStarted());
  }
  for (QProcess &writer : writers) {
    ASSERT_TRUE(writer.waitForFinished(600000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
  }
  DbConnection connection;
  ASSERT_TRUE(connection.OpenAccessFile(path));
  DbRecordset rs;
  rs.Attach(connection);
  EXPECT_EQ(rs.CountRows(QStringLiteral("txsj")), 2 * kAdds);
}

// The commands that only read, on a reminder file that a writer of another process is using or
// has left half-way: they see the file at its last commit, as the engine does.
class ReaderBesideWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = FreshFolder(QStringLiteral("reader"));
    ASSERT_TRUE(QDir().mkpath(home_ + QStringLiteral("/data")));
    path_ = home_ + QStringLiteral("/data/tx.dat");
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, path_, QString(), &error))
        << error.toStdString();
    DbConnection connection;
    ASSERT_TRUE(connection.OpenAccessFile(path_));
    const QVariant at = QVariant::fromValue(DateTime::FromParts(2026, 3, 2, 8, 0, 0));
    ASSERT_TRUE(connection.Execute(
        QStringLiteral("insert into txsj (ksdate, jsdate, txdate, txfs, txrw, cfsj, cfdw, txjm, "
                       "nltx, txnr, txbt, txzt, bytx, cftx) values (?,?,?,0,0,0,1,0,0,?,?,0,0,0)"),
        {at, at, at, QStringLiteral("kept"), QStringLiteral("kept")}));
  }

  CliRun Cli(const QStringList &args) { return RunCli(home_, args); }

  QString home_;
  QString path_;
};

TEST_F(ReaderBesideWriterTest, AWriterCutOffMidTransactionLeavesAFileEveryLookCanRead) {
  QProcess writer;
  writer.start(QStringLiteral(QUELLORA_DB_KILL_WRITER), {path_, QStringLiteral("interrupt")});
  ASSERT_TRUE(writer.waitForFinished(120000));
  ASSERT_EQ(writer.exitCode(), 0) << "the writer never wrote ahead of its commit";
  // What a look finds before the engine has had its say: a header that disagrees with the size.
  ASSERT_TRUE(QFile::exists(path_ + QStringLiteral("-journal")));
  const QByteArray bytes = FileBytes(path_);
  const auto number = [&](int at, int size) {
    quint32 n = 0;
    for (int i = 0; i < size; ++i) n = (n << 8) | static_cast<unsigned char>(bytes[at + i]);
    return qint64{n};
  };
  ASSERT_EQ(number(92, 4), number(24, 4));  // the page count is meant to be current
  ASSERT_NE(number(28, 4) * number(16, 2), bytes.size());

  const struct {
    QStringList args;
    const char *expected;
  } looks[] = {
      {{"list"}, "(一次)kept\n"},
      {{"on", "2026-03-02"}, "1\t08:00:00\t(一次)kept\n"},
      {{"fire", "--from", "2026-03-02 07:59:59", "--to", "2026-03-02 08:00:00"},
       "2026-03-02 08:00:00\t1\t0\tkept\n"},
      {{"export", "--format", "csv", "-"}, "kept"},
  };
  for (const auto &look : looks) {
    const CliRun run = Cli(look.args);
    EXPECT_EQ(run.code, 0) << look.args.join(' ').toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QString::fromUtf8(look.expected))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QLatin1String("batch"))) << look.args.join(' ').toStdString();
  }
  EXPECT_FALSE(QFile::exists(path_ + QStringLiteral("-journal")));
}

TEST_F(ReaderBesideWriterTest, LooksBesideABusyWriterAllSucceed) {
  QProcess writer;
  writer.start(QStringLiteral(QUELLORA_DB_KILL_WRITER), {path_, QStringLiteral("churn")});
  ASSERT_TRUE(writer.waitForStarted());
  ASSERT_TRUE(writer.waitForReadyRead(60000)) << writer.readAllStandardError().toStdString();
  int failures = 0;
  for (int i = 0; i < 12; ++i) {
    const CliRun run = Cli(i % 2 == 0 ? QStringList{"list"} : QStringList{"on", "2026-03-02"});
    if (run.code != 0 || !run.out.contains(QLatin1String("kept"))) {
      ++failures;
      ADD_FAILURE() << "look " << i << ": " << run.err.toStdString();
    }
  }
  EXPECT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
  writer.kill();
  writer.waitForFinished();
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace quellora::test
