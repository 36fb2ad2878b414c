// The sync engine over a collection in memory: the first sync of 10 000 reminders, then one
// changed reminder, then the first sync of another home that receives them all. Prints the time of
// each and the peak resident memory; the figures of a real server come from the tests' server.
#include "MemoryCollection.h"
#include "MixedReminders.h"
#include "TestCalendars.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderColumns.h"
#include "reminders/ReminderStore.h"
#include "sync/ReminderSync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace quellora;

namespace {

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Print(const char *what, qint64 ms, const SyncReport &report) {
  std::printf("%-28s %8lld ms  sent %5d  received %5d  peak RSS %6ld KiB%s\n", what,
              static_cast<long long>(ms), report.sent, report.received, PeakKiB(),
              report.Completed() ? "" : "  (did not complete)");
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tx.dat"));
  QString error;
  if (!WriteDatabaseTemplate(DataSet::Reminders, path, QString(), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  LunarCalendar lunar;
  ManualClock clock(kMixedStart);
  {
    ReminderStore store(clock, CalendarsOf(lunar));
    std::vector<ReminderRecord> records = MixedReminders(count);
    for (ReminderRecord &r : records) r.id = 0;
    if (!store.Open(QString(), path) || !store.SaveAll(records)) {
      std::fprintf(stderr, "cannot write the reminders: %s\n", qPrintable(store.LastErrorText()));
      return 1;
    }
  }
  test::MemoryCollection server;
  QElapsedTimer timer;
  timer.start();
  const SyncReport first = SyncReminderFile(path, server, {}, CalendarsOf(lunar), clock);
  Print("first sync", timer.elapsed(), first);

  {
    ReminderStore store(clock, CalendarsOf(lunar));
    store.Open(QString(), path);
    ReminderRecord r =
        store.Table().ReadById(count / 2, kUseSave | kUseById).value_or(ReminderRecord());
    r.txnr += QStringLiteral(" (changed)");
    if (!store.Save(r)) std::fprintf(stderr, "cannot change a reminder\n");
  }
  timer.restart();
  const SyncReport change = SyncReminderFile(path, server, {}, CalendarsOf(lunar), clock);
  Print("one changed reminder", timer.elapsed(), change);

  // Another home's first sync takes every reminder from the collection.
  const QString other = dir.filePath(QStringLiteral("other.dat"));
  if (!WriteDatabaseTemplate(DataSet::Reminders, other, QString(), &error)) return 1;
  timer.restart();
  const SyncReport receive = SyncReminderFile(other, server, {}, CalendarsOf(lunar), clock);
  Print("first sync of another home", timer.elapsed(), receive);
  if (!receive.skipped.isEmpty()) {
    std::printf("  skipped %lld, e.g. %s\n", static_cast<long long>(receive.skipped.size()),
                qPrintable(receive.skipped.front()));
  }
  return first.Completed() && change.Completed() && receive.Completed() ? 0 : 1;
}
