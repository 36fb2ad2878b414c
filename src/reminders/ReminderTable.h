#pragma once

#include "common/DateTime.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "reminders/ReminderRecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quellora {

class LunarCalendar;
struct DayCalendars;

// The txsj table of the reminder file: opening the file, reading rows into records and writing
// records back. It keeps nothing of the reminders itself; ReminderStore keeps the list beside
// it. Each call that fails leaves its reason in LastErrorText().
class ReminderTable {
 public:
  // True when the file is open. See ReminderStore for the two ways of opening.
  bool Open(const QString &password, const QString &path);
  bool OpenForReading(const QString &path);
  void Close();
  bool IsOpen() const { return connection_.IsOpen(); }
  bool HasReminderTable();

  // The table's columns (lower case) into `present`, after adding the repeat columns a table of
  // an older version lacks when `upgrade` is set.
  bool PresentColumns(QStringList *present, bool upgrade = false);
  // The number of rows; false when the table cannot be read.
  bool CountRows(int *count);
  // The resets of a load, written: rows set aside come back, loops count from their base.
  [[nodiscard]] bool ResetForLoad();
  // Calls take() for each row a load keeps, in id order, with the columns of `use`, the content
  // cut to what memory holds and a "分~" loop due from `now` brought to it. resetInMemory makes
  // the resets of a load on the records read instead of in the table.
  bool ReadRows(const QStringList &present, bool resetInMemory, unsigned use, DateTime now,
                const std::function<void(ReminderRecord &)> &take);
  // Calls take() for every row, in id order, with the columns a load reads.
  bool ForEachRow(const std::function<void(ReminderRecord &)> &take);
  // The row of `id` with the columns of `use`; nothing when it is gone or cannot be read.
  std::optional<ReminderRecord> ReadById(int id, unsigned use);
  // See ReminderStore::ScanDate.
  bool ScanDate(DateTime date, DayCalendars calendars,
                const std::function<void(const ReminderRecord &)> &visit);
  QString ContentOf(int id);

  // What a written record left behind: the row's id and, for a change, the bytx the row had.
  struct Written {
    qint64 id = 0;
    int storedBytx = kNotSetAside;
  };
  // Inserts (id 0) or rewrites the record's row whole, stamped with `now`; nothing when the row
  // is gone or a value was refused, with the table as it was.
  [[nodiscard]] std::optional<Written> Write(const ReminderRecord &record, DateTime now);
  [[nodiscard]] bool DeleteRow(int id);
  [[nodiscard]] bool DeleteAll();
  [[nodiscard]] bool WritePaused(int id, bool paused);
  [[nodiscard]] bool WriteExpired(int id);
  [[nodiscard]] bool WriteRepeat(int id, DateTime txdate);

  // One change of many rows: all are written or none.
  bool BeginChange();
  [[nodiscard]] bool CommitChange();
  void RollbackChange();
  // Gives back the cache the engine filled while reading.
  void ReleaseMemory();

  QString ReadLockDigest();
  [[nodiscard]] bool WriteLockDigest(const QString &digest);

  void ClearError() { error_.clear(); }
  // Keeps a reason a caller found for LastErrorText(); false, for a failing caller to answer.
  bool Fail(const QString &message);
  QString LastErrorText() const { return error_.isEmpty() ? connection_.LastErrorText() : error_; }
  // The connection, for a caller that keeps tables of its own in the file beside txsj and
  // writes them in one transaction with the reminders.
  DbConnection &Connection() { return connection_; }

 private:
  bool ReadColumns(QStringList *present);
  [[nodiscard]] bool WriteColumns(const ReminderRecord &record, DateTime now);

  DbConnection connection_;
  DbRecordset cursor_;
  QString error_;  // the reason of the last failure found here rather than by the connection
};

}  // namespace quellora
