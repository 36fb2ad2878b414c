// Writes notebook rows in small transactions for ever and prints each committed id on its own
// line, flushed, right after the commit returns. Usage: db_kill_writer FILE
#include "db/DbConnection.h"

#include <QString>

#include <cstdio>

int main(int argc, char *argv[]) {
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
