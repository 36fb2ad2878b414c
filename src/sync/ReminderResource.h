#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderRecord.h"
#include "reminders/Schedule.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quellora {

// How reminders are written as resources of a calendar collection.
struct ResourceForm {
  DayCalendars calendars;
  DateTime now;  // the DTSTAMP, and where the listed dates of a lunar reminder begin
  // A repeating lunar reminder goes out as the dates it falls on in the next kLunarYears years
  // (DTSTART the first, RDATE the rest, at its time of day), with its exact rule in our own
  // properties for our reading; off, as the RSCALE=CHINESE rule the export writes. A monthly or
  // yearly reminder whose rule needs RSCALE=GREGORIAN (the 29th or 30th, or 29 February,
  // kept in short months) goes as dates likewise.
  bool lunarAsDates = true;
};
inline constexpr int kLunarYears = 20;

// The body of the resource of one reminder: one VCALENDAR holding one VEVENT with that UID and
// every property the export writes for it, so that reading it back gives the same reminder.
QByteArray ReminderResourceBody(const ReminderRecord &record, const QString &uid,
                                const ResourceForm &form);

// What a resource reads as: a reminder (its id 0), or why it cannot be one.
struct ResourceReading {
  std::optional<ReminderRecord> record;
  QString uid;
  QString summary;
  QString reason;  // empty when record is set
};

// Reads a resource as the import reads a file, with the limits of one item: a resource that is
// not one event or to-do with a UID, or that the import would skip, gives the reason.
ResourceReading ReadReminderResource(const QByteArray &body, DayCalendars calendars, DateTime now);

}  // namespace quellora
