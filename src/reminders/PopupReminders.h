#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"

#include <vector>

namespace quellora {

class ReminderRowIcons;
class ReminderStore;

// One reminder in the popup: a copy of the record as it fired.
struct PopupEntry {
  ReminderRecord record;
  DateTime firedAt;  // the second in which it fell due
  // A power action found due too late to be carried out (the computer was asleep or the
  // program busy): shown so that the user learns it did not happen.
  bool missed = false;
  // Found late, with others or long after its moment: it came in the summary of missed
  // reminders, which shows how late (seconds from firedAt to the moment it was found). Its
  // items were run by the tick, which plays one sound for the whole summary.
  bool late = false;
  qint64 lateSeconds = 0;
  // Found later than its lateness limit (cqqx): listed among the missed reminders, but its
  // sound, program and web page did not run.
  bool skipped = false;
};

// "迟到 2 小时 5 分": how late a reminder was found, in days, hours and minutes (seconds only
// under a minute).
QString LatenessText(qint64 seconds);

// The reminders the popup shows, oldest first. The tick appends; the popup pages through them,
// removes one when it is snoozed and empties the list when it closes.
class PopupReminders {
 public:
  void Append(PopupEntry entry) { entries_.push_back(std::move(entry)); }
  // Removes and answers the newest entry; the list must not be empty.
  PopupEntry TakeLast();
  void RemoveAt(int index);
  void Clear() { entries_.clear(); }

  int Count() const { return static_cast<int>(entries_.size()); }
  bool IsEmpty() const { return entries_.empty(); }
  // 0-based; the index must be valid.
  PopupEntry &At(int index) { return entries_.at(static_cast<std::size_t>(index)); }
  const PopupEntry &At(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

 private:
  std::vector<PopupEntry> entries_;
};

// The popup's snooze of one reminder, also a notification's: it comes again `minutes` from now
// and its row in the list shows it repeating.
void SnoozeReminder(ReminderStore &store, ReminderRowIcons &rowIcons, int id, int minutes);

// The three looks of the popup's 取消重复按钮.
enum class RepeatButton {
  PauseLoop,     // "暂停循环", violet, enabled
  CancelRepeat,  // "取消重复", pink, enabled
  Disabled,      // "取消重复", black, disabled
};

// When the button is set again: after the popup took in new entries, right after it opened, after
// paging, after a snooze (as right after opening).
enum class PopupStep { Filled, Opened, Paged, Snoozed };

RepeatButton RepeatButtonFor(PopupStep step, const ReminderRecord &entry);

// "[一次][重复]": the bracketed mode, and "[重复]" for a reminder with a repeat interval.
QString PopupModeText(const ReminderRecord &entry);

}  // namespace quellora
