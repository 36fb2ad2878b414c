// bench_interchange_set FILE COUNT: stores the first COUNT reminders of the benchmarks' mixed set
// in the reminder file FILE (made by "quellora-cli home"), through the store as the program
// saves them. A reminder of the set that the editor's checks refuse cannot be stored by any
// path, and is left out and counted.
#include "common/Clock.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"

#include "MixedReminders.h"
#include "TestCalendars.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  using namespace quellora;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE COUNT\n", argv[0]);
    return 2;
  }
  ManualClock clock(kMixedStart);
  const LunarCalendar calendar;
  ReminderStore store(clock, CalendarsOf(calendar));
  if (!store.Open(QString(), QString::fromLocal8Bit(argv[1])) || !store.Load()) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<ReminderRecord> kept;
  int refused = 0;
  for (ReminderRecord &r : MixedReminders(std::atoi(argv[2]))) {
    r.id = 0;
    if (CheckReminder(r, calendar)) {
      ++refused;
    } else {
      kept.push_back(std::move(r));
    }
  }
  if (!store.SaveAll(kept)) {
    std::fprintf(stderr, "cannot store: %s\n", qPrintable(store.LastErrorText()));
    return 1;
  }
  std::printf("%zu\t%d\n", kept.size(), refused);
  return 0;
}
