/*
 * Turns one reminder into the body of a calendar resource and reads such a body back into a
 * reminder. Writing exports the record with the file export, parses it with libical, sets the
 * given UID and, for a lunar reminder with lunarAsDates on, swaps its rule for listed dates while
 * keeping the rule in two X- properties. Reading checks the size limits, parses, demands exactly
 * one VEVENT or VTODO with a UID, puts the kept rule back and passes the re-serialised text to the
 * file import. ListLunarDates and RestoreLunarRule share the property names and the
 * percent-encoding, so changing one means changing the other.
 */
#include "sync/ReminderResource.h"

#include "interchange/CalendarExport.h"
#include "interchange/CalendarImport.h"
#include "interchange/IcalSupport.h"
#include "interchange/InputLimits.h"

#include <QDateTime>

#include <cstring>
#include <vector>

namespace quellora {
namespace {

// Our properties that keep a lunar rule listed as dates: the rule as the export states it and
// the start it counts from.
constexpr char kLunarRule[] = "X-QUELLORA-LUNAR-RULE";
constexpr char kLunarStart[] = "X-QUELLORA-LUNAR-START";

// A resource holds one reminder; these bounds refuse a huge or deeply nested body before any
// parser sees it.
InputLimits ResourceLimits() {
  InputLimits limits;
  limits.maxBytes = 4 * 1024 * 1024;
  limits.maxComponents = 64;
  limits.maxSeriesSteps = 200000;
  return limits;
}

void AddX(icalcomponent *event, const char *name, const QString &value) {
  icalproperty *property = icalproperty_new_x(value.toUtf8().constData());
  icalproperty_set_x_name(property, name);
  icalcomponent_add_property(event, property);
}

// Names are compared case-insensitively and the first match wins; nullopt when no X- property has
// that name.
std::optional<QString> XText(icalcomponent *event, const char *name) {
  for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    if (qstricmp(icalproperty_get_x_name(p), name) == 0) return ical::TextOf(icalproperty_get_x(p));
  }
  return std::nullopt;
}

// The properties are collected first and removed afterwards, so the removal does not happen while
// the component's own property iterator is walking them.
void RemoveAll(icalcomponent *event, icalproperty_kind kind) {
  std::vector<icalproperty *> found;
  for (icalproperty *p = icalcomponent_get_first_property(event, kind); p != nullptr;
       p = icalcomponent_get_next_property(event, kind)) {
    found.push_back(p);
  }
  for (icalproperty *p : found) {
    icalcomponent_remove_property(event, p);
    icalproperty_free(p);
  }
}

void AddDate(icalcomponent *event, DateTime moment) {
  // A null period makes the RDATE a plain date-time in floating time, with no zone.
  icaldatetimeperiodtype added{};
  added.time = ical::FloatingTime(moment);
  added.period = icalperiodtype_null_period();
  icalcomponent_add_property(event, icalproperty_new_rdate(added));
}

// Replaces the lunar rule of the event by the days it falls on from today for kLunarYears
// years (within its date range), keeping the rule and the start in our own properties.
void ListLunarDates(icalcomponent *event, const ReminderRecord &r, const ResourceForm &form) {
  icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
  if (rule == nullptr) return;
  // A server may keep only the first of the comma-separated values of a property it does not
  // know (a monthly rule lists its months), so the rule's commas go percent-encoded.
  QString ruleText = ical::TextOf(icalproperty_get_value_as_string(rule));
  // '%' is escaped before ',' so that an existing percent sign cannot be read back as an encoded
  // comma; for example BYMONTH=1,7 is stored as BYMONTH=1%2C7, and RestoreLunarRule decodes it.
  ruleText.replace(u'%', QStringLiteral("%25")).replace(u',', QStringLiteral("%2C"));
  AddX(event, kLunarRule, ruleText);
  AddX(event, kLunarStart, MomentText(r.ksdate, MomentForm::ICalendar));
  RemoveAll(event, ICAL_RRULE_PROPERTY);
  RemoveAll(event, ICAL_RDATE_PROPERTY);
  RemoveAll(event, ICAL_EXDATE_PROPERTY);

  const ReminderTiming timing = TimingOf(r);
  const qint64 today = form.now.DayNumber();
  const qint64 first = std::max(today, r.ksdate.DayNumber());
  // The end is today's month and day kLunarYears years on, with the day capped at 28 so that a
  // start on the 29th to 31st still gives a valid date.
  qint64 last = DateTime::FromParts(form.now.Year() + kLunarYears, form.now.Month(),
                                    std::min(form.now.Day(), 28))
                    .DayNumber();
  if (r.HasDateRange()) last = std::min(last, r.jsdate.DayNumber());
  bool started = false;
  // Each day in the range is tested once. The first day that matches becomes DTSTART and each
  // later one an RDATE; if no day matches, the event keeps the export's DTSTART and has no rule.
  for (qint64 day = first; day <= last; ++day) {
    // The day is offset from ksdate, so every listed moment keeps the reminder's time of day.
    const DateTime moment = r.ksdate.AddDays(day - r.ksdate.DayNumber());
    if (!FallsOnDate(timing, moment, form.calendars)) continue;
    if (!started) {
      icalcomponent_set_dtstart(event, ical::FloatingTime(moment));
      started = true;
    } else {
      AddDate(event, moment);
    }
  }
}

// Puts back the rule and the start that ListLunarDates kept, so that the import reads the rule.
void RestoreLunarRule(icalcomponent *event) {
  const std::optional<QString> rule = XText(event, kLunarRule);
  const std::optional<QString> start = XText(event, kLunarStart);
  // Without both properties, or with a start or a rule that does not parse, the event is left
  // exactly as it was read.
  if (!rule || !start) return;
  const std::optional<DateTime> moment = ParseMomentText(start->trimmed(), MomentForm::ICalendar);
  if (!moment) return;
  icalrecurrencetype recurrence =
      icalrecurrencetype_from_string(QByteArray::fromPercentEncoding(rule->trimmed().toUtf8()));
  if (recurrence.freq == ICAL_NO_RECURRENCE) {
    std::free(recurrence.rscale);
    return;
  }
  RemoveAll(event, ICAL_RRULE_PROPERTY);
  RemoveAll(event, ICAL_RDATE_PROPERTY);
  icalcomponent_add_property(event, icalproperty_new_rrule(recurrence));
  std::free(recurrence.rscale);
  // ListLunarDates moved DTSTART to the first listed day, so the kept start is put back for the
  // rule to count from.
  icalcomponent_set_dtstart(event, ical::FloatingTime(*moment));
}

QByteArray Serialised(icalcomponent *root) {
  char *text = icalcomponent_as_ical_string_r(root);
  // The string from the _r call belongs to the caller: it is copied into the QByteArray before
  // being freed.
  QByteArray bytes(text, static_cast<qsizetype>(std::strlen(text)));
  icalmemory_free_buffer(text);
  return bytes;
}

QDateTime Stamp(DateTime now) {
  // Builds a UTC stamp from now's calendar date at midnight plus its seconds into the day.
  return QDateTime(QDate(now.Year(), now.Month(), now.Day()), QTime(0, 0), Qt::UTC)
      .addSecs(now.SecondOfDay());
}

}  // namespace

