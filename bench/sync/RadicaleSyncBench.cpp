// The sync against a real server: Radicale on 127.0.0.1 (the tests' server), an empty calendar
// collection and a fresh file of the benchmarks' mixed reminders. Times the first sync and then
// one changed reminder, for each count given (default a ladder, so the growth shows), and prints
// the wall time, the CPU time of this process and of the server, and this process's peak
// resident memory during each sync.
//
//   bench_sync_radicale [--prefilled] [COUNT…]
//
// --prefilled writes the resources into the server's storage folder before it starts, as another
// home's earlier sync would have left them, so that a large collection is there in seconds: the
// first sync then has to link every reminder to its resource (nothing sent), and the change is
// timed against a collection of COUNT resources.
#include "MixedReminders.h"
#include "RadicaleServer.h"
#include "TestCalendars.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderColumns.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"
#include "sync/CalDavClient.h"
#include "sync/ReminderResource.h"
#include "sync/ReminderSync.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quellora;

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-password");
const QString kCalendar = QStringLiteral("reminders");
constexpr unsigned kWholeRow = kUseSave | kUseLoad | kUseById;

// The peak resident memory of this process since the last ResetPeak (VmHWM), in KiB.
long PeakKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
  }
  return -1;
}

// Makes VmHWM start again from the memory in use now, so that each sync shows its own peak.
void ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system time of another process (fields 14 and 15 of /proc/PID/stat); -1 unknown.
double ProcessCpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // The command name may hold spaces; the fields after it start with the state (field 3).
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Wall time, our CPU time, the server's CPU time and our peak memory over one step.
class Measure {
 public:
  explicit Measure(qint64 serverPid) : serverPid_(serverPid) {
    ResetPeak();
    ownCpu_ = OwnCpuSeconds();
    serverCpu_ = ProcessCpuSeconds(serverPid_);
    timer_.start();
  }

  void Print(const char *what, const SyncReport &report) const {
    const double wall = static_cast<double>(timer_.nsecsElapsed()) / 1e9;
    const double own = OwnCpuSeconds() - ownCpu_;
    const double serverNow = ProcessCpuSeconds(serverPid_);
    const double server = serverCpu_ < 0 || serverNow < 0 ? -1 : serverNow - serverCpu_;
    std::printf(
        "  %-22s %8.2f s wall  %7.2f s our CPU  %8.2f s server CPU  peak RSS %7.1f MiB  "
        "sent %5d  received %5d%s%s\n",
        what, wall, own, server, static_cast<double>(PeakKiB()) / 1024.0, report.sent,
        report.received, report.merged ? "  (merged)" : "",
        report.Completed() ? "" : "  (did not complete)");
    if (!report.Completed()) std::printf("    %s\n", qPrintable(report.error));
    if (!report.skipped.isEmpty()) {
      std::printf("    skipped %lld, e.g. %s\n", static_cast<long long>(report.skipped.size()),
                  qPrintable(report.skipped.front()));
    }
    std::fflush(stdout);
  }

 private:
  qint64 serverPid_;
  double ownCpu_ = 0;
  double serverCpu_ = 0;
  QElapsedTimer timer_;
};

// Kept to what the editor makes and the server stores and reads back, so that every sync
// completes and every resource links again: the mixed set has loops with intervals beyond what
// the editor allows for their unit (they read back as reminders we cannot represent), and
// monthly rules on the 29th to 31st go out with SKIP=BACKWARD, which this server refuses (400).
void KeepToWhatTheEditorMakes(ReminderRecord &r, const LunarCalendar &lunar) {
  r.cfsj = std::min(r.cfsj, MostRepeatInterval(r.txfs, r.cfdw));
  if (const int day = r.ksdate.Day(); day > 28) {
    r.ksdate = r.ksdate.AddDays(28 - day);
    r.jsdate = r.jsdate.AddDays(28 - day);
    r.txdate = r.ksdate;
  }
  // Loop units left on reminders that are no longer loops, and lunar dates past the end of
  // their month, are not reminders the editor makes either.
  if (r.txfs != ReminderMode::Loop) r.cfdw = std::min(r.cfdw, LoopUnit::Minutes);
  if (CheckReminder(r, lunar).has_value()) {
    r.nltx = 0;
    r.nlsj.clear();
  }
  if (const auto problem = CheckReminder(r, lunar)) {
    std::fprintf(stderr, "reminder %s is not valid: %s\n", qPrintable(r.txnr),
                 qPrintable(ReminderProblemText(*problem)));
  }
}

