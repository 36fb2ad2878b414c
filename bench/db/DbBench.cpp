// Figures for the reminder table at 100 000 rows: a bulk insert in one transaction, opening and
// reading the whole table through a recordset, a single-row update (one durable commit), and
// opening the file with and without checks.
#include "common/DateTime.h"
#include "db/DatabaseFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>

namespace quellora {
namespace {

constexpr int kRows = 100000;

// Resident memory of this process in bytes.
double ResidentBytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

struct ReminderFile {
  QTemporaryDir folder;
  QString path = folder.filePath(QStringLiteral("tx.dat"));

  ReminderFile() {
    QString error;
    if (!WriteDatabaseTemplate(DataSet::Reminders, path, QString(32, QLatin1Char('0')), &error)) {
      std::fprintf(stderr, "%s\n", error.toUtf8().constData());
      std::abort();
    }
  }
};

bool InsertReminders(DbConnection &connection, int rows) {
  const QString sql = QStringLiteral(
      "insert into txsj (ksdate, jsdate, txfs, txrw, txzt, txlx, txbt, txnr, txgl, nltx, txdz, "
      "gxdate, gbsj, cfdw, xhcs, bytx, txdate, cftx, gqtx, qzzx, txjm, jmtx) "
      "values (?, ?, ?, 0, 0, '普通提醒', ?, ?, '', 0, 0, ?, 0, 1, 0, 0, ?, 0, 0, 0, 0, 0)");
  if (connection.BeginTransaction() != 1) return false;
  const DateTime start = DateTime::FromParts(2026, 1, 1, 8, 0, 0);
  for (int i = 0; i < rows; ++i) {
    const DateTime when = start.AddMinutes(i * 7);
    const QString content = QStringLiteral("提醒内容 %1：开会、交报告、给家里打电话").arg(i);
    if (!connection.Execute(
            sql, {QVariant::fromValue(when), QVariant::fromValue(when), i % 6, content.left(30),
                  content, QVariant::fromValue(start), QVariant::fromValue(when)})) {
      connection.RollbackTransaction();
      return false;
    }
  }
  return connection.CommitTransaction();
}

// A reminder file of kRows rows with a recordset attached to it.
struct FilledReminderFile {
  FilledReminderFile() {
    connection.OpenAccessFile(file.path);
    InsertReminders(connection, kRows);
    rs.Attach(connection);
  }
  ReminderFile file;
  DbConnection connection;
  DbRecordset rs;
};

void BM_Insert100kRemindersInOneTransaction(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    ReminderFile file;
    DbConnection connection;
    connection.OpenAccessFile(file.path);
    state.ResumeTiming();
    if (!InsertReminders(connection, kRows)) state.SkipWithError("insert failed");
  }
  state.counters["rows/s"] =
      benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Insert100kRemindersInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenAndRead100kReminders(benchmark::State &state) {
  FilledReminderFile filled;
  DbRecordset &rs = filled.rs;
  double grown = 0;
  for (auto _ : state) {
    rs.Close();
    malloc_trim(0);
    const double before = ResidentBytes();
    if (!rs.OpenSql(QStringLiteral("select * from txsj where bytx=0"))) {
      state.SkipWithError("open failed");
      break;
    }
    malloc_trim(0);  // count what the result holds, not what the allocator keeps spare
    grown = std::max(grown, ResidentBytes() - before);
    qint64 sum = 0;
    const int count = rs.RecordCount();
    for (int i = 0; i < count; ++i) {
      sum += rs.GetInt("id") + rs.GetInt("txfs") + rs.GetText("txnr").size();
      benchmark::DoNotOptimize(rs.GetDateTime("ksdate"));
      rs.MoveNext();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["result MiB"] = grown / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenAndRead100kReminders)->Unit(benchmark::kMillisecond)->Iterations(5);

// The open alone: the statement stepped and every value copied into the result.
void BM_Open100kReminders(benchmark::State &state) {
  FilledReminderFile filled;
  DbRecordset &rs = filled.rs;
  for (auto _ : state) {
    if (!rs.OpenSql(QStringLiteral("select * from txsj where bytx=0"))) {
      state.SkipWithError("open failed");
      break;
    }
  }
}
BENCHMARK(BM_Open100kReminders)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UpdateOneReminder(benchmark::State &state) {
  FilledReminderFile filled;
  DbRecordset &rs = filled.rs;
  int id = 1;
  for (auto _ : state) {
    id = id % kRows + 1;
    if (!rs.OpenSql(QStringLiteral("select * from txsj where id=?"), {id}) ||
        !rs.SetInt("txzt", 1) || !rs.SetText("txbt", QStringLiteral("改过的标题")) ||
        !rs.Update()) {
      state.SkipWithError("update failed");
      break;
    }
  }
}
BENCHMARK(BM_UpdateOneReminder)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Opening the filled file the three ways a reader can: the full check of the program's own
// opens, the engine's open alone, and that open followed by the cheap structure and layout
// check; the count shows what one pass over the table costs beside them.
void BM_OpenFilledReminderFile(benchmark::State &state) {
  FilledReminderFile filled;
  filled.connection.Close();
  const QString &path = filled.file.path;
  const int way = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DbConnection connection;
    bool ok = false;
    if (way == 0) ok = connection.OpenAccessFile(path);
    if (way == 1) ok = connection.Open(path);
    if (way == 2) ok = connection.Open(path) && CheckDataFile(connection, DataSet::Reminders);
    if (way == 3) {
      DbRecordset rs;
      ok = connection.Open(path) && rs.Attach(connection) &&
           rs.CountRows(QStringLiteral("txsj")) == kRows;
    }
    if (!ok) {
      state.SkipWithError("open failed");
      break;
    }
  }
  static const char *const kWays[] = {"full check", "no check", "cheap check", "count"};
  state.SetLabel(kWays[way]);
}
BENCHMARK(BM_OpenFilledReminderFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quellora

BENCHMARK_MAIN();
