#pragma once

#include "common/DateTime.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "reminders/ReminderRecord.h"
#include "reminders/Schedule.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quellora {

class Clock;
class LunarCalendar;

// One row of the reminder list as the list page shows it: the reminder id as the row's data
// value, the status icon (0..8) and the three cell texts. The page copies these into its widget.
struct ReminderRow {
  int id = 0;
  int icon = 0;
  QString date;
  QString time;
  QString text;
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

  // 1 when the file is open.
  int Open(const QString &password, const QString &path);
  // Opens the file for LoadWithoutWriting only: the whole-file check of Open is skipped, which
  // on a large file costs more than the look itself; a damaged file still fails on reading.
  int OpenForReading(const QString &path);
  void Close();
  bool IsOpen() const { return connection_.IsOpen(); }
  // Upgrades the table when it lacks the repeat columns, then replaces the list with the table's
  // rows. False when the table cannot be read (the list is left as it was).
  bool Load();
  // Load for a look only: nothing is written; the resets of a load are made to the records in
  // memory. False when the table cannot be read or is locked by a writer.
  bool LoadWithoutWriting();

  void FillList(ReminderRows &list);
  int RefreshIcons(ReminderRows &list);
  void WriteRow(ReminderRows &list, bool setIcon, int row, int id);
  int SetPaused(ReminderRows &list, int id, int row, const QString &action);
  static int RowOf(const ReminderRows &list, int id);

  // scope "选中" (one reminder) or "全部" (all); 1 when the statement succeeded.
  int Delete(int id, const QString &scope = QStringLiteral("选中"));
  // Inserts (id 0) or changes the reminder; on success the record is brought up to date as it now
  // stands in the list (an added one gets its new id). 1 when the row was written.
  int Save(ReminderRecord &record);

  int IndexOf(int id) const;
  int StatusIcon(int index);
  QString ContentOf(int id);
  void MarkExpired(int index, int id);
  void Snooze(int id, int minutes);
  int CancelRepeat(int id);
  ReminderRecord LoadById(int id);
  int IsProtected(int id) const;

  std::vector<ReminderRecord> DueNow();
  std::vector<ReminderRecord> RemindersOnDate(DateTime date) const;
  // RemindersOnDate straight from the table, for a look without loading: each reminder that
  // falls on the day is handed over as it is read, with the fields its day rule and its list
  // text use (id, ksdate, jsdate, txfs, txrw, txjm, txnr, and as its mode needs nlsj, txgl,
  // nltx, cfsj, cfdw). Nothing is written or kept.
  bool ScanDate(DateTime date, const std::function<void(const ReminderRecord &)> &visit);

  QString ReadLockDigest();
  bool WriteLockDigest(const QString &digest);

  const std::vector<ReminderRecord> &Records() const { return records_; }
  QString LastErrorText() const { return connection_.LastErrorText(); }

 private:
  DateTime Now() const;
  bool LoadRows(bool write);
  bool ReadRows(const QStringList &present, bool resetInMemory,
                const std::function<void(ReminderRecord &)> &take);
  ReminderRecord *RecordById(int id);
  void FillRowTexts(const ReminderRecord &record, ReminderRow &row, int contentBytes) const;
  void WriteColumns(const ReminderRecord &record);
  ReminderRecord ReadCurrentRow(bool fullContent) const;
  bool NotBefore(DateTime a, DateTime b) const;

  const Clock &clock_;
  const LunarCalendar &calendar_;
  DbConnection connection_;
  DbRecordset cursor_;
  std::vector<ReminderRecord> records_;
  DueScanner scanner_;
};

}  // namespace quellora
