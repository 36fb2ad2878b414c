#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"
#include "reminders/ReminderRows.h"
#include "reminders/ReminderTable.h"
#include "reminders/ReminderTimings.h"
#include "reminders/Schedule.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quellora {

class Clock;
class LunarCalendar;

enum class DeleteScope { Selected, All };
// What a look-only load reads: whole records, or only what the list rows show (FillList).
enum class LoadFields { Whole, ListRows };
enum class PauseAction { Pause, Resume };

// The single owner of the reminders: the txsj table of the reminder file (ReminderTable) and the
// in-memory list beside it (ReminderTimings). Every change goes to the table first, then to the
// list; a reminder handed out is read from the table with the state the list holds, and the rows
// of the list page are made from both (ReminderRows). Indexes are 0-based positions in the list
// (-1 = not in the list).
class ReminderStore {
 public:
  ReminderStore(const Clock &clock, DayCalendars calendars);
  ReminderStore(const ReminderStore &) = delete;
  ReminderStore &operator=(const ReminderStore &) = delete;

  // True when the file is open.
  bool Open(const QString &password, const QString &path);
  // Opens the file for LoadWithoutWriting only: the whole-file check of Open is skipped, which
  // on a large file costs more than the look itself; a damaged file still fails on reading.
  // Nothing is ever written through it: the changes a look makes stay in memory.
  bool OpenForReading(const QString &path);
  void Close();
  bool IsOpen() const { return table_.IsOpen(); }
  // Upgrades the table when it lacks the repeat columns, then replaces the list with the table's
  // rows. False when the table cannot be read (the list is left as it was).
  bool Load();
  // Load for a look only: nothing is written; the resets of a load are made to the records in
  // memory. False when the table cannot be read or is locked by a writer.
  bool LoadWithoutWriting(LoadFields fields = LoadFields::Whole);

  void FillList(ReminderRows &list);
  // The rows FillList gives after LoadWithoutWriting(LoadFields::ListRows), made as the table is
  // read: no record is kept, in memory or in the list. False when the table cannot be read.
  bool ListFromTable(ReminderRows &list);
  int RefreshIcons(ReminderRows &list);
  void WriteRow(ReminderRows &list, bool setIcon, int row, int id);
  [[nodiscard]] bool SetPaused(ReminderRows &list, int id, int row, PauseAction action);
  static int RowOf(const ReminderRows &list, int id);

  // True when the statement succeeded.
  [[nodiscard]] bool Delete(int id, DeleteScope scope = DeleteScope::Selected);
  // Inserts (id 0) or changes the reminder; on success the record is brought up to date as it now
  // stands in the list (an added one gets its new id). True when the row was written whole; a
  // value the table refuses fails the whole save and changes nothing, in the table or the list.
  [[nodiscard]] bool Save(ReminderRecord &record);
  // Save for many records as one change: all are written or none. On failure the table and the
  // list are as they were and every record is as it was handed in.
  [[nodiscard]] bool SaveAll(std::vector<ReminderRecord> &records);

  int IndexOf(int id) const { return timings_.IndexOf(id); }
  RowIcon StatusIcon(int index) const { return timings_.StatusIcon(index, Now()); }
  // Ends the pending repeat of a reminder whose repeat moment has passed without an interval
  // to come back (a snoozed daily reminder after it fired again): the step the tick takes for
  // each fired reminder before asking for its icon. True when a repeat was ended.
  bool EndFinishedRepeat(int index) { return timings_.EndFinishedRepeat(index, Now()); }
  QString ContentOf(int id) { return table_.ContentOf(id); }
  void MarkExpired(int index, int id);
  void Snooze(int id, int minutes);
  int CancelRepeat(int id) { return timings_.CancelRepeat(id); }
  ReminderRecord LoadById(int id);
  bool IsProtected(int id) const { return timings_.IsProtected(id); }

  // The reminders due now, read whole from the table with the state the check moved on.
  std::vector<ReminderRecord> DueNow();
  // DueNow for the second of `moment` rather than the clock's: the tick catching up on seconds
  // in which it did not run. Seconds must be asked in order; asking an earlier one starts over.
  std::vector<ReminderRecord> DueAt(DateTime moment);
  // DueAt without reading anything from the table: the list indexes of the due reminders, in
  // list order, into `due` (whose memory the caller keeps), for a caller that keeps what it
  // needs of each reminder's texts itself.
  void DueIndexesAt(qint64 second, std::vector<std::uint32_t> &due);
  // The reminders at these list indexes, read whole from the table with the state in memory.
  std::vector<ReminderRecord> RecordsAt(const std::vector<std::uint32_t> &indexes) {
    return MaterialiseAll(indexes);
  }
  // The first second from `moment` on at which DueAt can find anything (kNeverWake for none).
  qint64 FirstDueCheckFrom(DateTime moment) const {
    return FirstDueCheckFrom(moment.TotalSeconds());
  }
  qint64 FirstDueCheckFrom(qint64 second) const { return timings_.FirstDueCheckFrom(second); }
  std::vector<ReminderRecord> RemindersOnDate(DateTime date);
  int CountOnDate(DateTime date) const;
  // Whether the open file holds the reminder table with the columns the store reads (an old
  // table without the repeat columns counts). Cheap: reads the layout only.
  bool HasReminderTable();

  // RemindersOnDate straight from the table, for a look without loading: each reminder that
  // falls on the day is handed over as it is read, with the fields its day rule and its list
  // text use (id, ksdate, jsdate, txfs, txrw, txjm, txnr, and as its mode needs nlsj, txgl,
  // nltx, cfsj, cfdw). Nothing is written or kept.
  bool ScanDate(DateTime date, const std::function<void(const ReminderRecord &)> &visit);

  QString ReadLockDigest() { return table_.ReadLockDigest(); }
  [[nodiscard]] bool WriteLockDigest(const QString &digest);

  // The reminders in memory, in list order, each read whole from the table (as DueNow gives
  // them); one pass over the table.
  std::vector<ReminderRecord> Records();
  std::size_t Count() const { return timings_.Count(); }
  // The working calendar the store was given changed in place: the periodic check plans anew.
  void DayRulesChanged() { timings_.DayRulesChanged(); }
  // The first second from `from` on, within a year, at which a reminder set to wake the computer
  // fires; nothing when none will. `id`, if given, gets that reminder's id.
  std::optional<qint64> NextFiringToWakeFor(qint64 from, int *id = nullptr) const;
  static constexpr qint64 kWakeHorizonSeconds = 366 * 86400;
  // The reminders in the list whose working-day rule is not none.
  int CountWithWorkdayRule() const;
  QString LastErrorText() const { return table_.LastErrorText(); }
  // The clock and the day calendars the store reads its moments and day rules from.
  const Clock &TimeSource() const { return clock_; }
  DayCalendars Calendars() const { return calendars_; }
  // The table, for a caller that reads rows whole and writes beside them in one transaction.
  ReminderTable &Table() { return table_; }

 private:
  DateTime Now() const;
  bool LoadRows(bool write, unsigned use);
  // The reminder at `index` in memory, its texts read from the table (none if it cannot be read).
  ReminderRecord Materialise(std::size_t index);
  std::vector<ReminderRecord> MaterialiseAll(const std::vector<std::uint32_t> &indexes);
  // Calls take() for each reminder in memory that has a row in the table, in list order, with
  // the row's texts and the state in memory; one pass over the table.
  bool ForEachListed(const std::function<void(ReminderRecord &)> &take);

  const Clock &clock_;
  DayCalendars calendars_;
  ReminderTable table_;
  ReminderTimings timings_;
};

}  // namespace quellora
