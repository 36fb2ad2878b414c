/*
 * Reads a holiday table from either an iCalendar file or the table format, choosing by how the
 * file starts. On the calendar path, the input is checked against the limits and then parsed with
 * libical. Each VEVENT of each VCALENDAR is visited in order and paired by position with the line
 * of the matching BEGIN:VEVENT text. ReadEvent appends one HolidayRow and one source line per
 * covered day, so the rows and the lines stay index-aligned for HolidayTable::FromRows. The first
 * problem found ends the read, and no rows are kept.
 */
#include "interchange/HolidayCalendarFile.h"

#include "common/CivilDate.h"
#include "interchange/IcalSupport.h"

#include <QRegularExpression>

#include <optional>
#include <vector>

namespace quellora {
namespace {

// Longer than any holiday: an event over more days is not one of a holiday calendar.
constexpr qint64 kLongestEventDays = 366;

// Working takes precedence: a summary holding 班 and also 休 (调休上班) gives working days, because
// ReadEvent tests this mark first.
const QString kWorkingMark = QStringLiteral("班");

HolidayTableProblem Problem(int line, const QString &english, const QString &chinese) {
  return HolidayTableProblem{line, english, chinese};
}

bool IsCalendar(const QByteArray &bytes) {
  // Only the first 15 characters after the byte order mark and surrounding whitespace are
  // compared, ignoring case, so "  begin:vcalendar" also counts as a calendar.
  return WithoutByteOrderMark(bytes).trimmed().left(15).toUpper() == "BEGIN:VCALENDAR";
}

// The line of each BEGIN:VEVENT, in the order the parser keeps the events.
std::vector<int> EventLines(QByteArrayView text) {
  // Numbers are 1-based and count '\n' only; trimming drops a trailing CR and indentation, so CRLF
  // files and indented lines still match.
  std::vector<int> lines;
  int number = 0;
  for (qsizetype from = 0; from < text.size();) {
    ++number;
    qsizetype end = text.indexOf('\n', from);
    // A last line without a newline still ends at the end of the text.
    if (end < 0) end = text.size();
    const QByteArrayView line = text.sliced(from, end - from).trimmed();
    if (line.compare("BEGIN:VEVENT", Qt::CaseInsensitive) == 0) lines.push_back(number);
    from = end + 1;
  }
  return lines;
}

qint64 DaysOf(const icaltimetype &date) {
  return civil::DaysFromCivil(date.year, date.month, date.day);
}

// The number of days an all-day event covers: to its exclusive end, for its duration, or one
// (an end on the start day, as some writers give it, too). Nothing for an end before the start.
std::optional<qint64> EventDays(icalcomponent *event, const icaltimetype &start) {
  qint64 days = 1;
  if (icalproperty *end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
    const icaltimetype last = icalproperty_get_dtend(end);
    if (!ical::IsValidTime(last)) return std::nullopt;
    days = DaysOf(last) - DaysOf(start);
  } else if (icalproperty *length =
                 icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
    // A duration is truncated to whole days: P1DT12H is 129600 seconds, which gives 1 day.
    days = ical::DurationSeconds(icalproperty_get_duration(length)) / 86400;
  }
  if (days < 0) return std::nullopt;
  return std::max<qint64>(1, days);
}

struct Reading {
  std::vector<HolidayRow> rows;
  std::vector<int> lines;
};

// Adds the days of one event; a problem when an event marked as a holiday's cannot be read.
std::optional<HolidayTableProblem> ReadEvent(icalcomponent *event, int line, Reading *reading) {
  // A cancelled event is dropped before its summary is looked at, so it never causes a problem.
  if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) return std::nullopt;
  const QString summary = ical::TextOf(icalcomponent_get_summary(event));
  const bool working = summary.contains(kWorkingMark);
  // An event without any mark is not a holiday entry and is passed over, not refused.
  if (!working && !summary.contains(u'休') && !summary.contains(u'假')) return std::nullopt;
  // The damage check applies only to marked events, so a damaged unrelated event does not refuse
  // the file.
  if (icalproperty *error = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY)) {
    const QString text = ical::TextOf(icalproperty_get_xlicerror(error));
    return Problem(line, QStringLiteral("the event '%1' is damaged: %2").arg(summary, text),
                   QStringLiteral("事件“%1”已损坏：%2").arg(summary, text));
  }
  icalproperty *startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
  if (startProperty == nullptr) {
    return Problem(line, QStringLiteral("the event '%1' has no start date").arg(summary),
                   QStringLiteral("事件“%1”没有开始日期").arg(summary));
  }
  const icaltimetype start = icalproperty_get_dtstart(startProperty);
  // A timed event is an appointment, not a day of an arrangement.
  if (!start.is_date) return std::nullopt;
  // An invalid start gives 0 days, so the next check reports it as invalid dates.
  const std::optional<qint64> days = ical::IsValidTime(start) ? EventDays(event, start) : 0;
  if (!days || *days < 1 || *days > kLongestEventDays) {
    return Problem(line, QStringLiteral("the dates of the event '%1' are not valid").arg(summary),
                   QStringLiteral("事件“%1”的日期无效").arg(summary));
  }
  const QString name = HolidayNameOfSummary(summary);
  for (qint64 k = 0; k < *days; ++k) {
    const civil::Date day = civil::CivilFromDays(DaysOf(start) + k);
    reading->rows.push_back(HolidayRow{day.year, day.month, day.day, !working, name});
    reading->lines.push_back(line);
  }
  return std::nullopt;
}

