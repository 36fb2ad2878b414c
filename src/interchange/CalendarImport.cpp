#include "interchange/CalendarImport.h"

#include "interchange/IcalSupport.h"
#include "interchange/WorkdayRuleNames.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

namespace quellora {
namespace {

using ical::TextOf;

// An all-day item without an alarm to give it a time is reminded of in the morning.
constexpr int kAllDaySecond = 9 * 3600;
// COUNT is followed to its last occurrence; beyond this the item is skipped rather than walked.
constexpr int kMostCount = 100000;

std::vector<short> Entries(const short *array, int size) {
  std::vector<short> list;
  for (int i = 0; i < size && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) list.push_back(array[i]);
  return list;
}

// The time value of a DATE, DATE-TIME or PERIOD property, without its zone.
std::optional<icaltimetype> RawTime(icalproperty *property) {
  icalvalue *value = icalproperty_get_value(property);
  if (value == nullptr) return std::nullopt;
  switch (icalvalue_isa(value)) {
    case ICAL_DATE_VALUE:
      return icalvalue_get_date(value);
    case ICAL_DATETIME_VALUE:
      return icalvalue_get_datetime(value);
    case ICAL_DATETIMEPERIOD_VALUE:
      return icalvalue_get_datetimeperiod(value).time;
    default:
      return std::nullopt;
  }
}

// The zone a TZID parameter names: the file's own VTIMEZONE, else the system's zone of that
// name (also behind the path prefixes some programs put before it).
// The zones of a file that cannot be followed, by TZID, with the reason.
using RefusedZones = QHash<QString, QString>;

bool ResolveZone(icalproperty *property, icalcomponent *vcalendar, const RefusedZones &refused,
                 const icaltimezone **zone, QString *problem) {
  *zone = nullptr;
  icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
  if (parameter == nullptr) return true;
  const char *tzid = icalparameter_get_tzid(parameter);
  if (tzid == nullptr) return true;
  if (const auto why = refused.constFind(QString::fromUtf8(tzid)); why != refused.cend()) {
    *problem = *why;
    return false;
  }
  icaltimezone *found = icalcomponent_get_timezone(vcalendar, tzid);
  if (found == nullptr) found = icaltimezone_get_builtin_timezone(tzid);
  if (found == nullptr) {
    const QStringList parts = QString::fromUtf8(tzid).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
      found = icaltimezone_get_builtin_timezone(parts.mid(parts.size() - 2).join(u'/').toUtf8());
    }
  }
  if (found == nullptr) {
    *problem = QStringLiteral("unknown time zone %1").arg(QString::fromUtf8(tzid));
    return false;
  }
  *zone = found;
  return true;
}

struct Moment {
  icaltimetype time{};  // with its zone, for walking a recurrence
  DateTime local;
  bool allDay = false;
};

std::optional<Moment> MomentOf(icalproperty *property, icalcomponent *vcalendar,
                               const RefusedZones &refusedZones, QString *problem) {
  const auto raw = RawTime(property);
  if (!raw) {
    *problem =
        QStringLiteral("%1 holds no date").arg(TextOf(icalproperty_get_property_name(property)));
    return std::nullopt;
  }
  Moment moment;
  moment.time = *raw;
  const icaltimezone *zone = nullptr;
  if (!raw->is_date && !icaltime_is_utc(*raw)) {
    if (!ResolveZone(property, vcalendar, refusedZones, &zone, problem)) return std::nullopt;
    if (zone != nullptr) moment.time = icaltime_set_timezone(&moment.time, zone);
  }
  const auto local = ical::ToLocal(moment.time);
  if (!local) {
    *problem = QStringLiteral("%1 is not a valid date")
                   .arg(TextOf(icalproperty_get_property_name(property)));
    return std::nullopt;
  }
  moment.local = *local;
  moment.allDay = raw->is_date != 0;
  return moment;
}

// The first X- property of that name, if any.
std::optional<QString> XValue(icalcomponent *item, const char *name) {
  for (icalproperty *p = icalcomponent_get_first_property(item, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(item, ICAL_X_PROPERTY)) {
    if (qstricmp(icalproperty_get_x_name(p), name) == 0) return TextOf(icalproperty_get_x(p));
  }
  return std::nullopt;
}

QString WeekdayList(std::uint8_t keptMask) {
  QStringList skipped;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    if ((keptMask & (1u << weekday)) == 0) skipped << QString::number(weekday);
  }
  return skipped.join(u'-');
}

// Reads one VEVENT or VTODO into a record; the reason when it cannot be represented.
class ItemReader {
 public:
  ItemReader(icalcomponent *item, icalcomponent *vcalendar, const RefusedZones &refusedZones,
             const LunarCalendar &calendar, DateTime now, qint64 *steps)
      : item_(item),
        vcalendar_(vcalendar),
        refusedZones_(refusedZones),
        calendar_(calendar),
        now_(now),
        steps_(steps) {}

