#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"

#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

namespace quellora {

// The status icon of a list row; the numbers are the list's image indexes. A lunar reminder
// (nltx 1) shows the lunar twin of each of the first four.
enum class RowIcon : int {
  Active = 0,  // no repeat interval
  Expired = 1,
  Repeating = 2,  // a repeat interval or a pending repeat
  Paused = 3,
  LunarActive = 4,
  LunarExpired = 5,
  LunarRepeating = 6,
  LunarPaused = 7,
  SetAside = 8,  // bytx not 0
};
inline bool IsExpiredIcon(RowIcon icon) {
  return icon == RowIcon::Expired || icon == RowIcon::LunarExpired;
}

// One row of the reminder list as the list page shows it: the reminder id as the row's data
// value, the status icon and what its three cells show. The cell texts are made when they are
// shown, so that a long list keeps no texts, only what they are made of.
struct ReminderRow {
  int id = 0;
  RowIcon icon = RowIcon::Active;
  bool starred = false;    // a protected reminder: every cell shows stars
  bool lunarDate = false;  // the date cell shows lunarDay rather than dateShown's day
  ReminderMode mode = ReminderMode::Once;
  ReminderTask task = ReminderTask::Remind;
  LoopUnit unit = LoopUnit{0};
  // The working-day rule and how the reminder is delivered, which the command line's list names
  // beside the mode.
  WorkdayRule rule = WorkdayRule::None;
  bool wake = false;
  bool notify = false;
  int lateLimit = 0;   // minutes
  int repeat = 0;      // a loop's interval, in units
  DateTime dateShown;  // the date cell shows this moment's day,
  DateTime timeShown;  // the time cell this one's time of day
  QString lunarDay;    // "Y-M-D" of a lunar reminder's day
  QString content;     // the content's first bytes as the row shows them; a task shows its name

  QString DateText() const;
  QString TimeText() const;
  QString Text() const;
  // Text() added to the end of `text`: a printer of many rows reuses one buffer.
  void AppendText(QString &text) const;
};
using ReminderRows = std::vector<ReminderRow>;

// The third cell of a list row: the bracketed mode, then the task or the first contentBytes of
// the content; "********" for a protected reminder.
QString RowContentText(const ReminderRecord &record, int contentBytes = 60);

// The icon a reminder shows at `now`. Reads only the timing fields, so a whole record read for a
// row is judged as the same reminder held in memory.
RowIcon IconAt(const ReminderTiming &timing, DateTime now);
RowIcon IconAt(const ReminderRecord &record, DateTime now);

// The cells of the row of an existing reminder as the list page draws them after a change: its
// day and time, or the base moment of a "分~" loop, and the first contentBytes of the content.
void FillRowTexts(const ReminderRecord &record, ReminderRow &row, int contentBytes);

// The rows of a whole list, made in list order and then put in order by the moment their date
// and time cells show, to the second; protected rows, whose stars the page shows instead, stay
// together at the top in list order.
class ListRowMaker {
 public:
  ListRowMaker(DateTime now, std::size_t expected);

  void Add(const ReminderRecord &record);
  // Moves the rows into `list` in their order; the maker is spent.
  void Finish(ReminderRows &list);

 private:
  DateTime now_;
  ReminderRows made_;
  std::vector<std::pair<qint64, std::size_t>> keys_;
};

}  // namespace quellora
