#pragma once

#include "common/DateTime.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "reminders/ReminderRecord.h"
#include "reminders/Schedule.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quellora {

class Clock;
class LunarCalendar;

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

enum class DeleteScope { Selected, All };
// What a look-only load reads: whole records, or only what the list rows show (FillList).
enum class LoadFields { Whole, ListRows };
enum class PauseAction { Pause, Resume };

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

// The first 60 GBK bytes of a content, cut on a character boundary: the title the editor stores.
QString ReminderTitleOf(const QString &content);

// The single owner of the reminders: the txsj table of the reminder file and the in-memory list
// beside it. Every change goes to the table first, then to the list. Indexes are 0-based
// positions in the list (-1 = not in the list).
class ReminderStore {
 public:
  ReminderStore(const Clock &clock, const LunarCalendar &calendar);
  ReminderStore(const ReminderStore &) = delete;
  ReminderStore &operator=(const ReminderStore &) = delete;

  // True when the file is open.
  bool Open(const QString &password, const QString &path);
  // Opens the file for LoadWithoutWriting only: the whole-file check of Open is skipped, which
  // on a large file costs more than the look itself; a damaged file still fails on reading.
  // Nothing is ever written through it: the changes a look makes stay in memory.
  bool OpenForReading(const QString &path);
  void Close();
  bool IsOpen() const { return connection_.IsOpen(); }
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
  bool SetPaused(ReminderRows &list, int id, int row, PauseAction action);
  static int RowOf(const ReminderRows &list, int id);

  // True when the statement succeeded.
  bool Delete(int id, DeleteScope scope = DeleteScope::Selected);
  // Inserts (id 0) or changes the reminder; on success the record is brought up to date as it now
  // stands in the list (an added one gets its new id). True when the row was written whole; a
  // value the table refuses fails the whole save and changes nothing, in the table or the list.
  bool Save(ReminderRecord &record);
  // Save for many records as one change: all are written or none. On failure the table and the
  // list are as they were and every record is as it was handed in.
  bool SaveAll(std::vector<ReminderRecord> &records);

  int IndexOf(int id) const;
  RowIcon StatusIcon(int index) const;
  // Ends the pending repeat of a reminder whose repeat moment has passed without an interval
  // to come back (a snoozed daily reminder after it fired again): the step the tick takes for
  // each fired reminder before asking for its icon. True when a repeat was ended.
  bool EndFinishedRepeat(int index);
  QString ContentOf(int id);
  void MarkExpired(int index, int id);
  void Snooze(int id, int minutes);
  int CancelRepeat(int id);
  ReminderRecord LoadById(int id);
  bool IsProtected(int id) const;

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
  qint64 FirstDueCheckFrom(qint64 second) const;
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

  QString ReadLockDigest();
  bool WriteLockDigest(const QString &digest);

  // The reminders in memory, in list order, each read whole from the table (as DueNow gives
  // them); one pass over the table.
  std::vector<ReminderRecord> Records();
  std::size_t Count() const { return records_.size(); }
  QString LastErrorText() const { return error_.isEmpty() ? connection_.LastErrorText() : error_; }

 private:
  DateTime Now() const;
  bool LoadRows(bool write, unsigned use);
  bool ReadRows(const QStringList &present, bool resetInMemory, unsigned use,
                const std::function<void(ReminderRecord &)> &take);
  bool PresentColumns(QStringList *present);
  std::optional<ReminderRecord> ReadById(int id, unsigned use);
  ReminderTiming *RecordById(int id);
  // The reminder at `index` in memory, its texts read from the table (none if it cannot be read).
  ReminderRecord Materialise(std::size_t index);
  std::vector<ReminderRecord> MaterialiseAll(const std::vector<std::uint32_t> &indexes);
  // Calls take() for each reminder in memory that has a row in the table, in list order, with
  // the row's texts and the state in memory; one pass over the table.
  bool ForEachListed(const std::function<void(ReminderRecord &)> &take);
  void FillRowTexts(const ReminderRecord &record, ReminderRow &row, int contentBytes) const;
  bool WriteColumns(const ReminderRecord &record);
  bool Fail(const QString &message);
  bool NotBefore(DateTime a, DateTime b) const;

  const Clock &clock_;
  const LunarCalendar &calendar_;
  DbConnection connection_;
  DbRecordset cursor_;
  // Only the timing part of each reminder is held: a long list costs tens of bytes a reminder.
  std::vector<ReminderTiming> records_;
  DueScanner scanner_;
  QString error_;  // the reason of the last failure found here rather than by the connection
};

}  // namespace quellora