QByteArray ReminderResourceBody(const ReminderRecord &record, const QString &uid,
                                const ResourceForm &form) {
  QByteArray exported = ExportCalendar({record}, Stamp(form.now), QString(), form.calendars);
  const ical::Component root(icalparser_parse_string(exported.constData()));
  // When the export cannot be parsed back, it is returned unchanged, without the given UID.
  if (!root) return exported;
  icalcomponent *event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
  icalcomponent_set_uid(event, uid.toUtf8().constData());
  if (form.lunarAsDates && record.IsLunar()) ListLunarDates(event, record, form);
  return Serialised(root.get());
}

ResourceReading ReadReminderResource(const QByteArray &body, DayCalendars calendars, DateTime now) {
  ResourceReading reading;
  const InputLimits limits = ResourceLimits();
  // The byte and component limits are checked on the raw body before libical parses it.
  if (const auto problem = CheckCalendarInput(body, limits)) {
    reading.reason = *problem;
    return reading;
  }
  const ical::Component root(icalparser_parse_string(WithoutByteOrderMark(body).constData()));
  if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
    reading.reason = QStringLiteral("it cannot be read as iCalendar");
    return reading;
  }
  std::vector<icalcomponent *> items;
  for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind kind = icalcomponent_isa(c);
    if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT) items.push_back(c);
  }
  if (!items.empty()) {
    // UID and summary come from the first item even when the body is refused, so a skip report can
    // still name it.
    reading.uid = ical::TextOf(icalcomponent_get_uid(items.front()));
    reading.summary = ical::TextOf(icalcomponent_get_summary(items.front()));
  }
  if (items.size() != 1) {
    reading.reason = items.empty() ? QStringLiteral("it holds no event or to-do")
                                   : QStringLiteral(
                                         "it holds %1 items (a series with changed "
                                         "occurrences)")
                                         .arg(items.size());
    return reading;
  }
  if (reading.uid.trimmed().isEmpty()) {
    reading.reason = QStringLiteral("it has no UID");
    return reading;
  }
  // The rule is restored before re-serialising, so the import reads the RRULE rather than the
  // listed dates.
  RestoreLunarRule(items.front());
  ImportResult imported = ImportCalendar(Serialised(root.get()), calendars.lunar, now, limits);
  if (imported.Refused()) {
    reading.reason = imported.refusal;
  } else if (imported.records.size() == 1) {
    reading.record = std::move(imported.records.front());
  } else {
    // Any number of records other than one ends here, with the import's first skip reason when it
    // gave one.
    reading.reason = imported.skipped.empty() ? QStringLiteral("it holds no reminder")
                                              : imported.skipped.front().reason;
  }
  return reading;
}

}  // namespace quellora
