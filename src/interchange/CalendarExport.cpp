#include "interchange/CalendarExport.h"

#include "interchange/IcalSupport.h"
#include "interchange/WorkdayRuleNames.h"
#include "reminders/ReminderStore.h"
#include "workdays/WorkCalendar.h"

#include <QBuffer>
#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace quellora {
namespace {

QString Number(int n) { return QString::number(n); }

// Our weekday numbers are 1 Sunday … 7 Saturday.
const char *const kDayNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// The weekdays a filter leaves, as a BYDAY list; empty when it leaves none or filters nothing.
QString KeptWeekdays(const QString &txgl) {
  const std::uint8_t mask = WeekdayFilterMask(txgl);
  if (mask == 0) return {};
  QStringList days;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    if (!WeekdayFiltered(mask, weekday)) days << QLatin1String(kDayNames[weekday - 1]);
  }
  return days.join(u',');
}

// Our monthly rule fires on min(day, days of the month). The 31st is "the last day"; the 29th
// and 30th need RFC 7529's SKIP=BACKWARD (plain RFC 5545 would leave the short months out).
QString GregorianMonthDay(int day) {
  if (day == 31) return QStringLiteral(";BYMONTHDAY=-1");
  if (day >= 29) return QStringLiteral(";BYMONTHDAY=%1;SKIP=BACKWARD").arg(day);
  return QStringLiteral(";BYMONTHDAY=%1").arg(day);
}

QString WithScale(const QString &rule) {
  return rule.contains(QLatin1String("SKIP=")) ? QStringLiteral("RSCALE=GREGORIAN;") + rule : rule;
}

QString LunarRule(const ReminderRecord &r, bool yearly) {
  const LunarParts lunar = ParseLunarParts(r.nlsj);
  const bool leap = lunar.leap == 1;
  const QString mark = leap ? QStringLiteral("L") : QString();
  QString months;
  if (yearly) {
    months = Number(lunar.month) + mark;
  } else {
    // Our monthly lunar reminder fires only in months whose leap flag is its own.
    QStringList all;
    for (int m = 1; m <= 12; ++m) all << Number(m) + mark;
    months = all.join(u',');
  }
  QString rule = QStringLiteral("RSCALE=CHINESE;FREQ=%1;BYMONTH=%2")
                     .arg(yearly ? QStringLiteral("YEARLY") : QStringLiteral("MONTHLY"), months);
  if (lunar.day == 30) {
    // SKIP=BACKWARD would also move a missing leap month back to the common one, which our rule
    // never fires in; the last day of the month is the same day without that side effect.
    rule +=
        leap ? QStringLiteral(";BYMONTHDAY=-1") : QStringLiteral(";BYMONTHDAY=30;SKIP=BACKWARD");
  } else {
    rule += QStringLiteral(";BYMONTHDAY=%1").arg(lunar.day);
  }
  return rule;
}

// A reader keeps a rule's INTERVAL in 16 bits.
constexpr qint64 kMostInterval = 32767;

QString Interval(qint64 count) { return QStringLiteral(";INTERVAL=%1").arg(count); }

// A loop of that many minutes in the coarsest frequency that states it exactly and whose
// interval a reader can hold; empty when none can.
QString MinutesFrequency(qint64 minutes) {
  static const struct {
    const char *name;
    qint64 minutes;
  } kFrequencies[] = {{"DAILY", 1440}, {"HOURLY", 60}, {"MINUTELY", 1}};
  for (const auto &frequency : kFrequencies) {
    if (minutes % frequency.minutes == 0 && minutes / frequency.minutes <= kMostInterval) {
      return QStringLiteral("FREQ=") + QLatin1String(frequency.name) +
             Interval(minutes / frequency.minutes);
    }
  }
  return {};
}

