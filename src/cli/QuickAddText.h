#pragma once

#include "reminders/ReminderRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quellora {
class Clock;
class LunarCalendar;
}  // namespace quellora

namespace quellora::cli {

// The reminder a line of quick-add text gives, said at `nowText` ("YYYY-MM-DD hh:mm:ss") or, when
// none is given, at the clock's now, and passed by the validator; nothing with the message
// otherwise (the parser's, the validator's, or the one for a bad --now).
std::optional<ReminderRecord> QuickAddRecord(const QString &text,
                                             const std::optional<QString> &nowText,
                                             const Clock &clock, const LunarCalendar &calendar,
                                             QString *error);

// The `add` options that store the same reminder, each value quoted for a shell where needed.
QStringList AddOptionsOf(const ReminderRecord &record);

}  // namespace quellora::cli
