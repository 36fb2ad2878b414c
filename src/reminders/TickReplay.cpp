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
      // The tick asks for the icon of every fired reminder; that is where a repeat that has run
      // out is dropped, which later seconds depend on.
      store.StatusIcon(store.IndexOf(due.id));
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
