// Two modes of a writer process for the database tests.
//   db_kill_writer FILE: writes notebook rows in small transactions for ever and prints each
//     committed id on its own line, flushed, right after the commit returns.
//   db_kill_writer FILE add N: adds N reminders one by one, each through a connection of its own
//     (as one command-line add does), and fails at the first add that fails.
//   db_kill_writer FILE interrupt: adds reminders in one transaction until the engine has written
//     pages of it into the file ahead of the commit, then ends at once: the file is left longer
//     than its header says, beside the journal that undoes it.
//   db_kill_writer FILE churn: adds batches of reminders for ever, each a transaction larger than
//     the engine's cache that stays open a while, with a pause between them; prints "ready" after
//     the first one.
#include "db/DbConnection.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

int AddReminders(const QString &path, int count) {
  for (int i = 0; i < count; ++i) {
    quellora::DbConnection connection;
    if (!connection.OpenAccessFile(path) || connection.BeginTransaction() != 1 ||
        !connection.Execute(QStringLiteral("insert into txsj (txbt, txnr) values (?, ?)"),
                            {QStringLiteral("add %1").arg(i), QString(200, QLatin1Char('r'))}) ||
        !connection.CommitTransaction()) {
      std::fprintf(stderr, "add %d: %s\n", i, connection.LastErrorText().toUtf8().constData());
      return 1;
    }
  }
  return 0;
}

// A big-endian number of the file header.
quint32 HeaderNumber(QFile &file, qint64 at, int bytes) {
  unsigned char buffer[4] = {0, 0, 0, 0};
  if (!file.seek(at) || file.read(reinterpret_cast<char *>(buffer), bytes) != bytes) return 0;
  quint32 n = 0;
  for (int i = 0; i < bytes; ++i) n = (n << 8) | buffer[i];
  return n;
}

bool AddBatch(quellora::DbConnection &connection, int rows) {
  for (int i = 0; i < rows; ++i) {
    if (!connection.Execute(QStringLiteral("insert into txsj (txbt, txnr) values ('batch', ?)"),
                            {QString(2000, QLatin1Char('b'))})) {
      return false;
    }
  }
  return true;
}

// A small cache makes the engine write pages into the file before the commit.
bool OpenWithSmallCache(quellora::DbConnection &connection, const QString &path) {
  return connection.OpenAccessFile(path) &&
         connection.Execute(QStringLiteral("PRAGMA cache_size=8"));
}

int Interrupt(const QString &path) {
  // Held open to the end: closing a descriptor of the file would drop the engine's locks.
  QFile file(path);
  quellora::DbConnection connection;
  if (!file.open(QIODevice::ReadOnly) || !OpenWithSmallCache(connection, path) ||
      connection.BeginTransaction() != 1) {
    return 1;
  }
  const quint32 pages = HeaderNumber(file, 28, 4);
  const qint64 pageSize = HeaderNumber(file, 16, 2);
  for (int round = 0; round < 1000; ++round) {
    if (!AddBatch(connection, 10)) return 1;
    if (file.size() > qint64{pages} * pageSize && HeaderNumber(file, 28, 4) == pages) {
      std::fflush(stdout);
      _exit(0);
    }
  }
  return 1;
}

int Churn(const QString &path) {
  quellora::DbConnection connection;
  if (!OpenWithSmallCache(connection, path)) return 1;
  for (int round = 0;; ++round) {
    // Each batch grows the file, and the transaction stays open a while after the engine has
    // written its pages: most of the time the file is longer than its header says.
    if (connection.BeginTransaction() != 1 || !AddBatch(connection, 60)) return 1;
    usleep(200000);
    if (!connection.CommitTransaction()) {
      std::fprintf(stderr, "%s\n", connection.LastErrorText().toUtf8().constData());
      return 1;
    }
    if (round == 0) {
      std::puts("ready");
      std::fflush(stdout);
    }
    // As an import in batches or the program between saves: a pause in which others may read.
    usleep(100000);
  }
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc == 4 && std::strcmp(argv[2], "add") == 0) {
    return AddReminders(QString::fromLocal8Bit(argv[1]), std::atoi(argv[3]));
  }
  if (argc == 3 && std::strcmp(argv[2], "interrupt") == 0) {
    return Interrupt(QString::fromLocal8Bit(argv[1]));
  }
  if (argc == 3 && std::strcmp(argv[2], "churn") == 0)
    return Churn(QString::fromLocal8Bit(argv[1]));
  if (argc != 2) return 2;
  quellora::DbConnection connection;
  if (!connection.OpenAccessFile(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "%s\n", connection.LastErrorText().toUtf8().constData());
    return 1;
  }
  const QString body = QString(2000, QLatin1Char('x'));
  for (int round = 0;; ++round) {
    // Two rows per transaction, and an update of an older row, so that a kill can land in the
    // middle of a multi-page change.
    qint64 ids[2] = {0, 0};
    if (connection.BeginTransaction() != 1) return 1;
    for (qint64 &id : ids) {
      if (!connection.Execute(
              QStringLiteral("insert into jsbsj (bt, nr, lx) values (?, ?, 'kill-test')"),
              {QStringLiteral("round %1").arg(round), body})) {
        return 1;
      }
      id = connection.LastInsertId();
    }
    connection.Execute(QStringLiteral("update jsbsj set nr = nr || 'y' where id = ?"),
                       {ids[0] / 2 + 1});
    if (!connection.CommitTransaction()) return 1;
    std::printf("%lld\n%lld\n", static_cast<long long>(ids[0]), static_cast<long long>(ids[1]));
    std::fflush(stdout);
  }
}