QString LoopRule(const ReminderRecord &r) {
  const QString kept = KeptWeekdays(r.txgl);
  const QString byDay = kept.isEmpty() ? QString() : QStringLiteral(";BYDAY=") + kept;
  const bool fits = r.cfsj <= kMostInterval;
  switch (r.cfdw) {
    case LoopUnit::Minutes:
    case LoopUnit::FreshMinutes:
    case LoopUnit::Hours: {
      // BYDAY only narrows a daily, hourly or minutely rule, as our weekday filter does.
      const qint64 minutes = qint64{r.cfsj} * (r.cfdw == LoopUnit::Hours ? 60 : 1);
      const QString frequency = MinutesFrequency(minutes);
      return frequency.isEmpty() ? QString() : frequency + byDay;
    }
    case LoopUnit::Days:
      return fits ? QStringLiteral("FREQ=DAILY") + Interval(r.cfsj) + byDay : QString();
    case LoopUnit::Weeks:
      return fits ? QStringLiteral("FREQ=WEEKLY") + Interval(r.cfsj) : QString();
    case LoopUnit::Months:
      return fits ? WithScale(QStringLiteral("FREQ=MONTHLY") + Interval(r.cfsj) +
                              GregorianMonthDay(r.ksdate.Day()))
                  : QString();
    case LoopUnit::Years: {
      if (!fits) return {};
      const bool leapDay = r.ksdate.Month() == 2 && r.ksdate.Day() == 29;
      return WithScale(
          QStringLiteral("FREQ=YEARLY") + Interval(r.cfsj) +
          QStringLiteral(";BYMONTH=%1;BYMONTHDAY=%2").arg(r.ksdate.Month()).arg(r.ksdate.Day()) +
          (leapDay ? QStringLiteral(";SKIP=BACKWARD") : QString()));
    }
    case LoopUnit::DayCycle: {
      // Every day of the month that is the cycle's day modulo 10.
      QStringList days;
      for (int d = 1; d <= 31; ++d) {
        if ((d - r.cfsj) % 10 == 0) days << Number(d);
      }
      return QStringLiteral("FREQ=DAILY;BYMONTHDAY=") + days.join(u',') + byDay;
    }
  }
  return {};
}

// Whether the stated rule of a mode or loop unit narrows its days by BYDAY.
bool NamesWeekdays(const ReminderRecord &r) {
  if (r.txfs == ReminderMode::Daily) return true;
  if (r.txfs != ReminderMode::Loop) return false;
  switch (r.cfdw) {
    case LoopUnit::Minutes:
    case LoopUnit::FreshMinutes:
    case LoopUnit::Hours:
    case LoopUnit::Days:
    case LoopUnit::DayCycle:
      return true;
    default:
      return false;
  }
}

// The record whose plain rule the calendar states: for working days only, Saturday and Sunday
// filtered out as well where the rule can say so (unless that would leave no day at all).
ReminderRecord StatedRecord(const ReminderRecord &r) {
  ReminderRecord stated = r;
  if (EffectiveWorkdayRule(r.jjgz, r.txfs) != WorkdayRule::WorkdaysOnly || !NamesWeekdays(r)) {
    return stated;
  }
  const QString weekend = QStringLiteral("1-7");
  const QString filter = r.txgl.isEmpty() ? weekend : r.txgl + QLatin1Char('-') + weekend;
  if (WeekdayFilterMask(filter) != 0xFE) stated.txgl = filter;
  return stated;
}

// Whether the days of the rule can be listed: every occurrence comes at the time of day of the
// start, one a day at most, and the schedule's day rules place the reminder on its days. A loop
// of minutes or hours that is no whole number of days fires at other times, a fresh-minutes loop
// moves its base when it is saved, and the day rules place no day-cycle loop on a day.
bool HasListableDays(const ReminderRecord &r) {
  if (r.txfs != ReminderMode::Loop) return true;
  switch (r.cfdw) {
    case LoopUnit::Minutes:
      return r.cfsj % 1440 == 0;
    case LoopUnit::Hours:
      return r.cfsj % 24 == 0;
    case LoopUnit::FreshMinutes:
    case LoopUnit::DayCycle:
      return false;
    default:
      return true;
  }
}

