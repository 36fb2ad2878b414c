#pragma once

#include "common/DateTime.h"
#include "interchange/ImportResult.h"
#include "interchange/InputLimits.h"

#include <QByteArray>

namespace quellora {

class LunarCalendar;

// Reminders from an iCalendar stream: every VEVENT and every VTODO with a due time, written by
// us or by another calendar program. One-off, daily, weekly, monthly and yearly recurrences (the
// Gregorian and, after RFC 7529, the Chinese calendar) and minute, hour, day, week, month and
// year loops become our modes; the alarms give the advance, the repeat and an all-day item's
// time; times in a zone or in UTC become local wall-clock times. An item we cannot represent is
// skipped and named with its reason; a file that is damaged or exceeds the limits is refused
// whole. `now` decides which excluded dates still matter. An event of ours that keeps to the
// working days gets its working-day rule back, and the dates it lists for that rule (EXDATE,
// RDATE) are taken as the rule's, not as changes of their own.
ImportResult ImportCalendar(const QByteArray &bytes, const LunarCalendar &calendar, DateTime now,
                            const InputLimits &limits = {});

}  // namespace quellora
