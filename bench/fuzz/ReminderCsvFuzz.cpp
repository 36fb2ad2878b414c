// The reminder CSV import on any bytes; what it takes in goes out and in again unchanged.
#include "FuzzSupport.h"
#include "interchange/ReminderCsv.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderColumns.h"

namespace quellora {
namespace {

// Only the columns whose uses include kUseSave are compared, so the other columns may change in a
// round trip without failing the check.
bool SameSavedColumns(const ReminderRecord &a, const ReminderRecord &b) {
  for (const ReminderColumn &column : ReminderColumns()) {
    if ((column.uses & kUseSave) == 0) continue;
    if (ReminderColumnValue(a, column) != ReminderColumnValue(b, column)) return false;
  }
  return true;
}

void Check(const QByteArray &bytes, const LunarCalendar &calendar) {
  (void)LooksLikeReminderCsv(bytes);
  const ImportResult first = ImportReminderCsv(bytes, calendar);
  // A refused input has nothing to send back through the export.
  if (first.Refused()) return;
  // The second import is compared with the first index by index, so the export must keep both the
  // records and their order.
  const ImportResult second = ImportReminderCsv(ExportReminderCsv(first.records), calendar);
  fuzz::Require(!second.Refused(), "an export of imported reminders imports");
  fuzz::Require(second.skipped.empty(), "no reminder of the export is skipped");
  fuzz::Require(second.records.size() == first.records.size(), "every reminder comes back");
  for (std::size_t i = 0; i < first.records.size(); ++i) {
    fuzz::Require(SameSavedColumns(first.records[i], second.records[i]),
                  "a reminder comes back unchanged");
  }
}

}  // namespace
}  // namespace quellora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const quellora::LunarCalendar calendar;
  quellora::Check(quellora::fuzz::BytesOf(data, size), calendar);
  return 0;
}