// EXDATE for the occurrences of the stated rule that the working-day rule drops or moves away,
// RDATE for those it moves there or adds, in the years whose arrangement is known; and the start,
// which a calendar counts as an occurrence whatever its rule says, in any year.
void AddWorkdayDates(icalcomponent *event, const ReminderRecord &r, const ReminderRecord &stated,
                     DayCalendars calendars) {
  const ReminderTiming ruled = TimingOf(r);
  ReminderTiming plain = TimingOf(stated);
  plain.jjgz = WorkdayRule::None;
  const qint64 start = r.ksdate.DayNumber();
  const auto compare = [&](qint64 day) {
    const DateTime moment = r.ksdate.AddDays(day - start);
    const bool statedFires = day == start || FallsOnDate(plain, moment, calendars);
    if (statedFires == FallsOnDate(ruled, moment, calendars)) return;
    if (statedFires) {
      icalcomponent_add_property(event, icalproperty_new_exdate(ical::FloatingTime(moment)));
    } else {
      icaldatetimeperiodtype added{};
      added.time = ical::FloatingTime(moment);
      added.period = icalperiodtype_null_period();
      icalcomponent_add_property(event, icalproperty_new_rdate(added));
    }
  };
  compare(start);
  const qint64 last = std::min(r.HasDateRange() ? r.jsdate.DayNumber() : WorkCalendar::LastDay(),
                               WorkCalendar::LastDay());
  for (int year = r.ksdate.Year();; ++year) {
    const qint64 yearStart = DateTime::FromParts(year, 1, 1).DayNumber();
    if (yearStart > last) break;
    if (!calendars.workdays.HasTable(year)) continue;
    const qint64 yearEnd = std::min(DateTime::FromParts(year, 12, 31).DayNumber(), last);
    for (qint64 day = std::max(yearStart, start + 1); day <= yearEnd; ++day) compare(day);
  }
}

void AddExactIfNeeded(icalcomponent *event, const char *name, const QString &value) {
  if (ical::ReadsBackAsWritten(value)) return;
  icalproperty *exact = icalproperty_new_x(ical::ExactValue(name, value).toUtf8().constData());
  icalproperty_set_x_name(exact, ical::kExactProperty);
  icalcomponent_add_property(event, exact);
}

void AddText(icalcomponent *event, const char *name, const QString &value) {
  icalproperty *property = icalproperty_new_x(value.toUtf8().constData());
  icalproperty_set_x_name(property, name);
  icalcomponent_add_property(event, property);
  AddExactIfNeeded(event, name, value);
}

void AddNumber(icalcomponent *event, const char *name, int value, int usual = 0) {
  if (value != usual) AddText(event, name, QString::number(value));
}

icalcomponent *Alarm(const QString &text, int minutesBefore, const ReminderRecord &r) {
  icalcomponent *alarm = icalcomponent_new_valarm();
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icaltriggertype trigger{};
  trigger.time = icaltime_null_time();
  trigger.duration = ical::MinutesDuration(minutesBefore, true);
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  icalcomponent_add_property(alarm, icalproperty_new_description(text.toUtf8().constData()));
  // An alarm repeats a set number of times; an unlimited repeat has no standard form.
  if (r.cfsj > 0 && r.xhcs > 0 && r.txfs != ReminderMode::Loop) {
    icalcomponent_add_property(alarm,
                               icalproperty_new_duration(ical::MinutesDuration(r.cfsj, false)));
    icalcomponent_add_property(alarm, icalproperty_new_repeat(r.xhcs));
  }
  return alarm;
}

// The rule as a reader parses it; nothing when it would not parse (then our own properties
// alone carry the repeat).
std::optional<icalrecurrencetype> ParsedRule(const QString &rule) {
  icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.toUtf8().constData());
  if (recurrence.freq == ICAL_NO_RECURRENCE) {
    std::free(recurrence.rscale);
    return std::nullopt;
  }
  return recurrence;
}