  std::optional<ReminderRecord> Read() {
    ReminderRecord r = NewReminderDefaults();
    ours_ = XValue(item_, "X-QUELLORA-VERSION").has_value();
    if (ours_) ReadExactTexts();
    // Our working-day rule explains the extra and the left-out dates beside it.
    workdayRule_ = ours_ ? XValue(item_, "X-QUELLORA-WORKDAY-RULE") : std::nullopt;
    const bool todo = icalcomponent_isa(item_) == ICAL_VTODO_COMPONENT;

    const icalproperty_status status = icalcomponent_get_status(item_);
    if (status == ICAL_STATUS_CANCELLED) return Skip(QStringLiteral("it is cancelled"));
    if (todo && (status == ICAL_STATUS_COMPLETED ||
                 icalcomponent_get_first_property(item_, ICAL_COMPLETED_PROPERTY) != nullptr)) {
      return Skip(QStringLiteral("the to-do is completed"));
    }
    if (icalcomponent_get_first_property(item_, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
      return Skip(
          QStringLiteral("it changes one occurrence of a repeating item (RECURRENCE-ID); "
                         "the series keeps its usual time"));
    }
    if (!workdayRule_ && icalcomponent_get_first_property(item_, ICAL_RDATE_PROPERTY) != nullptr) {
      return Skip(QStringLiteral("it has a set of extra dates (RDATE)"));
    }
    if (icalcomponent_get_first_property(item_, ICAL_EXRULE_PROPERTY) != nullptr) {
      return Skip(QStringLiteral("it has an exclusion rule (EXRULE)"));
    }

    icalproperty *startProperty =
        todo ? icalcomponent_get_first_property(item_, ICAL_DUE_PROPERTY) : nullptr;
    if (startProperty == nullptr)
      startProperty = icalcomponent_get_first_property(item_, ICAL_DTSTART_PROPERTY);
    if (startProperty == nullptr) {
      return Skip(todo ? QStringLiteral("the to-do has no due time (DUE)")
                       : QStringLiteral("the event has no start (DTSTART)"));
    }
    QString problem;
    const auto start = MomentOf(startProperty, vcalendar_, refusedZones_, &problem);
    if (!start) return Skip(problem);
    start_ = *start;

    ReadContent(r);
    if (!ReadAlarms(r)) return Skip(reason_);

    icalproperty *ruleProperty = icalcomponent_get_first_property(item_, ICAL_RRULE_PROPERTY);
    if (ours_ && XValue(item_, "X-QUELLORA-INTERVAL")) {
      // Our loop: its interval, unit, count and end are our own properties, which say it
      // exactly where a rule may not (a loop of a day is a daily rule, a long one has none).
      Loop(LoopUnit::Minutes, 0, r);
      r.jsdate = r.ksdate;
    } else if (ruleProperty != nullptr) {
      if (icalcomponent_get_next_property(item_, ICAL_RRULE_PROPERTY) != nullptr) {
        return Skip(QStringLiteral("it has more than one RRULE"));
      }
      if (!ReadRule(icalproperty_get_rrule(ruleProperty), r)) return Skip(reason_);
      if (!workdayRule_ && !ReadExcludedDates(r)) return Skip(reason_);
      NoteSummerTime(r);
    } else {
      r.txfs = ReminderMode::Once;
      r.jsdate = r.ksdate;
    }
    if (ours_ && !ReadOwnProperties(r)) return Skip(reason_);
    if (!ours_ && r.txfs >= ReminderMode::Daily && r.txfs <= ReminderMode::Yearly &&
        !r.HasDateRange() && IsLater(r.ksdate, now_)) {
      // Without a date range these modes fire from today on; a series that starts later must
      // not fire before its start.
      r.jsdate = DateTime::FromParts(kLastCalendarYear, 12, 31, 23, 59, 59);
    }
    if (const auto check = CheckReminder(r, calendar_)) {
      return Skip(ReminderProblemText(*check));
    }
    return r;
  }

  QString reason() const { return reason_; }
  const QStringList &notes() const { return notes_; }

 private:
  std::nullopt_t Skip(const QString &reason) {
    reason_ = reason;
    return std::nullopt;
  }
  bool Fail(const QString &reason) {
    reason_ = reason;
    return false;
  }

  // The texts a reader would have changed, as we wrote them.
  void ReadExactTexts() {
    for (icalproperty *p = icalcomponent_get_first_property(item_, ICAL_X_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(item_, ICAL_X_PROPERTY)) {
      if (qstricmp(icalproperty_get_x_name(p), ical::kExactProperty) != 0) continue;
      if (const auto exact = ical::ParseExactValue(TextOf(icalproperty_get_x(p)))) {
        exact_.insert(exact->first, exact->second);
      }
    }
  }
  // One of our texts: exactly as written when the file says so, else as the reader gives it.
  std::optional<QString> OwnText(const char *name) const {
    if (const auto exact = exact_.constFind(QLatin1String(name)); exact != exact_.cend()) {
      return *exact;
    }
    return XValue(item_, name);
  }

  void ReadContent(ReminderRecord &r) {
    const QString summary = TextOf(icalcomponent_get_summary(item_)).trimmed();
    const QString description = TextOf(icalcomponent_get_description(item_));
    if (ours_) {
      r.txnr = exact_.value(QStringLiteral("DESCRIPTION"), description);
    } else if (description.trimmed().isEmpty() || description == summary) {
      r.txnr = summary;
    } else if (summary.isEmpty() || description.startsWith(summary)) {
      r.txnr = description;
    } else {
      r.txnr = summary + QLatin1Char('\n') + description;
    }
    r.txbt = ReminderTitleOf(r.txnr);
  }

  // The moment and the advance from the alarms (relative to the start, or absolute).
  bool ReadAlarms(ReminderRecord &r) {
    std::vector<qint64> offsets;  // seconds from the start (an all-day item: from its midnight)
    for (icalcomponent *alarm = icalcomponent_get_first_component(item_, ICAL_VALARM_COMPONENT);
         alarm != nullptr; alarm = icalcomponent_get_next_component(item_, ICAL_VALARM_COMPONENT)) {
      icalproperty *triggerProperty =
          icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
      if (triggerProperty == nullptr) continue;
      const icaltriggertype trigger = icalproperty_get_trigger(triggerProperty);
      qint64 offset = 0;
      if (!icaltime_is_null_time(trigger.time)) {
        const auto at = ical::ToLocal(trigger.time);
        if (!at) return Fail(QStringLiteral("an alarm has an invalid time"));
        offset = at->TotalSeconds() - start_.local.TotalSeconds();
      } else {
        icalparameter *related =
            icalproperty_get_first_parameter(triggerProperty, ICAL_RELATED_PARAMETER);
        if (related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END) {
          notes_ << QStringLiteral("an alarm relative to the end was left out");
          continue;
        }
        offset = ical::DurationSeconds(trigger.duration);
      }
      offsets.push_back(offset);
      icalproperty *repeat = icalcomponent_get_first_property(alarm, ICAL_REPEAT_PROPERTY);
      icalproperty *duration = icalcomponent_get_first_property(alarm, ICAL_DURATION_PROPERTY);
      if (repeat != nullptr && duration != nullptr && r.cfsj == 0) {
        const qint64 minutes = ical::DurationSeconds(icalproperty_get_duration(duration)) / 60;
        const int count = icalproperty_get_repeat(repeat);
        if (minutes > std::numeric_limits<int>::max()) {
          return Fail(QStringLiteral("its alarm repeats every %1 minutes, more than a reminder "
                                     "can hold (%2)")
                          .arg(minutes)
                          .arg(std::numeric_limits<int>::max()));
        }
        if (minutes > 0 && count > 0) {
          r.cfsj = static_cast<int>(minutes);
          r.xhcs = count;
        }
      }
    }
    DateTime base = start_.local;
    if (start_.allDay) {
      qint64 second = kAllDaySecond;
      if (!offsets.empty() && offsets.front() >= 0 && offsets.front() < 86400)
        second = offsets.front();
      base = start_.local.AddSeconds(second);
      allDaySecond_ = second;
      for (qint64 &offset : offsets) offset -= second;
    }
    r.ksdate = base;
    qint64 advance = 0;
    for (const qint64 offset : offsets) {
      if (offset > 0) {
        notes_ << QStringLiteral("an alarm after the start was left out");
      } else {
        advance = std::max(advance, -offset / 60);
      }
    }
    if (advance > std::numeric_limits<int>::max()) {
      return Fail(QStringLiteral("its alarm comes %1 minutes before it, more than a reminder "
                                 "can hold (%2)")
                      .arg(advance)
                      .arg(std::numeric_limits<int>::max()));
    }
    r.tqsj = static_cast<int>(advance);
    return true;
  }

  bool ReadRule(const icalrecurrencetype &rule, ReminderRecord &r) {
    if (rule.count == 1) {
      r.txfs = ReminderMode::Once;
      r.jsdate = r.ksdate;
      return true;
    }
    if (!MapRule(rule, r)) return false;

    r.jsdate = r.ksdate;
    if (!icaltime_is_null_time(rule.until)) {
      icaltimetype until = rule.until;
      if (until.is_date) {
        until.is_date = 0;
        until.hour = 23;
        until.minute = 59;
        until.second = 59;
      } else if (!icaltime_is_utc(until) && start_.time.zone != nullptr) {
        until = icaltime_set_timezone(&until, start_.time.zone);
      }
      const auto end = ical::ToLocal(until);
      if (!end) return Fail(QStringLiteral("its recurrence ends on an invalid date"));
      if (IsEarlier(*end, r.ksdate))
        return Fail(QStringLiteral("its recurrence ends before it starts"));
      r.jsdate = *end;
    } else if (rule.count > 1) {
      if (r.txfs == ReminderMode::Loop) {
        r.xhcs = rule.count - 1;
      } else {
        if (rule.count > kMostCount) return Fail(QStringLiteral("its COUNT is too large"));
        const auto last = LastOccurrence(rule);
        if (!last) return false;
        r.jsdate = *last;
      }
    }
    return true;
  }

  bool MapRule(const icalrecurrencetype &rule, ReminderRecord &r) {
    static const struct {
      int offset;
      int size;
      const char *name;
    } kUnsupported[] = {
        {0, ICAL_BY_SECOND_SIZE, "BYSECOND"}, {1, ICAL_BY_MINUTE_SIZE, "BYMINUTE"},
        {2, ICAL_BY_HOUR_SIZE, "BYHOUR"},     {3, ICAL_BY_YEARDAY_SIZE, "BYYEARDAY"},
        {4, ICAL_BY_WEEKNO_SIZE, "BYWEEKNO"}, {5, ICAL_BY_SETPOS_SIZE, "BYSETPOS"},
    };
    const short *arrays[] = {rule.by_second,   rule.by_minute,  rule.by_hour,
                             rule.by_year_day, rule.by_week_no, rule.by_set_pos};
    for (const auto &part : kUnsupported) {
      if (!Entries(arrays[part.offset], part.size).empty()) {
        return Fail(QStringLiteral("its recurrence uses %1").arg(QLatin1String(part.name)));
      }
    }
    const QString scale =
        rule.rscale == nullptr ? QString() : QString::fromUtf8(rule.rscale).toUpper();
    if (!scale.isEmpty() && scale != QLatin1String("GREGORIAN") &&
        scale != QLatin1String("CHINESE")) {
      return Fail(QStringLiteral("its recurrence is in the %1 calendar").arg(scale));
    }
    const bool backward = !scale.isEmpty() && rule.skip == ICAL_SKIP_BACKWARD;
    const int interval = std::max<int>(1, rule.interval);
    days_ = Entries(rule.by_day, ICAL_BY_DAY_SIZE);
    monthDays_ = Entries(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    months_ = Entries(rule.by_month, ICAL_BY_MONTH_SIZE);
    for (const short day : days_) {
      if (icalrecurrencetype_day_position(day) != 0) {
        return Fail(
            QStringLiteral("its recurrence names a weekday of the month or year (BYDAY "
                           "with a position)"));
      }
    }
    // A rule counts its weekdays and days in the zone of its start; converted to our zone, the
    // start may fall on the day before or after.
    const qint64 shift = start_.allDay ? 0
                                       : r.ksdate.DayNumber() -
                                             DateTime::FromParts(start_.time.year,
                                                                 start_.time.month, start_.time.day)
                                                 .DayNumber();
    if (shift != 0 &&
        (rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE)) {
      return Fail(QStringLiteral("in this time zone its day of the month is another one"));
    }
    ownWeekday_ = r.ksdate.Weekday();
    for (short &day : days_) {
      const int weekday = icalrecurrencetype_day_day_of_week(day);
      day = static_cast<short>(((weekday - 1 + shift) % 7 + 7) % 7 + 1);
    }
    if (scale == QLatin1String("CHINESE")) return LunarRule(rule, interval, backward, r);
    switch (rule.freq) {
      case ICAL_MINUTELY_RECURRENCE:
      case ICAL_HOURLY_RECURRENCE:
        return Loop(rule.freq == ICAL_MINUTELY_RECURRENCE ? LoopUnit::Minutes : LoopUnit::Hours,
                    interval, r) &&
               OnlyDays(r);
      case ICAL_DAILY_RECURRENCE:
        return OnlyDays(r) &&
               (interval == 1 ? Mode(ReminderMode::Daily, r) : Loop(LoopUnit::Days, interval, r));
      case ICAL_WEEKLY_RECURRENCE:
        return Weekly(interval, r);
      case ICAL_MONTHLY_RECURRENCE:
        return Monthly(interval, backward, r);
      case ICAL_YEARLY_RECURRENCE:
        return Yearly(interval, backward, r);
      case ICAL_SECONDLY_RECURRENCE:
        return Fail(QStringLiteral("it repeats every second"));
      default:
        return Fail(QStringLiteral("its recurrence has no frequency we know"));
    }
  }

  std::optional<DateTime> LastOccurrence(const icalrecurrencetype &rule) {
    icalrecur_iterator *iterator = icalrecur_iterator_new(rule, start_.time);
    if (iterator == nullptr) {
      Fail(QStringLiteral("its recurrence cannot be followed"));
      return std::nullopt;
    }
    icaltimetype last = start_.time;
    for (int i = 0; i < rule.count && last.year <= kLastCalendarYear; ++i) {
      // Every step is paid from one budget for the whole file, so that a file of many long
      // series cannot keep the import walking for hours.
      if (--*steps_ < 0) {
        icalrecur_iterator_free(iterator);
        Fail(QStringLiteral("the file's series are too long to follow (COUNT)"));
        return std::nullopt;
      }
      const icaltimetype next = icalrecur_iterator_next(iterator);
      if (icaltime_is_null_time(next)) break;
      last = next;
    }
    icalrecur_iterator_free(iterator);
    const auto local = ical::ToLocal(last);
    if (local && start_.allDay) return local->AddSeconds(allDaySecond_);
    return local;
  }

  // Our reminders keep one wall-clock time; a series whose zone and ours change to summer time
  // on other terms would come at another local time part of the year.
  void NoteSummerTime(const ReminderRecord &r) {
    if (start_.allDay || (start_.time.zone == nullptr && !icaltime_is_utc(start_.time))) return;
    icaltimetype later = start_.time;
    icaltime_adjust(&later, 182, 0, 0, 0);
    const auto local = ical::ToLocal(later);
    if (local && local->SecondOfDay() != r.ksdate.SecondOfDay()) {
      notes_ << QStringLiteral(
                    "it keeps %1 all year, though its time zone and ours change to "
                    "summer time differently")
                    .arg(FormatDateTime(r.ksdate, DateTimeFormat::Time));
    }
  }

  // Excluded dates before now change nothing; later ones would be reminded of all the same.
  bool ReadExcludedDates(const ReminderRecord &r) {
    for (icalproperty *p = icalcomponent_get_first_property(item_, ICAL_EXDATE_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(item_, ICAL_EXDATE_PROPERTY)) {
      QString problem;
      const auto excluded = MomentOf(p, vcalendar_, refusedZones_, &problem);
      if (!excluded) return Fail(problem);
      const DateTime last = excluded->allDay ? excluded->local.AddSeconds(86399) : excluded->local;
      if (!IsEarlier(last, now_) && !(r.HasDateRange() && IsLater(excluded->local, r.jsdate))) {
        return Fail(QStringLiteral("it leaves out a coming occurrence (EXDATE %1)")
                        .arg(FormatDateTime(excluded->local, DateTimeFormat::Date)));
      }
    }
    return true;
  }

  bool Mode(ReminderMode mode, ReminderRecord &r) {
    r.txfs = mode;
    return true;
  }
  bool Loop(LoopUnit unit, int interval, ReminderRecord &r) {
    r.txfs = ReminderMode::Loop;
    r.cfdw = unit;
    r.cfsj = interval;
    // A loop's own repeat is its interval; an alarm's repeat has no place beside it.
    r.xhcs = 0;
    return true;
  }

  // BYDAY as our weekday filter; nothing else may narrow the days.
  bool OnlyDays(ReminderRecord &r) {
    if (!monthDays_.empty() || !months_.empty()) {
      return Fail(QStringLiteral("its recurrence is limited to some days or months of the year"));
    }
    std::uint8_t kept = 0;
    for (const short day : days_)
      kept |= static_cast<std::uint8_t>(1u << icalrecurrencetype_day_day_of_week(day));
    r.txgl = kept == 0 ? QString() : WeekdayList(kept);
    return true;
  }

  bool Weekly(int interval, ReminderRecord &r) {
    if (!monthDays_.empty() || !months_.empty()) {
      return Fail(QStringLiteral("its recurrence is limited to some days or months of the year"));
    }
    const int own = ownWeekday_;
    const bool ownDay =
        days_.empty() || (days_.size() == 1 && icalrecurrencetype_day_day_of_week(days_[0]) == own);
    if (ownDay)
      return interval == 1 ? Mode(ReminderMode::Weekly, r) : Loop(LoopUnit::Weeks, interval, r);
    if (interval != 1)
      return Fail(QStringLiteral("it repeats every %1 weeks on several weekdays").arg(interval));
    // Several weekdays of every week: every day but the others.
    return OnlyDays(r) && Mode(ReminderMode::Daily, r);
  }

  bool MonthDay(bool backward, ReminderRecord &r) {
    if (!days_.empty()) return Fail(QStringLiteral("its recurrence names weekdays of the month"));
    if (monthDays_.size() > 1)
      return Fail(QStringLiteral("it repeats on several days of the month"));
    int day = monthDays_.empty() ? r.ksdate.Day() : monthDays_[0];
    if (day == -1) {
      // The last day: our rule gives it to a reminder on the 31st.
      DateTime moved = r.ksdate;
      while (moved.Day() != 31) moved = moved.AddDays(1);
      if (!IsSameSecond(moved, r.ksdate)) {
        notes_ << QStringLiteral("the first reminder is on %1")
                      .arg(FormatDateTime(moved, DateTimeFormat::Date));
      }
      r.ksdate = moved;
      return true;
    }
    if (day != r.ksdate.Day())
      return Fail(QStringLiteral("its day of the month is not the day it starts on"));
    if (day >= 29 && !backward)
      notes_ << QStringLiteral("in shorter months it comes on the last day");
    return true;
  }

  bool Monthly(int interval, bool backward, ReminderRecord &r) {
    if (!months_.empty()) return Fail(QStringLiteral("its recurrence is limited to some months"));
    if (!MonthDay(backward, r)) return false;
    return interval == 1 ? Mode(ReminderMode::Monthly, r) : Loop(LoopUnit::Months, interval, r);
  }

  bool Yearly(int interval, bool backward, ReminderRecord &r) {
    if (!days_.empty()) return Fail(QStringLiteral("its recurrence names weekdays"));
    if (months_.size() > 1 || (months_.size() == 1 && months_[0] != r.ksdate.Month())) {
      return Fail(QStringLiteral("its month is not the month it starts in"));
    }
    if (monthDays_.size() > 1 || (monthDays_.size() == 1 && monthDays_[0] != r.ksdate.Day())) {
      return Fail(QStringLiteral("its day is not the day it starts on"));
    }
    if (r.ksdate.Month() == 2 && r.ksdate.Day() == 29 && !backward) {
      notes_ << QStringLiteral("in common years it comes on 28 February");
    }
    return interval == 1 ? Mode(ReminderMode::Yearly, r) : Loop(LoopUnit::Years, interval, r);
  }

  bool LunarRule(const icalrecurrencetype &rule, int interval, bool backward, ReminderRecord &r) {
    const bool yearly = rule.freq == ICAL_YEARLY_RECURRENCE;
    if ((!yearly && rule.freq != ICAL_MONTHLY_RECURRENCE) || interval != 1) {
      return Fail(QStringLiteral("only monthly and yearly lunar recurrences are supported"));
    }
    if (!days_.empty()) return Fail(QStringLiteral("its lunar recurrence names weekdays"));
    const auto startLunar =
        calendar_.ToLunar(SolarDate{r.ksdate.Year(), r.ksdate.Month(), r.ksdate.Day()});
    if (!startLunar) return Fail(QStringLiteral("its start is outside the lunar calendar's years"));
    int month = startLunar->month;
    bool leap = startLunar->leap;
    if (yearly) {
      if (months_.size() > 1) return Fail(QStringLiteral("it repeats in several lunar months"));
      if (months_.size() == 1) {
        month = icalrecurrencetype_month_month(months_[0]);
        leap = icalrecurrencetype_month_is_leap(months_[0]) != 0;
      }
    } else if (months_.empty()) {
      leap = false;
      notes_ << QStringLiteral("it does not come in leap months");
    } else {
      QSet<int> common, leapMonths;
      for (const short m : months_) {
        (icalrecurrencetype_month_is_leap(m) ? leapMonths : common)
            .insert(icalrecurrencetype_month_month(m));
      }
      if (common.size() == 12 && leapMonths.isEmpty()) {
        leap = false;
      } else if (leapMonths.size() == 12 && common.isEmpty()) {
        leap = true;
      } else {
        return Fail(QStringLiteral("it repeats in some lunar months only"));
      }
    }
    if (monthDays_.size() > 1) return Fail(QStringLiteral("it repeats on several lunar days"));
    int day = monthDays_.empty() ? startLunar->day : monthDays_[0];
    const bool lastDay = day == -1;
    if (lastDay) day = 30;
    if (day < 1 || day > 30)
      return Fail(QStringLiteral("its lunar day is not one we can remind of"));
    if (day == 30 && !backward && !lastDay) {
      notes_ << QStringLiteral("in short lunar months it comes on the 29th");
    }
    r.nltx = 1;
    r.nlsj = QStringLiteral("%1-%2-%3-%4")
                 .arg(startLunar->year)
                 .arg(month, 2, 10, QLatin1Char('0'))
                 .arg(day, 2, 10, QLatin1Char('0'))
                 .arg(leap ? 1 : 0);
    return Mode(yearly ? ReminderMode::Yearly : ReminderMode::Monthly, r);
  }

  // What only our own files carry; each value replaces what the standard properties gave.
  // False when a number of ours does not read as one a reminder holds.
  bool ReadOwnProperties(ReminderRecord &r) {
    QString bad;
    const auto number = [this, &bad](const char *name, int *field) {
      if (const auto text = XValue(item_, name)) {
        bool ok = false;
        const int value = text->trimmed().toInt(&ok);
        if (ok) {
          *field = value;
        } else if (bad.isEmpty()) {
          bad = QStringLiteral("%1 is not a whole number a reminder can hold: '%2'")
                    .arg(QLatin1String(name), text->left(40));
        }
      }
    };
    const auto text = [this](const char *name, QString *field) {
      if (const auto value = OwnText(name)) *field = *value;
    };
    int task = static_cast<int>(r.txrw);
    number("X-QUELLORA-TASK", &task);
    r.txrw = static_cast<ReminderTask>(task);
    text("X-QUELLORA-SOUND", &r.txyy);
    text("X-QUELLORA-PROGRAM", &r.txcx);
    text("X-QUELLORA-WEB", &r.txwy);
    text("X-QUELLORA-SKIP-WEEKDAYS", &r.txgl);
    if (workdayRule_) {
      // The rule's BYDAY may leave out the weekend for the working-day rule's sake: the filter
      // is the one of our own property alone.
      r.txgl = OwnText("X-QUELLORA-SKIP-WEEKDAYS").value_or(QString());
      if (const auto rule = WorkdayRuleNamed(workdayRule_->trimmed())) {
        r.jjgz = *rule;
      } else if (bad.isEmpty()) {
        bad = QStringLiteral("X-QUELLORA-WORKDAY-RULE names no working-day rule: '%1' (one of %2)")
                  .arg(workdayRule_->left(40), WorkdayRuleNames().join(QLatin1Char('|')));
      }
    }
    text("X-QUELLORA-KIND", &r.txlx);
    text("X-QUELLORA-TITLE", &r.txbt);
    number("X-QUELLORA-LUNAR", &r.nltx);
    if (const auto nlsj = OwnText("X-QUELLORA-LUNAR-DATE")) {
      // The rule decides the lunar day; the stored text is kept when it says the same (a
      // monthly reminder's month is not part of its rule).
      const LunarParts mine = ParseLunarParts(*nlsj), rule = ParseLunarParts(r.nlsj);
      const bool sameMonth = r.txfs != ReminderMode::Yearly || mine.month == rule.month;
      if (r.nlsj.isEmpty() ||
          (mine.valid && sameMonth && mine.day == rule.day && mine.leap == rule.leap)) {
        r.nlsj = *nlsj;
      }
    }
    for (const ical::OwnNumber &own : ical::kOwnNumbers) number(own.name, &(r.*own.field));
    int unit = static_cast<int>(r.cfdw);
    number("X-QUELLORA-UNIT", &unit);
    r.cfdw = static_cast<LoopUnit>(unit);
    if (r.txfs == ReminderMode::Loop) {
      number("X-QUELLORA-INTERVAL", &r.cfsj);
    } else {
      number("X-QUELLORA-REPEAT", &r.cfsj);
    }
    number("X-QUELLORA-COUNT", &r.xhcs);
    if (const auto end = XValue(item_, "X-QUELLORA-END")) {
      if (const auto moment = ParseMomentText(end->trimmed(), MomentForm::ICalendar)) {
        r.jsdate = *moment;
      }
    }
    return bad.isEmpty() || Fail(bad);
  }

  icalcomponent *item_;
  icalcomponent *vcalendar_;
  const RefusedZones &refusedZones_;
  const LunarCalendar &calendar_;
  DateTime now_;
  qint64 *steps_;
  bool ours_ = false;
  std::optional<QString> workdayRule_;
  Moment start_;
  qint64 allDaySecond_ = 0;
  int ownWeekday_ = 0;
  std::vector<short> days_, monthDays_, months_;
  QHash<QString, QString> exact_;
  QString reason_;
  QStringList notes_;
};

// The reader's X-LIC-ERROR properties of a kind.
std::vector<QString> ReaderErrors(icalcomponent *component, bool ofProperties) {
  std::vector<QString> errors;
  for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
    icalparameter *type = icalproperty_get_first_parameter(p, ICAL_XLICERRORTYPE_PARAMETER);
    const icalparameter_xlicerrortype kind =
        type == nullptr ? ICAL_XLICERRORTYPE_NONE : icalparameter_get_xlicerrortype(type);
    const bool ofProperty =
        kind == ICAL_XLICERRORTYPE_PROPERTYPARSEERROR || kind == ICAL_XLICERRORTYPE_VALUEPARSEERROR;
    if (ofProperty == ofProperties) errors.push_back(TextOf(icalproperty_get_xlicerror(p)));
  }
  return errors;
}

// A component that does not parse is damage. A parameter or property another program invented,
// or one whose value does not read, is left out as RFC 5545 asks of unknown properties; the
// reader has already removed it.
QString XLicErrorText(icalcomponent *component) {
  for (const QString &error : ReaderErrors(component, false)) {
    if (error.contains(QLatin1String("component"), Qt::CaseInsensitive)) return error;
  }
  for (icalcomponent *c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    if (QString text = XLicErrorText(c); !text.isEmpty()) return text;
  }
  return {};
}

// What was left out of a component and the components inside it, in words: the unknown
// property by its name, a value that does not read with the reader's words.
void IgnoredProperties(icalcomponent *component, bool inside, QStringList *ignored) {
  static const QLatin1String kUnknownName("Parse error in property name: ");
  for (const QString &error : ReaderErrors(component, true)) {
    if (error.startsWith(QLatin1String("No value for"))) continue;  // "DESCRIPTION:" is empty
    *ignored << (error.startsWith(kUnknownName)
                     ? QStringLiteral("ignored the unknown property %1")
                           .arg(error.mid(kUnknownName.size()).trimmed())
                     : QStringLiteral("ignored a property that does not read: %1").arg(error));
  }
  if (!inside) return;
  for (icalcomponent *c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    IgnoredProperties(c, true, ignored);
  }
}

// Every date in the file must be a real one; a file that names 30 February is damaged.
QString InvalidDate(icalcomponent *component) {
  for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
    const char *name = icalproperty_get_property_name(p);
    if (const auto time = RawTime(p); time && !ical::IsValidTime(*time)) {
      return QStringLiteral("%1 holds an invalid date: %2")
          .arg(TextOf(name), TextOf(icalproperty_get_value_as_string(p)));
    }
    if (icalproperty_isa(p) == ICAL_RRULE_PROPERTY) {
      const icalrecurrencetype rule = icalproperty_get_rrule(p);
      if (!icaltime_is_null_time(rule.until) && !ical::IsValidTime(rule.until)) {
        return QStringLiteral("RRULE ends on an invalid date: %1")
            .arg(TextOf(icalproperty_get_value_as_string(p)));
      }
    }
  }
  for (icalcomponent *c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
    if (QString text = InvalidDate(c); !text.isEmpty()) return text;
  }
  return {};
}

// Changes of a zone's observances that converting a time may walk: a reader expands every
// observance's rule from its start up to the year it converts, and a rule that repeats every
// second from the year 1 would take it days. Counted roughly, from above.
qint64 ObservanceSteps(icalcomponent *observance) {
  // Occurrences in a year for each frequency, SECONDLY to YEARLY.
  constexpr qint64 kPerYear[] = {31622400, 527040, 8784, 366, 53, 12, 1};
  // A reader expands a zone a few years past the date it converts; our dates end in 2049.
  constexpr int kLastExpandedYear = kLastCalendarYear + 50;
  icalproperty *startProperty = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
  const int startYear =
      startProperty == nullptr ? 1 : std::max(1, icalproperty_get_dtstart(startProperty).year);
  qint64 steps = 0;
  for (icalproperty *p = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
    const icalrecurrencetype rule = icalproperty_get_rrule(p);
    const int frequency = static_cast<int>(rule.freq);
    if (frequency < ICAL_SECONDLY_RECURRENCE || frequency > ICAL_YEARLY_RECURRENCE) continue;
    int lastYear = kLastExpandedYear;
    if (!icaltime_is_null_time(rule.until)) lastYear = std::min(lastYear, rule.until.year);
    const qint64 years = std::max(0, lastYear - startYear + 1);
    qint64 times =
        years * kPerYear[frequency - ICAL_SECONDLY_RECURRENCE] / std::max<qint64>(1, rule.interval);
    // Lists of seconds, minutes and hours multiply the occurrences of a coarser rule.
    for (const auto &[list, size] : {std::pair{rule.by_second, ICAL_BY_SECOND_SIZE},
                                     std::pair{rule.by_minute, ICAL_BY_MINUTE_SIZE},
                                     std::pair{rule.by_hour, ICAL_BY_HOUR_SIZE}}) {
      times *= std::max<qint64>(1, static_cast<qint64>(Entries(list, size).size()));
    }
    if (rule.count > 0) times = std::min<qint64>(times, rule.count);
    steps += times;
  }
  return steps;
}

// The file's zones whose expansion the budget cannot pay for; the rest is paid from it.
RefusedZones CheckZones(icalcomponent *vcalendar, qint64 *steps) {
  RefusedZones refused;
  for (icalcomponent *zone = icalcomponent_get_first_component(vcalendar, ICAL_VTIMEZONE_COMPONENT);
       zone != nullptr;
       zone = icalcomponent_get_next_component(vcalendar, ICAL_VTIMEZONE_COMPONENT)) {
    qint64 cost = 0;
    for (icalcomponent *observance = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT);
         observance != nullptr;
         observance = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
      cost += ObservanceSteps(observance);
    }
    icalproperty *tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
    const QString name = tzid == nullptr ? QString() : TextOf(icalproperty_get_tzid(tzid));
    if (cost > *steps) {
      refused.insert(name, QStringLiteral("its time zone %1 changes too often to follow (about "
                                          "%2 changes, more than %3)")
                               .arg(name)
                               .arg(cost)
                               .arg(*steps));
    } else {
      *steps -= cost;
    }
  }
  return refused;
}

// The items of one parsed part into records, skipped notices and notes.
void ReadItems(icalcomponent *vcalendar, const RefusedZones &refusedZones,
               const LunarCalendar &calendar, DateTime now, qint64 *steps, ImportResult *result) {
  for (icalcomponent *item = icalcomponent_get_first_component(vcalendar, ICAL_ANY_COMPONENT);
       item != nullptr; item = icalcomponent_get_next_component(vcalendar, ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind kind = icalcomponent_isa(item);
    if (kind == ICAL_VTIMEZONE_COMPONENT) continue;
    ImportNotice notice{
        TextOf(icalcomponent_get_uid(item)), TextOf(icalcomponent_get_summary(item)), {}};
    if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
      notice.reason = QStringLiteral("a %1 has no time to remind of")
                          .arg(TextOf(icalcomponent_kind_to_string(kind)));
      result->skipped.push_back(notice);
      continue;
    }
    QStringList ignoredInItem;
    IgnoredProperties(item, true, &ignoredInItem);
    // Without the rule that says when it repeats, or the dates it leaves out, an item would
    // come back as another reminder; our own loops say all of it in our own properties.
    const bool ourLoop = XValue(item, "X-QUELLORA-VERSION") && XValue(item, "X-QUELLORA-INTERVAL");
    const auto unreadRule =
        std::find_if(ignoredInItem.cbegin(), ignoredInItem.cend(), [](const QString &what) {
          return what.contains(QLatin1String(" in RRULE property")) ||
                 what.contains(QLatin1String(" in EXRULE property")) ||
                 what.contains(QLatin1String(" in EXDATE property"));
        });
    if (unreadRule != ignoredInItem.cend() && !ourLoop) {
      notice.reason = QStringLiteral("its recurrence does not read: %1")
                          .arg(unreadRule->section(QStringLiteral(": "), 1));
      result->skipped.push_back(notice);
      continue;
    }
    for (const QString &what : ignoredInItem) {
      result->notes.push_back(ImportNotice{notice.uid, notice.summary, what});
    }
    ItemReader reader(item, vcalendar, refusedZones, calendar, now, steps);
    std::optional<ReminderRecord> record = reader.Read();
    if (!record) {
      notice.reason = reader.reason();
      result->skipped.push_back(notice);
      continue;
    }
    for (const QString &note : reader.notes()) {
      result->notes.push_back(ImportNotice{notice.uid, notice.summary, note});
    }
    result->records.push_back(std::move(*record));
  }
}

// One calendar of a file cut into what every part of it needs (its own properties and its time
// zones) and its items, each as the bytes of the file, so that the reader holds a few items at a
// time rather than the tree of the whole file.
struct CalendarParts {
  QByteArray head;
  std::vector<QByteArrayView> items;
};

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// The calendars of a file that CheckCalendarInput passed: its blocks pair up and nest within
// the limits. Content lines are recognised unfolded, as the reader recognises them.
std::vector<CalendarParts> SplitCalendars(QByteArrayView text) {
  std::vector<CalendarParts> calendars;
  int depth = 0;
  bool inCalendar = false, inZone = false;
  qsizetype itemStart = 0;
  for (qsizetype from = 0; from < text.size();) {
    // The first bytes of the content line are enough to tell BEGIN: and END: lines.
    QByteArray key;
    qsizetype next = from;
    bool firstPiece = true;
    do {
      qsizetype newline = text.indexOf('\n', next);
      const qsizetype stop = newline < 0 ? text.size() : newline;
      QByteArrayView piece = text.sliced(next, stop - next);
      while (!piece.isEmpty() && piece.back() == '\r') piece.chop(1);
      if (!firstPiece && !piece.isEmpty()) piece = piece.sliced(1);
      if (key.size() < 80) key += piece.first(std::min<qsizetype>(piece.size(), 80 - key.size()));
      next = newline < 0 ? text.size() : newline + 1;
      firstPiece = false;
    } while (next < text.size() && IsBlankByte(text[next]));
    const QByteArrayView line = text.sliced(from, next - from);
    from = next;
    const bool begin = key.size() > 6 && key.first(6).toUpper() == "BEGIN:";
    const bool end = key.size() > 4 && key.first(4).toUpper() == "END:";
    const QByteArray name = begin ? key.mid(6).toUpper() : end ? key.mid(4).toUpper() : key;
    if (begin && depth == 0) {
      inCalendar = name == "VCALENDAR";
      if (inCalendar) calendars.emplace_back();
      ++depth;
      continue;
    }
    if (!inCalendar) {
      depth += begin ? 1 : end ? -1 : 0;
      continue;
    }
    CalendarParts &parts = calendars.back();
    if (begin && depth == 1) {
      inZone = name == "VTIMEZONE";
      itemStart = from - line.size();
    }
    if (depth == 1 && !begin && !end) {
      parts.head += line;
      if (!parts.head.endsWith('\n')) parts.head += "\r\n";
    }
    if (begin) ++depth;
    if (end && --depth == 1) {
      if (inZone) {
        parts.head += text.sliced(itemStart, from - itemStart);
        if (!parts.head.endsWith('\n')) parts.head += "\r\n";
      } else {
        parts.items.push_back(text.sliced(itemStart, from - itemStart));
      }
      inZone = false;
    }
    if (end && depth == 0) inCalendar = false;
  }
  return calendars;
}

}  // namespace

ImportResult ImportCalendar(const QByteArray &bytes, const LunarCalendar &calendar, DateTime now,
                            const InputLimits &limits) {
  if (const auto problem = CheckCalendarInput(bytes, limits)) return ImportResult::Refuse(*problem);
  const QByteArrayView text =
      QByteArrayView(bytes).sliced(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
  const std::vector<CalendarParts> calendars = SplitCalendars(text);
  if (calendars.empty()) return ImportResult::Refuse(QStringLiteral("the file holds no calendar"));
  // Items are read a part at a time, each part beside the calendar's properties and zones, and
  // parts large beside those so that the zones are read a few times only.
  constexpr qsizetype kPartBytes = 1024 * 1024;

  ImportResult result;
  qint64 steps = limits.maxSeriesSteps;
  for (const CalendarParts &parts : calendars) {
    const qsizetype partBytes = std::max(kPartBytes, 4 * parts.head.size());
    RefusedZones refusedZones;
    bool firstPart = true;
    for (std::size_t at = 0; firstPart || at < parts.items.size();) {
      QByteArray part = "BEGIN:VCALENDAR\r\n" + parts.head;
      for (; at < parts.items.size() && part.size() < partBytes; ++at) part += parts.items[at];
      part += "END:VCALENDAR\r\n";
      const ical::Component root(icalparser_parse_string(part.constData()));
      if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
        return ImportResult::Refuse(QStringLiteral("the file cannot be read as iCalendar"));
      }
      icalcomponent *vcalendar = root.get();
      if (const QString error = XLicErrorText(vcalendar); !error.isEmpty()) {
        return ImportResult::Refuse(QStringLiteral("the file is damaged: %1").arg(error));
      }
      if (const QString error = InvalidDate(vcalendar); !error.isEmpty()) {
        return ImportResult::Refuse(QStringLiteral("the file is damaged: %1").arg(error));
      }
      if (firstPart) {
        firstPart = false;
        refusedZones = CheckZones(vcalendar, &steps);
        QStringList ignored;
        IgnoredProperties(vcalendar, false, &ignored);
        for (const QString &what : ignored) result.notes.push_back(ImportNotice{{}, {}, what});
      }
      ReadItems(vcalendar, refusedZones, calendar, now, &steps, &result);
    }
  }
  return result;
}

}  // namespace quellora
