#pragma once

#include "common/DateTime.h"

#include <QDateTime>
#include <QString>

#include <libical/ical.h>

#include <memory>
#include <optional>

namespace quellora {

// What a reminder made from a calendar item starts with, as the editor starts a new one.
inline constexpr char kImportedKind[] = "普通提醒";
inline constexpr int kImportedShutdownDelay = 30;

namespace ical {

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

}  // namespace ical
}  // namespace quellora
