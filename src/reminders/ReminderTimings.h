#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"
#include "reminders/ReminderRows.h"
#include "reminders/Schedule.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quellora {

// The reminders the program keeps in memory while it runs: the timing part of each, in list
// order, and the due queries the periodic check asks of them. Indexes are 0-based positions in
// the list (-1 = not in the list). Nothing here touches the table: the store writes a change
// there first and then brings the list up to date through this class.
class ReminderTimings {
 public:
  explicit ReminderTimings(DayCalendars calendars);

  // The list itself: replaced by a load, grown by an add, shrunk by a delete.
  void Replace(std::vector<ReminderTiming> loaded);
  void Append(ReminderTiming timing);
  // Puts `timing` in place of the reminder at `index`.
  void Change(std::size_t index, ReminderTiming timing);
  void Erase(std::size_t index);
  void Clear();
  // The working calendar changed (holiday tables imported or reloaded): every reminder's next
  // check is planned afresh.
  void DayRulesChanged();
  // The list as it was before a failed change of many: the first `count` reminders kept, and
  // the changed ones put back where they stood.
  void Restore(std::size_t count,
               const std::vector<std::pair<std::size_t, ReminderTiming>> &changed);

  std::size_t Count() const { return records_.size(); }
  const ReminderTiming &At(std::size_t index) const { return records_[index]; }
  int IndexOf(int id) const;

  RowIcon StatusIcon(int index, DateTime now) const;
  // See ReminderStore::EndFinishedRepeat.
  bool EndFinishedRepeat(int index, DateTime now);
  bool IsProtected(int id) const;
  // The in-memory part of the changes the store makes.
  void MarkExpired(int index);
  // The reminder's repeat moved to `until`; nothing when it is not in the list.
  const ReminderTiming *Snooze(int id, DateTime until);
  int CancelRepeat(int id);
  void SetPaused(std::size_t index, bool pause);
  // A resumed "分~" loop counts again from `now`: true when its repeat moment moved.
  bool RestartFreshLoop(std::size_t index, DateTime now);

  // The due queries of the periodic check: indexes in list order.
  std::vector<std::uint32_t> DueAt(DateTime moment);
  void DueIndexesAt(qint64 second, std::vector<std::uint32_t> &due);
  qint64 FirstDueCheckFrom(qint64 second) const;
  std::vector<std::uint32_t> IndexesOnDate(DateTime date) const;

 private:
  DayCalendars calendars_;
  // Only the timing part of each reminder is held: a long list costs tens of bytes a reminder.
  std::vector<ReminderTiming> records_;
  DueScanner scanner_;
};

}  // namespace quellora
