#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"

#include <QString>

#include <optional>

namespace quellora {

class LunarCalendar;

// What one line of quick-add text gave: a record ready for the validator, or why the line was
// refused (a message in Chinese naming what was not understood).
struct QuickAddResult {
  std::optional<ReminderRecord> record;
  QString error;
};

// Reads one line such as "后天下午3点半看牙医，提前1小时" said at `now`: the day, the time, a
// relative time, a repeat, an advance, and what is left as the content.
QuickAddResult ParseQuickAdd(const QString &text, DateTime now, const LunarCalendar &lunar);

}  // namespace quellora
