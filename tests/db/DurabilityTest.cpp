#include "DbTestSupport.h"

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

}  // namespace
}  // namespace quellora::test
