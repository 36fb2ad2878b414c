// Two modes of a writer process for the database tests.
//   db_kill_writer FILE: writes notebook rows in small transactions for ever and prints each
//     committed id on its own line, flushed, right after the commit returns.
//   db_kill_writer FILE add N: adds N reminders one by one, each through a connection of its own
//     (as one command-line add does), and fails at the first add that fails.
#include "db/DbConnection.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

int main(int argc, char *argv[]) {
  if (argc == 4 && std::strcmp(argv[2], "add") == 0) {
    return AddReminders(QString::fromLocal8Bit(argv[1]), std::atoi(argv[3]));
  }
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