icalcomponent *Event(const ReminderRecord &r, const QDateTime &stamp, const QString &origin,
                     DayCalendars calendars) {
  icalcomponent *event = icalcomponent_new_vevent();
  // A name-based UUID: the same reminder of the same file keeps its UID from export to export.
  static const QUuid kNamespace = QUuid::fromString(u"{6b0e7c52-3f5e-4d8a-9d55-0c4b1f6a2e17}");
  const QUuid uid = QUuid::createUuidV5(kNamespace, QStringLiteral("%1#%2").arg(origin).arg(r.id));
  icalcomponent_set_uid(event, uid.toString(QUuid::WithoutBraces).toUtf8().constData());
  icalcomponent_add_property(event, icalproperty_new_dtstamp(ical::UtcTime(stamp)));
  icalcomponent_set_dtstart(event, ical::FloatingTime(r.ksdate));
  const QString summaryText =
      r.txnr.isEmpty() ? TaskText(r.txrw) : r.txnr.section(QLatin1Char('\n'), 0, 0).trimmed();
  icalcomponent_set_summary(event, summaryText.toUtf8().constData());
  if (!r.txnr.isEmpty()) {
    icalcomponent_set_description(event, r.txnr.toUtf8().constData());
    AddExactIfNeeded(event, "DESCRIPTION", r.txnr);
  }

  QString rule = RecurrenceRule(r);
  if (!rule.isEmpty()) {
    if (r.HasDateRange()) {
      rule += QStringLiteral(";UNTIL=") + MomentText(r.jsdate, MomentForm::ICalendar);
    } else if (r.txfs == ReminderMode::Loop && r.xhcs > 0 &&
               r.xhcs < std::numeric_limits<int>::max()) {
      // A loop fires once and then xhcs times more. A reader keeps COUNT in an int; a count
      // past it is never reached in the calendar's years (once a minute, 2^31 firings take
      // four thousand years), so the rule without it fires on the same days.
      rule += QStringLiteral(";COUNT=%1").arg(r.xhcs + 1);
    }
    if (std::optional<icalrecurrencetype> recurrence = ParsedRule(rule)) {
      icalcomponent_add_property(event, icalproperty_new_rrule(*recurrence));
      // The property keeps its own copy of the calendar scale.
      std::free(recurrence->rscale);
      if (EffectiveWorkdayRule(r.jjgz, r.txfs) != WorkdayRule::None && HasListableDays(r)) {
        AddWorkdayDates(event, r, StatedRecord(r), calendars);
      }
    }
  }

  // Our own properties: what the standard ones above cannot say.
  AddText(event, "X-QUELLORA-VERSION", QStringLiteral("1"));
  if (r.txrw != ReminderTask::Remind)
    AddText(event, "X-QUELLORA-TASK", Number(static_cast<int>(r.txrw)));
  if (!r.txyy.isEmpty()) AddText(event, "X-QUELLORA-SOUND", r.txyy);
  if (!r.txcx.isEmpty()) AddText(event, "X-QUELLORA-PROGRAM", r.txcx);
  if (!r.txwy.isEmpty()) AddText(event, "X-QUELLORA-WEB", r.txwy);
  if (!r.txgl.isEmpty()) AddText(event, "X-QUELLORA-SKIP-WEEKDAYS", r.txgl);
  if (const QString name = WorkdayRuleName(r.jjgz); r.jjgz != WorkdayRule::None && !name.isEmpty())
    AddText(event, "X-QUELLORA-WORKDAY-RULE", name);
  if (r.txlx != QString::fromUtf8(kPlainReminderKind)) AddText(event, "X-QUELLORA-KIND", r.txlx);
  if (r.txbt != ReminderTitleOf(r.txnr)) AddText(event, "X-QUELLORA-TITLE", r.txbt);
  if (r.nltx != 0 || !r.nlsj.isEmpty()) {
    AddText(event, "X-QUELLORA-LUNAR", Number(r.nltx));
    AddText(event, "X-QUELLORA-LUNAR-DATE", r.nlsj);
  }
  for (const ical::OwnNumber &own : ical::kOwnNumbers) {
    AddNumber(event, own.name, r.*own.field, own.usual);
  }
  AddNumber(event, "X-QUELLORA-UNIT", static_cast<int>(r.cfdw),
            static_cast<int>(LoopUnit::Minutes));
  if (r.txfs == ReminderMode::Loop) {
    AddNumber(event, "X-QUELLORA-INTERVAL", r.cfsj);
    AddNumber(event, "X-QUELLORA-COUNT", r.xhcs);
  } else {
    // Our repeat outlives the alarm's: an unlimited count or a repeat without an alarm of ours.
    AddNumber(event, "X-QUELLORA-REPEAT", r.cfsj);
    AddNumber(event, "X-QUELLORA-COUNT", r.xhcs);
  }
  if (r.HasDateRange())
    AddText(event, "X-QUELLORA-END", MomentText(r.jsdate, MomentForm::ICalendar));

  // A calendar alerts only through alarms: one at the moment, and one for the advance.
  if (r.tqsj > 0) icalcomponent_add_component(event, Alarm(summaryText, r.tqsj, r));
  icalcomponent_add_component(event, Alarm(summaryText, 0, r));
  return event;
}

}  // namespace

