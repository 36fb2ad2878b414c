#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"

#include <QDateTime>
#include <QString>

#include <libical/ical.h>

#include <memory>
#include <optional>
#include <utility>

namespace quellora {

namespace ical {

// Our own properties that carry a number of the record as it stands; the export leaves out the
// usual value, and the import reads each back into its field.
struct OwnNumber {
  const char *name;
  int ReminderRecord::*field;
  int usual;
};
inline constexpr OwnNumber kOwnNumbers[] = {
    {"X-QUELLORA-FORCE", &ReminderRecord::qzzx, 0},
    {"X-QUELLORA-SHUTDOWN-DELAY", &ReminderRecord::gjys, kNewShutdownDelay},
    {"X-QUELLORA-PAUSED", &ReminderRecord::txzt, 0},
    {"X-QUELLORA-PROTECTED", &ReminderRecord::txjm, 0},
    {"X-QUELLORA-NO-POPUP", &ReminderRecord::txdz, 0},
    {"X-QUELLORA-CLOSE-AFTER", &ReminderRecord::gbsj, 0},
    {"X-QUELLORA-EXPIRED", &ReminderRecord::gqtx, 0},
    {"X-QUELLORA-TXJH", &ReminderRecord::txjh, 0},
    {"X-QUELLORA-JMTX", &ReminderRecord::jmtx, 0},
    {"X-QUELLORA-GZJD", &ReminderRecord::gzjd, 0},
    {"X-QUELLORA-LATE-LIMIT", &ReminderRecord::cqqx, 0},
    {"X-QUELLORA-WAKE", &ReminderRecord::hxdn, 0},
    {"X-QUELLORA-NOTIFY", &ReminderRecord::tzfs, kShowInPopup},
};

struct ComponentFree {
  void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype UtcTime(const QDateTime &moment);
// A local wall-clock moment as a floating DATE-TIME (no zone).
icaltimetype FloatingTime(DateTime moment);

// A DATE or DATE-TIME as a local wall-clock moment: a UTC time or one in a named zone converted
// to this machine's zone, a floating time taken as it stands, a date at midnight. Nothing for
// an invalid value.
std::optional<DateTime> ToLocal(const icaltimetype &time);

// Whether the fields name a real calendar day and time of day.
bool IsValidTime(const icaltimetype &time);

QString TextOf(const char *text);

// A reader drops the spaces and tabs around a property's value and every carriage return in it,
// and a property whose value is empty.
// A text of ours it would change also goes out as X-QUELLORA-EXACT, "NAME:text" with those
// characters and '%' percent-encoded, which the import prefers to NAME's value.
inline constexpr char kExactProperty[] = "X-QUELLORA-EXACT";
bool ReadsBackAsWritten(const QString &text);
QString ExactValue(const char *property, const QString &text);
// The property name and the text of an X-QUELLORA-EXACT value; nothing for another value.
std::optional<std::pair<QString, QString>> ParseExactValue(const QString &value);

// A DURATION of whole minutes, before or after, in days, hours and minutes (never weeks, which
// RFC 5545 does not let stand beside days): every int of minutes fits its fields.
icaldurationtype MinutesDuration(qint64 minutes, bool before);
// The seconds of a duration, counted wide enough that no field can overflow them.
qint64 DurationSeconds(const icaldurationtype &duration);

}  // namespace ical
}  // namespace quellora
