#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"
#include "reminders/Schedule.h"

#include <QByteArray>
#include <QString>

class QIODevice;

#include <vector>

namespace quellora {

// The recurrence rule (RFC 5545, with RFC 7529's RSCALE and SKIP for lunar reminders and for the
// days our monthly and yearly rules move back to the month's last day) that fires on the days
// our schedule fires the record; empty for a reminder that fires once, and for a loop whose
// interval no rule can state (a reader keeps its INTERVAL in 16 bits): our own properties carry
// that loop. A reminder for working days only, where the rule can name weekdays, leaves out
// Saturday and Sunday too: only the holiday arrangements' own days then differ from it.
QString RecurrenceRule(const ReminderRecord &record);

// The reminders as one iCalendar stream: a VEVENT each, its alarms for the advance and the
// repeat, and X-QUELLORA- properties for what a calendar has no place for, so that importing
// the file gives the same reminders back. Times are floating (local wall-clock), as our
// reminders are. `stamp` is the DTSTAMP of every event. Each UID is made from `origin` (what
// tells this set of reminders from others: the path of its file) and the reminder's id, so that
// exports of one set give each reminder the same UID and two sets never share one.
// A reminder that keeps to China's working days also lists, for the years whose holiday
// arrangement the working calendar of `calendars` knows, the occurrences its rule drops or moves
// away (EXDATE) and those it moves or adds (RDATE), at its time of day, so that another program
// fires it on the same days in those years. The schedule's own day rules decide those days.
QByteArray ExportCalendar(const std::vector<ReminderRecord> &records, const QDateTime &stamp,
                          const QString &origin, DayCalendars calendars);

// The same stream written to `out` one event at a time, so that an export costs the memory of
// one event whatever the number of reminders. False when `out` refuses a write (its
// errorString() says why).
bool WriteCalendar(QIODevice &out, const std::vector<ReminderRecord> &records,
                   const QDateTime &stamp, const QString &origin, DayCalendars calendars);

}  // namespace quellora