bool WriteReminderFile(const QString &path, int count, const Clock &clock,
                       const LunarCalendar &lunar) {
  QString error;
  if (!WriteDatabaseTemplate(DataSet::Reminders, path, QString(), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  ReminderStore store(clock, CalendarsOf(lunar));
  std::vector<ReminderRecord> records = MixedReminders(count);
  for (ReminderRecord &r : records) {
    r.id = 0;
    KeepToWhatTheEditorMakes(r, lunar);
  }
  if (!store.Open(QString(), path) || !store.SaveAll(records)) {
    std::fprintf(stderr, "cannot write the reminders: %s\n", qPrintable(store.LastErrorText()));
    return false;
  }
  return true;
}

// Every reminder of the file as a resource in the collection's folder of the stopped server,
// written as our sync writes it, under a new UID.
bool FillStorage(test::RadicaleServer &server, const QString &path, int count, const Clock &clock,
                 const LunarCalendar &lunar) {
  const QDir folder(server.StorageFolder() +
                    QStringLiteral("/collection-root/%1/%2").arg(kUser, kCalendar));
  if (!folder.exists()) {
    std::fprintf(stderr, "no collection folder at %s\n", qPrintable(folder.path()));
    return false;
  }
  ReminderStore store(clock, CalendarsOf(lunar));
  if (!store.Open(QString(), path)) return false;
  const ResourceForm form{CalendarsOf(lunar), clock.Now(), true};
  server.Stop();
  // A fresh file numbers its reminders from 1.
  for (int id = 1; id <= count; ++id) {
    const std::optional<ReminderRecord> record = store.Table().ReadById(id, kWholeRow);
    if (!record) {
      std::fprintf(stderr, "no reminder %d in the file\n", id);
      return false;
    }
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile file(folder.filePath(uid + QStringLiteral(".ics")));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(ReminderResourceBody(*record, uid, form)) < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
      return false;
    }
  }
  return server.Start();
}

bool ChangeOne(const QString &path, int id, const Clock &clock, const LunarCalendar &lunar) {
  ReminderStore store(clock, CalendarsOf(lunar));
  if (!store.Open(QString(), path)) return false;
  std::optional<ReminderRecord> r = store.Table().ReadById(id, kUseSave | kUseById);
  if (!r) return false;
  r->txnr += QStringLiteral(" (changed)");
  return store.Save(*r);
}

bool RunCount(int count, bool prefilled) {
  std::printf("%d reminders%s\n", count, prefilled ? ", collection filled beforehand" : "");
  test::RadicaleServer server;
  const LunarCalendar lunar;
  const ManualClock clock(kMixedStart);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tx.dat"));
  QUrl url;
  if (server.Running() && server.AddUser(kUser, kPassword)) {
    url = server.CreateCalendar(kUser, kPassword, kCalendar);
  }
  if (url.isEmpty() || !WriteReminderFile(path, count, clock, lunar) ||
      (prefilled && !FillStorage(server, path, count, clock, lunar))) {
    std::fprintf(stderr, "cannot set up: %s\n", qPrintable(server.Error()));
    return false;
  }
  CalDavClient client(CalDavAccount{url, kUser, kPassword, {}}, std::chrono::minutes(10));
  SyncOptions options;
  options.collectionUrl = url.toString();
  bool done = false;
  {
    const Measure measure(server.ProcessId());
    const SyncReport first = SyncReminderFile(path, client, options, CalendarsOf(lunar), clock);
    measure.Print("first sync", first);
    done = first.Completed();
  }
  if (!ChangeOne(path, count / 2 + 1, clock, lunar)) {
    std::fprintf(stderr, "cannot change a reminder\n");
    return false;
  }
  const Measure measure(server.ProcessId());
  const SyncReport change = SyncReminderFile(path, client, options, CalendarsOf(lunar), clock);
  measure.Print("one changed reminder", change);
  return done && change.Completed();
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  bool prefilled = false;
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    if (QByteArray(argv[i]) == "--prefilled") {
      prefilled = true;
    } else if (const int count = std::atoi(argv[i]); count > 0) {
      counts.push_back(count);
    } else {
      std::fprintf(stderr, "usage: %s [--prefilled] [COUNT...]\n", argv[0]);
      return 2;
    }
  }
  if (counts.empty()) counts = {500, 1000, 2000, 4000};
  bool ok = true;
  for (const int count : counts) ok = RunCount(count, prefilled) && ok;
  return ok ? 0 : 1;
}
