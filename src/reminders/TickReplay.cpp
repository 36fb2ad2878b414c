#include "reminders/TickReplay.h"

#include "common/Clock.h"
#include "reminders/ReminderStore.h"

#include <optional>
#include <vector>

namespace quellora {
namespace {

Firing FiringOf(const ReminderRecord &due, DateTime now) {
  return Firing{now, due.id, due.txrw, due.txjm == 1 ? QStringLiteral("********") : due.txnr};
}

}  // namespace

int ReplayTick(ReminderStore &store, ManualClock &clock, DateTime from, DateTime to,
               const std::function<void(const Firing &)> &onFiring,
               const std::function<void(DateTime reached)> &onProgress) {
  const qint64 last = to.TotalSeconds();
  if (from.TotalSeconds() > last) return 0;
  // What a firing shows of a reminder never changes during a replay (nothing is written): it is
  // read once, by list index.
  std::vector<std::optional<Firing>> shown(store.Count());
  std::vector<std::uint32_t> due;
  std::vector<std::uint32_t> unread;
  int count = 0;
  unsigned checks = 0;
  for (qint64 second = from.TotalSeconds(); second <= last; ++second) {
    second = store.FirstDueCheckFrom(second);
    if (second > last) break;
    const DateTime now = DateTime::FromTotalSeconds(second);
    clock.Set(now);
    store.DueIndexesAt(second, due);
    unread.clear();
    for (const std::uint32_t index : due) {
      if (index >= shown.size()) shown.resize(index + 1);
      if (!shown[index]) unread.push_back(index);
    }
    if (!unread.empty()) {
      const std::vector<ReminderRecord> read = store.RecordsAt(unread);
      for (std::size_t k = 0; k < unread.size(); ++k) shown[unread[k]] = FiringOf(read[k], now);
    }
    for (const std::uint32_t index : due) {
      // As the tick does for every fired reminder: a repeat that has run out ends here, which
      // later seconds depend on.
      store.EndFinishedRepeat(static_cast<int>(index));
      ++count;
      if (onFiring) {
        Firing &firing = *shown[index];
        firing.moment = now;
        onFiring(firing);
      }
    }
    if (onProgress && ++checks % 4096 == 0) onProgress(now);
  }
  clock.Set(to);
  return count;
}

int ReplayTickEverySecond(ReminderStore &store, ManualClock &clock, DateTime from, DateTime to,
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
      if (onFiring) onFiring(FiringOf(due, now));
    }
  }
  return count;
}

}  // namespace quellora
