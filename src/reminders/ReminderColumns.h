#pragma once

#include "reminders/ReminderRecord.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <span>

struct sqlite3_stmt;

namespace quellora {

class DbRecordset;

enum class ColumnKind {
  Number,  // int; stored numbers beyond the int range read as its nearest end
  Flag,    // 0/1; any non-zero number reads as 1
  Text,
  Moment,
  Mode,
  Task,
  Unit,
  Rule,  // the working-day rule
};

// Which reads and writes a column takes part in.
enum ColumnUse : unsigned {
  kUseLoad = 1,  // the list record a load keeps
  kUseById = 2,  // the record the editor works on (LoadById): no repeat state, no expiry
  kUseSave = 4,  // written by Save from the record
  kUseList = 8,  // what the list rows need of a record (the date, time and text cells, the icon)
};

// One column of txsj as the record holds it.
struct ReminderColumn {
  const char *name;
  ColumnKind kind;
  unsigned uses;
  int ReminderRecord::*number = nullptr;       // Number, Flag
  QString ReminderRecord::*text = nullptr;     // Text
  DateTime ReminderRecord::*moment = nullptr;  // Moment
};

// The columns of the reminder record, in table order: the one list that the select lists,
// the reads and the writes of the store are built from.
std::span<const ReminderColumn> ReminderColumns();
const ReminderColumn *FindReminderColumn(const char *name);

// The select list of the columns with the given use, in table order; a column the table lacks
// (present holds the table's columns, lower case) reads as Null, and with cutContent only the
// first characters of the content that hold its memory bytes are fetched.
QString ReminderSelectList(unsigned use, const QStringList &present, bool cutContent);

// Reads result column `c` of the statement into the record's field.
void ReadReminderColumn(sqlite3_stmt *st, int c, const ReminderColumn &column, ReminderRecord &r);
// Reads the columns with the given use from a row selected with ReminderSelectList.
void ReadReminderRow(sqlite3_stmt *statement, unsigned use, ReminderRecord &record);

// Writes the record's field to the cursor's current row; false with the cursor's reason when
// the value was refused.
[[nodiscard]] bool WriteReminderColumn(DbRecordset &cursor, const ReminderColumn &column,
                                       const ReminderRecord &record);

// The integer of a Number, Flag, Mode, Task, Unit or Rule column, and setting it; the value is not
// checked (CheckReminder judges it).
int ReminderColumnInt(const ReminderRecord &record, const ReminderColumn &column);
void SetReminderColumnInt(ReminderRecord &record, const ReminderColumn &column, int value);

// A column's value as exchanged with other programs: a text as it stands, a moment as
// MomentText, any other kind as its integer. Its toString() is the column's text form.
QVariant ReminderColumnValue(const ReminderRecord &record, const ReminderColumn &column);
// Sets the column from that text form; false, with the record unchanged, when the text is no
// moment in the exact form or no whole number.
[[nodiscard]] bool SetReminderColumnFromText(ReminderRecord &record, const ReminderColumn &column,
                                             const QString &text);

// A stored 64-bit number as the record's int: clamped to the int range.
int ClampedInt(qint64 value);

}  // namespace quellora
