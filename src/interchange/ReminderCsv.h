#pragma once

#include "interchange/ImportResult.h"
#include "interchange/InputLimits.h"

#include <QByteArray>

class QIODevice;

#include <vector>

namespace quellora {

class LunarCalendar;

// The reminders as CSV (RFC 4180, UTF-8): a header of the reminder table's column names, then a
// row per reminder with every column a save writes, moments as "YYYY-MM-DD hh:mm:ss". The id
// comes first for the reader's sake; an import gives every row a new one.
// A text that a spreadsheet would take for a formula (it starts with '=', '+', '-', '@', a tab or
// a carriage return) goes out behind a single quote, which the import takes off again.
QByteArray ExportReminderCsv(const std::vector<ReminderRecord> &records);
// The same written to `out` row by row; false when `out` refuses a write.
bool WriteReminderCsv(QIODevice &out, const std::vector<ReminderRecord> &records);

// Reminders from such a file (one written before the working-day rule, without its column,
// gives reminders without a rule). A file that is not one (a missing or unknown column, a broken
// quote, a row of another length, a number or a moment that does not read) is refused whole;
// a row the editor's checks refuse is skipped with its reason.
ImportResult ImportReminderCsv(const QByteArray &bytes, const LunarCalendar &calendar,
                               const InputLimits &limits = {});

// Whether the bytes look like such a file: its first line is our header.
bool LooksLikeReminderCsv(const QByteArray &bytes);

}  // namespace quellora
