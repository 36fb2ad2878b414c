#pragma once

#include "reminders/ReminderRecord.h"

#include <QString>

#include <vector>

namespace quellora {

// One calendar item named in an import report: its UID and summary as the file gives them.
struct ImportNotice {
  QString uid;
  QString summary;
  QString reason;
};

// What reading a file gives. A refused file gives no records at all; otherwise every item
// becomes a record (checked as the editor checks it, ready to save) or a skipped notice.
struct ImportResult {
  QString refusal;  // why the whole file was refused; empty when it was read
  std::vector<ReminderRecord> records;
  std::vector<ImportNotice> skipped;
  // Items imported with a difference the user should know of (an alarm left out, a date that
  // falls back to the last day of a shorter month, …).
  std::vector<ImportNotice> notes;

  bool Refused() const { return !refusal.isEmpty(); }
  static ImportResult Refuse(const QString &reason) {
    ImportResult result;
    result.refusal = reason;
    return result;
  }
};

}  // namespace quellora
