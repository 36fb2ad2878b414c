/*
 * Keeps the in-memory list of ReminderTiming records together with a DueScanner that queues their
 * wake times, so every change to the list also tells the scanner what moved. A change to one
 * record at a known position calls Invalidate for that index, and Append reports the new last
 * index. Changes that replace or shift positions (Replace, Erase, Clear, Restore, DayRulesChanged)
 * call InvalidateAll. Lookups by id go through IndexOf, and the due queries hand the list to the
 * scanner, whose checks may update the records themselves.
 */
#include "reminders/ReminderTimings.h"

#include <utility>

namespace quellora {

ReminderTimings::ReminderTimings(DayCalendars calendars)
    : calendars_(calendars), scanner_(calendars) {}

void ReminderTimings::Replace(std::vector<ReminderTiming> loaded) {
  records_ = std::move(loaded);
  scanner_.InvalidateAll();
}

void ReminderTimings::Append(ReminderTiming timing) {
  records_.push_back(timing);
  // The scanner takes the new index only when it equals its own count of records. Otherwise it
  // drops its queue and rebuilds it on the next due query.
  scanner_.Appended(records_.size() - 1);
}

void ReminderTimings::Change(std::size_t index, ReminderTiming timing) {
  records_[index] = timing;
  // Invalidate bumps this index's generation, so queue entries made before the change are skipped,
  // and queues the index to be planned again.
  scanner_.Invalidate(index);
}

void ReminderTimings::Erase(std::size_t index) {
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
  // Every later record shifts down one place, so invalidating a single index would leave the queue
  // pointing at the wrong records.
  scanner_.InvalidateAll();
}

void ReminderTimings::DayRulesChanged() { scanner_.InvalidateAll(); }

void ReminderTimings::Clear() {
  records_.clear();
  scanner_.InvalidateAll();
}

void ReminderTimings::Restore(std::size_t count,
                              const std::vector<std::pair<std::size_t, ReminderTiming>> &changed) {
  // Precondition: count is not above the list size, and every index in changed is below count.
  // Records added after the first count are dropped first, then the changed ones are written back.
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(count), records_.end());
  for (const auto &[index, record] : changed) records_[index] = record;
  scanner_.InvalidateAll();
}

int ReminderTimings::IndexOf(int id) const {
  // The list is loaded in id order and grows by new, larger ids, so it is normally sorted: look
  // there first, which keeps a tick that delivers thousands of reminders at once from scanning
  // the whole list for each. Should the order ever differ, the scan still finds it.
  std::size_t low = 0;
  std::size_t high = records_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (records_[middle].id < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // The search stops at the first position whose id is not less than id. With ids 3, 5, 9 and id
  // 5, low ends at 1.
  if (low < records_.size() && records_[low].id == id) return static_cast<int>(low);
  // The fallback scan returns the first match, and -1 only when no record has the id.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

RowIcon ReminderTimings::StatusIcon(int index, DateTime now) const {
  // An index outside the list gives RowIcon::Active rather than failing.
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return RowIcon::Active;
  return IconAt(records_[static_cast<std::size_t>(index)], now);
}

bool ReminderTimings::EndFinishedRepeat(int index, DateTime now) {
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return false;
  ReminderTiming &r = records_[static_cast<std::size_t>(index)];
  // The repeat ends only when all of these hold: not set aside, not paused, no date range, a
  // repeat pending, a mode other than Once, a zero cfsj, and now not before txdate.
  if (r.bytx != kNotSetAside || r.txzt != kNotPaused || r.HasDateRange() ||
      r.cftx != kRepeatPending || r.txfs == ReminderMode::Once || r.cfsj != 0 ||
      !NotBefore(now, r.txdate)) {
    return false;
  }
  r.cftx = kNoRepeatPending;
  scanner_.Invalidate(static_cast<std::size_t>(index));
  return true;
}

bool ReminderTimings::IsProtected(int id) const {
  const int index = IndexOf(id);
  // False when the id is not in the list.
  return index >= 0 && records_[static_cast<std::size_t>(index)].txjm != 0;
}

void ReminderTimings::MarkExpired(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < records_.size()) {
    records_[static_cast<std::size_t>(index)].gqtx = 1;
  }
}

const ReminderTiming *ReminderTimings::Snooze(int id, DateTime until) {
  const int index = IndexOf(id);
  if (index < 0) return nullptr;
  ReminderTiming &r = records_[static_cast<std::size_t>(index)];
  // The returned pointer points into records_. It dangles after any erase, clear, replace or
  // reallocating append.
  r.cftx = kRepeatPending;
  r.txdate = until;
  scanner_.Invalidate(static_cast<std::size_t>(index));
  return &r;
}

int ReminderTimings::CancelRepeat(int id) {
  const int index = IndexOf(id);
  if (index < 0) return index;
  ReminderTiming &r = records_[static_cast<std::size_t>(index)];
  // A loop keeps its pending repeat and is paused instead. Other modes only lose the pending
  // repeat.
  if (r.txfs == ReminderMode::Loop) {
    r.txzt = kPaused;
  } else {
    r.cftx = kNoRepeatPending;
  }
  scanner_.Invalidate(static_cast<std::size_t>(index));
  return index;
}

void ReminderTimings::SetPaused(std::size_t index, bool pause) {
  records_[index].txzt = pause ? 1 : 0;
  scanner_.Invalidate(index);
}

bool ReminderTimings::RestartFreshLoop(std::size_t index, DateTime now) {
  ReminderTiming &r = records_[index];
  // Only a FreshMinutes loop with a repeat pending whose ksdate has come is moved.
  if (r.cftx == kRepeatPending && r.cfdw == LoopUnit::FreshMinutes && NotBefore(now, r.ksdate)) {
    r.txdate = now;
    return true;
  }
  return false;
}

std::vector<std::uint32_t> ReminderTimings::DueAt(DateTime moment) {
  // The scanner's checks may change records, such as repeat counts and pending repeats.
  return scanner_.DueNow(records_, moment);
}

void ReminderTimings::DueIndexesAt(qint64 second, std::vector<std::uint32_t> &due) {
  scanner_.DueNow(records_, second, due);
}

qint64 ReminderTimings::FirstDueCheckFrom(qint64 second) const {
  // Answers from itself whenever the next due query would rebuild or re-queue.
  return scanner_.FirstWakeFrom(records_, second);
}

std::vector<std::uint32_t> ReminderTimings::IndexesOnDate(DateTime date) const {
  // Tests every record against the date directly, without the scanner's queue and without changing
  // any record.
  return RemindersOnDate(records_, date, calendars_);
}

}  // namespace quellora