QString RecurrenceRule(const ReminderRecord &record) {
  const ReminderRecord r = StatedRecord(record);
  switch (r.txfs) {
    case ReminderMode::Once:
      return {};
    case ReminderMode::Daily: {
      const QString kept = KeptWeekdays(r.txgl);
      return kept.isEmpty() ? QStringLiteral("FREQ=DAILY")
                            : QStringLiteral("FREQ=DAILY;BYDAY=") + kept;
    }
    case ReminderMode::Weekly:
      return QStringLiteral("FREQ=WEEKLY;BYDAY=") +
             QLatin1String(kDayNames[r.ksdate.Weekday() - 1]);
    case ReminderMode::Monthly:
      return r.IsLunar()
                 ? LunarRule(r, false)
                 : WithScale(QStringLiteral("FREQ=MONTHLY") + GregorianMonthDay(r.ksdate.Day()));
    case ReminderMode::Yearly: {
      if (r.IsLunar()) return LunarRule(r, true);
      const bool leapDay = r.ksdate.Month() == 2 && r.ksdate.Day() == 29;
      return WithScale(QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=%2")
                           .arg(r.ksdate.Month())
                           .arg(r.ksdate.Day()) +
                       (leapDay ? QStringLiteral(";SKIP=BACKWARD") : QString()));
    }
    case ReminderMode::Loop:
      return LoopRule(r);
  }
  return {};
}

bool WriteCalendar(QIODevice &out, const std::vector<ReminderRecord> &records,
                   const QDateTime &stamp, const QString &origin, DayCalendars calendars) {
  const auto write = [&out](const QByteArray &bytes) { return out.write(bytes) == bytes.size(); };
  if (!write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
             "PRODID:-//Quellora//Quellora reminders//ZH\r\nCALSCALE:GREGORIAN\r\n")) {
    return false;
  }
  for (const ReminderRecord &record : records) {
    const ical::Component event(Event(record, stamp, origin, calendars));
    char *text = icalcomponent_as_ical_string_r(event.get());
    const bool written =
        write(QByteArray::fromRawData(text, static_cast<qsizetype>(std::strlen(text))));
    icalmemory_free_buffer(text);
    if (!written) return false;
  }
  return write("END:VCALENDAR\r\n");
}

QByteArray ExportCalendar(const std::vector<ReminderRecord> &records, const QDateTime &stamp,
                          const QString &origin, DayCalendars calendars) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  WriteCalendar(buffer, records, stamp, origin, calendars);
  return bytes;
}

}  // namespace quellora
