#include "reminders/TickReplay.h"

#include "common/Clock.h"
#include "reminders/ReminderStore.h"

namespace quellora {

int ReplayTick(ReminderStore &store, ManualClock &clock, DateTime from, DateTime to,
               const std::function<void(const Firing &)> &onFiring) {
  int count = 0;
  const qint64 last = to.TotalSeconds();
  for (qint64 second = from.TotalSeconds(); second <= last; ++second) {
    const DateTime now = DateTime::FromTotalSeconds(second);
    clock.Set(now);
    for (const ReminderRecord &due : store.DueNow()) {
      // As the tick does for every fired reminder: a repeat that has run out ends here, which
      // later seconds depend on.
      store.EndFinishedRepeat(store.IndexOf(due.id));
      ++count;
      if (onFiring) {
        onFiring(
            Firing{now, due.id, due.txrw, due.txjm == 1 ? QStringLiteral("********") : due.txnr});
      }
    }
  }
  return count;
}

}  // namespace quellora