std::variant<HolidayTable, HolidayTableProblem> ReadCalendar(const QByteArray &bytes,
                                                             const InputLimits &limits) {
  // The limits are checked before parsing, so an oversized or overfull file never reaches the
  // parser.
  if (const auto problem = CheckCalendarInput(bytes, limits)) {
    return Problem(0, *problem, QStringLiteral("文件不是可以读取的日历：%1").arg(*problem));
  }
  const QByteArray text = WithoutByteOrderMark(bytes);
  const ical::Component root(icalparser_parse_string(text.constData()));
  if (!root) {
    return Problem(0, QStringLiteral("the file cannot be read as iCalendar"),
                   QStringLiteral("文件无法作为 iCalendar 日历读取"));
  }
  std::vector<icalcomponent *> calendars;
  // A parsed root is either a single VCALENDAR or something holding several, whose VCALENDAR
  // children are then read in order.
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else {
    for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
      calendars.push_back(c);
    }
  }
  const std::vector<int> lines = EventLines(text);
  std::size_t index = 0;
  Reading reading;
  for (icalcomponent *calendar : calendars) {
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT), ++index) {
      // If more events are parsed than BEGIN:VEVENT lines were found, the problem line falls back
      // to 0.
      const int line = index < lines.size() ? lines[index] : 0;
      if (auto problem = ReadEvent(event, line, &reading)) return *problem;
    }
  }
  if (reading.rows.empty()) {
    return Problem(0, QStringLiteral("the calendar holds no event marked 休 or 班"),
                   QStringLiteral("日历中没有标有“休”或“班”的事件"));
  }
  return HolidayTable::FromRows(std::move(reading.rows), reading.lines);
}

}  // namespace

InputLimits HolidayInputLimits() {
  InputLimits limits;
  // These are 4 MiB and 20000 components, well above a table covering every supported year.
  limits.maxBytes = 4 * 1024 * 1024;
  limits.maxComponents = 20000;
  return limits;
}

std::variant<HolidayTable, HolidayTableProblem> ReadHolidayTable(const QByteArray &bytes,
                                                                 const InputLimits &limits) {
  if (IsCalendar(bytes)) return ReadCalendar(bytes, limits);
  // Only the table format is size-checked here; the calendar path applies all the limits in
  // ReadCalendar.
  if (bytes.size() > limits.maxBytes) {
    return Problem(0, QStringLiteral("the file is larger than %1 bytes").arg(limits.maxBytes),
                   QStringLiteral("文件大于 %1 字节").arg(limits.maxBytes));
  }
  return ParseHolidayTsv(bytes);
}

QString HolidayNameOfSummary(const QString &summary) {
  // Longer words first, so that 调休上班 goes whole rather than leaving 调.
  static const QRegularExpression kMarks(
      QStringLiteral("调休上班|调休|补班|上班|放假|假期|休息日|休息|休假|假日|休|班|假|"
                     "[第共]\\s*[0-9０-９一二三四五六七八九十]+\\s*天"));
  static const QRegularExpression kBrackets(QStringLiteral("[()（）\\[\\]【】〔〕「」『』<>《》]"));
  static const QRegularExpression kEnds(
      QStringLiteral("^[\\s/／·,，、:：;；|—-]+|[\\s/／·,，、:：;；|—-]+$"));
  QString name = summary;
  // Brackets become spaces first, so 【国庆节】休 reduces to 国庆节.
  name.replace(kBrackets, QStringLiteral(" "));
  name.replace(kMarks, QStringLiteral(" "));
  name = name.simplified();
  // The ends are stripped after simplifying. For example, "国庆节 / 休" becomes "国庆节 /" after marks
  // are removed and spaces simplified, and then "国庆节" once the separator is stripped.
  name.remove(kEnds);
  return name;
}

}  // namespace quellora
