#include "reminders/ReminderTick.h"

#include "common/Clock.h"
#include "platform/PowerControl.h"
#include "platform/SoundPlayer.h"
#include "reminders/ArrivalNotices.h"
#include "reminders/CountdownControl.h"
#include "reminders/ReminderActions.h"

#include <QHash>

#include <algorithm>

namespace quellora {

ReminderTick::ReminderTick(Wiring wiring) : wiring_(wiring) {}

bool ReminderTick::Delivered(qint64 second, int id) const {
  return delivered_.contains({second, id});
}

void ReminderTick::ResumeAfter(qint64 lastEvaluated) {
  if (!started_) resumeAfter_ = lastEvaluated;
}

bool ReminderTick::Run() {
  const qint64 now = wiring_.clock.Now().TotalSeconds();
  const bool resuming = !started_ && resumeAfter_.has_value();
  if (!started_) {
    // What fell due while no program ran is made up from the second after the last one a
    // previous run evaluated; without one (a first start), or when that second lies ahead (the
    // clock went back meanwhile), from now on.
    started_ = true;
    next_ = resumeAfter_ && *resumeAfter_ < now ? *resumeAfter_ + 1 : now;
    latest_ = next_ - 1;
  } else if (now < next_ - 1) {
    next_ = now;  // the clock went back
  }

  std::vector<Delivery> deliveries;
  QHash<int, std::size_t> byId;
  const qint64 forgotten = latest_ - kDeliveryMemory;
  for (qint64 second = std::max(next_, now - kLongestCatchUp + 1); second <= now; ++second) {
    // Quiet seconds cost nothing: jump to the next one at which anything can happen.
    second = wiring_.store.FirstDueCheckFrom(DateTime::FromTotalSeconds(second));
    if (second > now) break;
    for (ReminderRecord &due : wiring_.store.DueAt(DateTime::FromTotalSeconds(second))) {
      // A repeat that has run out ends with its firing, which later seconds depend on.
      wiring_.store.EndFinishedRepeat(wiring_.store.IndexOf(due.id));
      if (second <= latest_ && (second <= forgotten || Delivered(second, due.id))) continue;
      delivered_.insert({second, due.id});
      if (const auto found = byId.constFind(due.id); found != byId.constEnd()) {
        // Due again within the same catch-up: delivered once, as it stands after the latest.
        deliveries[found.value()] = Delivery{std::move(due), second};
      } else {
        byId.insert(due.id, deliveries.size());
        deliveries.push_back(Delivery{std::move(due), second});
      }
    }
  }
  next_ = now + 1;
  latest_ = std::max(latest_, now);
  while (!delivered_.empty() && delivered_.begin()->first <= latest_ - kDeliveryMemory) {
    delivered_.erase(delivered_.begin());
  }
  if (IsSummary(deliveries, now, resuming)) {
    DeliverSummary(deliveries, now);
  } else {
    for (Delivery &delivery : deliveries) Deliver(delivery, now);
  }
  return !deliveries.empty();
}

bool ReminderTick::PastLateLimit(const ReminderRecord &r, qint64 lateness) {
  return r.cqqx > 0 && lateness > static_cast<qint64>(r.cqqx) * 60;
}

bool ReminderTick::IsSummary(const std::vector<Delivery> &deliveries, qint64 now, bool resuming) {
  int late = 0;
  for (const Delivery &d : deliveries) {
    // Power actions keep their own way: the countdown, or the popup's missed page.
    if (IsPowerTask(d.record.txrw)) continue;
    const qint64 lateness = now - d.second;
    if (PastLateLimit(d.record, lateness)) return true;
    if (lateness > kLatePowerSeconds || (resuming && lateness > kLateSeconds)) return true;
    if (lateness > kLateSeconds) ++late;
  }
  return late > 1;
}

void ReminderTick::DeliverSummary(std::vector<Delivery> &deliveries, qint64 now) {
  // Oldest first, as the popup keeps its entries.
  std::stable_sort(deliveries.begin(), deliveries.end(),
                   [](const Delivery &a, const Delivery &b) { return a.second < b.second; });
  QString sound;
  bool shown = false;
  for (Delivery &d : deliveries) {
    if (IsPowerTask(d.record.txrw)) {
      Deliver(d, now);
      continue;
    }
    MarkDelivered(d.record);
    PopupEntry entry{d.record, DateTime::FromTotalSeconds(d.second), false, true, now - d.second};
    if (PastLateLimit(d.record, entry.lateSeconds)) {
      // Listed so that the user learns it did not run, also when it is set not to pop up.
      entry.skipped = true;
      wiring_.popupReminders.Append(std::move(entry));
      shown = true;
      continue;
    }
    RunArrivalItemsSilently(entry, wiring_.shell);
    // One sound for the whole summary: the newest reminder's that has one.
    if (!entry.record.txyy.isEmpty()) sound = entry.record.txyy;
    // A reminder set not to pop up stays out of the summary too.
    if (entry.record.txdz == 1) continue;
    wiring_.popupReminders.Append(std::move(entry));
    shown = true;
  }
  if (!sound.isEmpty()) wiring_.sound.PlaySound(sound);
  if (shown) wiring_.popup.ShowArrivals();
}

void ReminderTick::MarkDelivered(ReminderRecord &r) {
  const int index = wiring_.store.IndexOf(r.id);
  const RowIcon icon = wiring_.store.StatusIcon(index);
  if (IsExpiredIcon(icon)) {
    wiring_.store.MarkExpired(index, r.id);
    r.txzt = kPopupExpired;  // the popup's copy only
  }
  wiring_.rowIcons.SetRowIcon(r.id, icon);
}

void ReminderTick::Deliver(Delivery &d, qint64 now) {
  ReminderRecord &r = d.record;
  MarkDelivered(r);

  const DateTime firedAt = DateTime::FromTotalSeconds(d.second);
  if (IsPowerTask(r.txrw) && now - d.second > kLatePowerSeconds) {
    // Nobody wants the computer to shut down the moment it wakes from a night's suspend.
    wiring_.popupReminders.Append(PopupEntry{r, firedAt, true});
    wiring_.popup.ShowArrivals();
    return;
  }
  switch (r.txrw) {
    case ReminderTask::Remind:
      if (PopupEntry entry{r, firedAt, false};
          wiring_.notices != nullptr && wiring_.notices->Show(entry)) {
        break;
      }
      wiring_.popupReminders.Append(PopupEntry{r, firedAt, false});
      if (r.txdz == 1) {
        RunPopuplessActions(wiring_.popupReminders, wiring_.sound, wiring_.shell);
      } else {
        wiring_.popup.ShowArrivals();
      }
      break;
    case ReminderTask::Shutdown:
    case ReminderTask::Logoff:
    case ReminderTask::Restart:
    case ReminderTask::Lock:
      StartOrReplaceCountdown(r);
      break;
    case ReminderTask::MonitorOff:
      CarryOutTask(wiring_.power, r.txrw, r.qzzx == 1);
      break;
  }
}

void ReminderTick::StartOrReplaceCountdown(const ReminderRecord &r) {
  CountdownControl &countdown = wiring_.countdown;
  const bool forced = r.qzzx == 1;
  if (!countdown.IsOpen()) {
    countdown.Start(r.txrw, r.gjys, forced);
    return;
  }
  // Only a shut-down outranks a countdown that runs; everything else waits for none.
  if (r.txrw == ReminderTask::Shutdown && countdown.Action() != ReminderTask::Shutdown) {
    countdown.Restart(r.txrw, r.gjys, forced);
  }
}

}  // namespace quellora
