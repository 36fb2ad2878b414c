/*
 * Implements the list, on, fire, add and delete commands over the reminder store, with the small
 * text and option helpers they share. Reading commands open a CliStore and stream their lines
 * through a QByteArray written to stdout in chunks; fire replays ticks on a ManualClock started at
 * --from. Add goes through ParseOptions, then AddBuilder, which reads the options into a record
 * and maps a validator refusal back to the option that set the column, then a ReminderWriter;
 * delete goes straight to the writer.
 */
#include "calendar/LunarCalendar.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliStore.h"
#include "cli/ReminderWriter.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"
#include "reminders/TickReplay.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace quellora::cli {
namespace {

// Sends the bytes and empties the buffer, so the caller keeps appending to the same one.
void Write(std::FILE *stream, QByteArray *bytes) {
  std::fwrite(bytes->constData(), 1, static_cast<std::size_t>(bytes->size()), stream);
  bytes->clear();
}

// Appends the text as UTF-8 without a temporary; with oneLine, tabs and line breaks become
// blanks as in OneLine. A text with a surrogate goes through Qt's encoder, which also settles
// how an unpaired one is written.
void AppendUtf8(QByteArray *out, const QString &text, bool oneLine = false) {
  const qsizetype start = out->size();
  // Three bytes are the most one UTF-16 unit takes, so the buffer grows once up front and is
  // trimmed at the end.
  out->resize(start + 3 * text.size());
  char *p = out->data() + start;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The branches write one, two or three bytes: é (0xE9) gives 0xC3 0xA9, and 中 (0x4E2D) gives
    // 0xE4 0xB8 0xAD.
    if (u < 0x80) {
      const char b = static_cast<char>(u);
      *p++ = oneLine && (b == '\t' || b == '\n' || b == '\r') ? ' ' : b;
    } else if (u < 0x800) {
      *p++ = static_cast<char>(0xC0 | (u >> 6));
      *p++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0xD800 || u > 0xDFFF) {
      *p++ = static_cast<char>(0xE0 | (u >> 12));
      *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // A surrogate drops everything already written for this text and encodes the whole text
      // again, so a pair is never split between the two ways.
      out->resize(start);
      *out += (oneLine ? OneLine(text) : text).toUtf8();
      return;
    }
  }
  // Trims to the bytes actually written, counted from the start of the data.
  out->resize(p - out->constData());
}

// Digits are written backwards from the end of a 12-byte buffer, room for the ten digits and sign
// of the least int.
void AppendNumber(QByteArray *out, int value) {
  char text[12];
  char *end = text + sizeof text;
  char *p = end;
  // Negative through unsigned, so that the least int has a magnitude too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  // A do-while, so zero still gives one digit; -305 writes 5, 0, 3 and then the sign.
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  out->append(p, end - p);
}

// hh:mm:ss of a second of the day.
void AppendClock(QByteArray *out, int second) {
  // The second must be within a day: 45296 gives parts 12, 34, 56 and "12:34:56"; each part is
  // written as exactly two digits.
  const int parts[] = {second / 3600, second / 60 % 60, second % 60};
  char text[9];
  for (int i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + parts[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    if (i < 2) text[3 * i + 2] = ':';
  }
  out->append(text, 8);
}

// Exactly `count` ASCII digits at `from`.
bool Digits(QStringView text, qsizetype from, qsizetype count, int *value) {
  // A field running past the end is refused before any character is read.
  if (from + count > text.size()) return false;
  int n = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    // Callers read at most four digits, so n stays far from overflow.
    n = n * 10 + (c - u'0');
  }
  *value = n;
  return true;
}

// The year range quoted in date errors.
QString YearsText() {
  return QStringLiteral("from %1 to %2").arg(kFirstCalendarYear).arg(kLastCalendarYear);
}

std::optional<DateTime> ParseDate(QStringView text) {
  int y = 0, m = 0, d = 0;
  // First the exact shape: ten characters, dashes at 4 and 7, ASCII digits elsewhere; "2024-3-05"
  // fails here.
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-' || !Digits(text, 0, 4, &y) ||
      !Digits(text, 5, 2, &m) || !Digits(text, 8, 2, &d)) {
    return std::nullopt;
  }
  // Then the values: a year the calendar covers, a month 1 to 12 (2024-13-01 fails), and a day no
  // larger than DaysInMonth gives.
  if (!InCalendarYears(y) || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) {
    return std::nullopt;
  }
  return DateTime::FromParts(y, m, d);
}

// hh:mm:ss; with `anyHours` (a countdown) the parts are not limited to a clock: like the
// editor's countdown boxes, minutes and seconds may run to 99.
std::optional<qint64> ParseTime(const QString &text, bool anyHours) {
  // One to six hour digits for a countdown; minutes and seconds take one or two digits, so 1:5:7
  // matches.
  static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6}):(\\d{1,2}):(\\d{1,2})$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const qint64 h = match.captured(1).toLongLong(), m = match.captured(2).toLongLong(),
               s = match.captured(3).toLongLong();
  // As a clock the hour has at most two digits and is at most 23, minutes and seconds at most 59;
  // a countdown keeps "100:99:99", which gives 360000 + 5940 + 99 = 366039 seconds.
  if (!anyHours && (h > 23 || match.captured(1).size() > 2 || m > 59 || s > 59)) {
    return std::nullopt;
  }
  return h * 3600 + m * 60 + s;
}

std::optional<DateTime> ParseMoment(const QString &text) {
  // Blanks around and between are allowed, but exactly two words must remain; "2024-05-01
  // 08:00:00" gives that date plus 28800 seconds.
  const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 2) return std::nullopt;
  const auto date = ParseDate(parts[0]);
  const auto time = ParseTime(parts[1], false);
  if (!date || !time) return std::nullopt;
  return date->AddSeconds(*time);
}

// Options and their values, in order; "--name=value" and "--name value" both work.
struct Options {
  // Each value option seen, in order; a repeated option is kept twice, and Value answers the last.
  QList<QPair<QString, QString>> values;
  QStringList flags;
  QStringList positional;
  QString error;
};

// Walks the words once: words without "--" are positional, a flag must come without "=", and a
// value option takes the text after "=" or else the next word, even one starting with "--". The
// first unknown option or missing value stops the walk with error set.
Options ParseOptions(const QStringList &args, const QStringList &withValue,
                     const QStringList &flags) {
  Options options;
  for (qsizetype i = 0; i < args.size(); ++i) {
    QString word = args[i];
    if (!word.startsWith(QLatin1String("--"))) {
      options.positional << word;
      continue;
    }
    QString value;
    bool hasValue = false;
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    // "--date=2024-05-01" gives the name "--date" and the value "2024-05-01"; an empty text after
    // "=" still counts as a value.
    if (equals > 0) {
      value = word.mid(equals + 1);
      word = word.left(equals);
      hasValue = true;
    }
    // A flag written with "=" falls through and, not being a value option, is reported as unknown.
    if (flags.contains(word) && !hasValue) {
      options.flags << word;
    } else if (withValue.contains(word)) {
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          options.error = QStringLiteral("%1 needs a value").arg(word);
          return options;
        }
        value = args[++i];
      }
      options.values.append({word, value});
    } else {
      options.error = QStringLiteral("unknown option %1").arg(word);
      return options;
    }
  }
  return options;
}

std::optional<QString> Value(const Options &options, const char *name) {
  std::optional<QString> found;
  for (const auto &[key, value] : options.values) {
    // No break: "--time 08:00:00 --time 09:00:00" reads as 09:00:00.
    if (key == QLatin1String(name)) found = value;
  }
  return found;
}

// Moment, id, task code and content, tab-separated, the content kept on one line.
void PrintFiring(const Firing &firing) {
  Print(stdout, QStringLiteral("%1\t%2\t%3\t%4")
                    .arg(FormatDateTime(firing.moment))
                    .arg(firing.id)
                    .arg(static_cast<int>(firing.task))
                    .arg(OneLine(firing.content)));
}

// The record an `add` describes. The options are read here; the values are checked by the
// validator the editor uses, and a refusal names the option and the value.
class AddBuilder {
 public:
  // Holds references only: the options, clock and calendar must outlive the builder.
  AddBuilder(const Options &options, const Clock &clock, const LunarCalendar &calendar)
      : options_(options), clock_(clock), calendar_(calendar) {}

  // Starts from defaults (type 普通提醒, gjys 30, minutes as unit), overwrites them from the options,
  // derives the moment, and lets the validator decide last; any refusal leaves its message in
  // error_ and answers nothing.
  std::optional<ReminderRecord> Build() {
    ReminderRecord r;
    r.txlx = QStringLiteral("普通提醒");
    r.gjys = 30;
    r.cfdw = LoopUnit::Minutes;
    const DateTime now = DateTime::FromTotalSeconds(clock_.Now().TotalSeconds());

    // Choice and Number leave these untouched when their option is absent, so the defaults stand;
    // the || chain stops at the first refusal.
    int mode = 0, task = 0, unit = static_cast<int>(r.cfdw);
    if (!Choice("--mode", {"once", "daily", "weekly", "monthly", "yearly", "loop"}, &mode) ||
        !Choice("--task", {"remind", "shutdown", "logoff", "restart", "monitor-off", "lock"},
                &task) ||
        !Number("--repeat", &r.cfsj) || !Number("--count", &r.xhcs) ||
        !Number("--advance", &r.tqsj) || !Number("--close-after", &r.gbsj) ||
        !Number("--shutdown-delay", &r.gjys) || !Number("--unit", &unit)) {
      return std::nullopt;
    }
    // Indexes become enum values in the order of the name lists; the unit is cast from its number
    // and its range is left to the validator.
    r.txfs = static_cast<ReminderMode>(mode);
    r.txrw = static_cast<ReminderTask>(task);
    r.cfdw = static_cast<LoopUnit>(unit);

    // The combinations of date and time kinds the editor's choices rule out.
    const bool countdown = Value(options_, "--countdown").has_value();
    const bool lunar = Value(options_, "--lunar").has_value();
    if (countdown && Value(options_, "--time")) {
      return Refuse("--countdown", *Value(options_, "--countdown"), "either --time or --countdown");
    }
    if (lunar && Value(options_, "--date")) {
      return Refuse("--lunar", *Value(options_, "--lunar"), "either --date or --lunar");
    }
    // A countdown runs from now: a date beside it would be dropped without a word.
    if (countdown && Value(options_, "--date")) {
      return Refuse("--countdown", *Value(options_, "--countdown"), "either --date or --countdown");
    }
    // Daily through Yearly are refused with a countdown; --mode is surely present here, since the
    // default is once.
    if (countdown && r.txfs >= ReminderMode::Daily && r.txfs <= ReminderMode::Yearly) {
      return Rule(QStringLiteral(
                      "倒计时提醒暂时只支持提醒方式为[一次]和[循环]！ (--countdown with --mode %1)")
                      .arg(*Value(options_, "--mode")));
    }
    if (countdown && lunar)
      return Rule(QStringLiteral("倒计时提醒暂时不支持[农历提醒]！ (--countdown with --lunar)"));

    // The moment.
    if (countdown) {
      const QString text = *Value(options_, "--countdown");
      const auto seconds = ParseTime(text, true);
      if (!seconds) return Refuse("--countdown", text, "a countdown h:mm:ss");
      r.ksdate = now.AddSeconds(*seconds);
    } else {
      // Without --time the current time of day is taken.
      qint64 timeOfDay = now.SecondOfDay();
      if (const auto text = Value(options_, "--time")) {
        const auto parsed = ParseTime(*text, false);
        if (!parsed) return Refuse("--time", *text, "a time hh:mm:ss");
        timeOfDay = *parsed;
      }
      // Without --date or --lunar the day is today.
      DateTime day = now.DatePart();
      if (lunar) {
        const QString text = *Value(options_, "--lunar");
        const auto solar = LunarDay(text, &r.nlsj);
        if (!solar) return std::nullopt;
        day = *solar;
        // nltx marks the record lunar; LunarDay has already filled nlsj.
        r.nltx = 1;
      } else if (const auto text = Value(options_, "--date")) {
        const auto parsed = ParseDate(*text);
        if (!parsed) {
          return Refuse("--date", *text,
                        qPrintable(QStringLiteral("a date YYYY-MM-DD %1").arg(YearsText())));
        }
        day = *parsed;
      }
      r.ksdate = day.AddSeconds(timeOfDay);
    }
    // Without --until the end equals the start.
    r.jsdate = r.ksdate;
    if (const auto text = Value(options_, "--until")) {
      const auto until = ParseMoment(*text);
      if (!until) return Refuse("--until", *text, "a moment \"YYYY-MM-DD hh:mm:ss\"");
      r.jsdate = *until;
    }

    if (const auto text = Value(options_, "--skip-weekdays")) r.txgl = *text;
    if (const auto text = Value(options_, "--sound")) r.txyy = *text;
    if (const auto text = Value(options_, "--program")) r.txcx = *text;
    if (const auto text = Value(options_, "--web")) r.txwy = *text;

    const bool force = options_.flags.contains(QStringLiteral("--force"));
    if (const auto text = Value(options_, "--content")) {
      r.txnr = *text;
    } else if (r.txrw >= ReminderTask::Shutdown && r.txrw <= ReminderTask::Restart && force) {
      r.txnr = TaskText(r.txrw) + QStringLiteral("(不等待其它程序结束，直接关机)");
    } else if (r.txrw != ReminderTask::Remind) {
      r.txnr = TaskText(r.txrw);
    }
    // The title comes from the final content, so it follows the task text when no content was
    // given.
    r.txbt = ReminderTitleOf(r.txnr);
    r.txjm = options_.flags.contains(QStringLiteral("--protect")) ? 1 : 0;
    r.qzzx = force ? 1 : 0;
    r.txdz = options_.flags.contains(QStringLiteral("--no-popup")) ? 1 : 0;
    r.txzt = options_.flags.contains(QStringLiteral("--paused")) ? 1 : 0;

    // The validator sees the finished record; Refused turns its answer into option wording.
    if (const auto problem = CheckReminder(r, calendar_)) return Refused(*problem);
    return r;
  }

  QString error() const { return error_; }

 private:
  // Returns nullopt_t so a step can set the message and return in one statement.
  std::nullopt_t Refuse(const char *option, const QString &value, const char *expected) {
    error_ = QStringLiteral("invalid %1 value '%2': expected %3")
                 .arg(QLatin1String(option), value, QLatin1String(expected));
    return std::nullopt;
  }
  std::nullopt_t Rule(const QString &message) {
    error_ = message;
    return std::nullopt;
  }

  // The option that set a column, and the text it was given.
  std::pair<const char *, QString> OptionOf(const QString &column) const {
    // Validator columns and the options that feed them; txbt, taken from the content, points at
    // --content.
    static const std::pair<const char *, const char *> kOptions[] = {
        {"txfs", "--mode"},           {"txrw", "--task"},          {"cfsj", "--repeat"},
        {"xhcs", "--count"},          {"tqsj", "--advance"},       {"gbsj", "--close-after"},
        {"gjys", "--shutdown-delay"}, {"cfdw", "--unit"},          {"jsdate", "--until"},
        {"nlsj", "--lunar"},          {"txgl", "--skip-weekdays"}, {"txyy", "--sound"},
        {"txcx", "--program"},        {"txwy", "--web"},           {"txbt", "--content"},
        {"txlx", "--content"},        {"qzzx", "--force"}};
    const char *option = nullptr;
    // ksdate comes from several options: the first given of --date, --lunar, --countdown and
    // --time is named.
    if (column == QLatin1String("ksdate")) {
      for (const char *candidate : {"--date", "--lunar", "--countdown", "--time"}) {
        if (Value(options_, candidate)) {
          option = candidate;
          break;
        }
      }
    }
    // ksdate has no entry here, so the choice above stands for it.
    for (const auto &[name, candidate] : kOptions) {
      if (column == QLatin1String(name)) option = candidate;
    }
    if (option == nullptr) return {nullptr, QString()};
    QString value = Value(options_, option).value_or(QString());
    // A value over 60 characters is cut to its first 40 and an ellipsis.
    if (value.size() > 60) value = value.left(40) + QStringLiteral("…");
    return {option, value};
  }

  // A rule break keeps the validator's wording with the option and value in brackets; a bad value
  // takes Refuse's form with the validator's expectation; a column no option sets keeps the
  // validator's own text.
  std::nullopt_t Refused(const ReminderProblem &problem) {
    const auto [option, value] = OptionOf(problem.column);
    if (problem.IsRule()) {
      return Rule(
          option == nullptr ? problem.rule
          : value.isEmpty()
              ? QStringLiteral("%1 (%2)").arg(problem.rule, QLatin1String(option))
              : QStringLiteral("%1 (%2 %3)").arg(problem.rule, QLatin1String(option), value));
    }
    if (option == nullptr) {
      return Rule(ReminderProblemText(problem));
    }
    return Refuse(option, value, qPrintable(problem.expected));
  }

  // A given option must match a name exactly and its position becomes the value, so --mode weekly
  // gives 2; otherwise the error lists "one of once|daily|…".
  bool Choice(const char *option, std::initializer_list<const char *> names, int *out) {
    const auto text = Value(options_, option);
    if (!text) return true;
    int index = 0;
    QStringList all;
    for (const char *name : names) {
      if (*text == QLatin1String(name)) {
        *out = index;
        return true;
      }
      all << QLatin1String(name);
      ++index;
    }
    Refuse(option, *text, qPrintable(QStringLiteral("one of ") + all.join(QLatin1Char('|'))));
    return false;
  }

  // Digits only; the range is the validator's.
  bool Number(const char *option, int *out) {
    const auto text = Value(options_, option);
    if (!text) return true;
    // At most ten digits, so toLongLong cannot overflow and a value above the int range is still
    // caught below; "+5", "-1" and "" are refused.
    const bool digits = !text->isEmpty() && text->size() <= 10 &&
                        std::all_of(text->begin(), text->end(), [](QChar c) {
                          return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                        });
    const qint64 value = digits ? text->toLongLong() : -1;
    if (value < 0 || value > std::numeric_limits<int>::max()) {
      Refuse(option, *text, "a whole number");
      return false;
    }
    *out = static_cast<int>(value);
    return true;
  }

  // Y-M-D-L: a lunar day that exists; answers its Gregorian date and the stored text.
  std::optional<DateTime> LunarDay(const QString &text, QString *nlsj) {
    if (const auto problem = CheckLunarDate(text, calendar_)) {
      Refuse("--lunar", text, qPrintable(problem->expected));
      return std::nullopt;
    }
    const LunarParts parts = ParseLunarParts(text);
    const auto solar =
        calendar_.ToSolar(LunarDate{parts.year, parts.month, parts.day, parts.leap == 1});
    // A day the calendar cannot convert is refused; otherwise nlsj is rewritten zero-padded, so
    // parts 2024, 1, 5, 0 give "2024-01-05-0".
    if (!solar) {
      Refuse("--lunar", text, "a lunar day the calendar has");
      return std::nullopt;
    }
    *nlsj = QStringLiteral("%1-%2-%3-%4")
                .arg(parts.year)
                .arg(parts.month, 2, 10, QLatin1Char('0'))
                .arg(parts.day, 2, 10, QLatin1Char('0'))
                .arg(parts.leap);
    return DateTime::FromParts(solar->year, solar->month, solar->day);
  }

  const Options &options_;
  const Clock &clock_;
  const LunarCalendar &calendar_;
  // The message of the last refusal; empty until a step fails.
  QString error_;
};

}  // namespace

// Prints each row as id, icon code, date, time and text, tab-separated.
int RunListCommand(const CliContext &context) {
  if (!context.args.isEmpty()) return Usage(QStringLiteral("list takes no arguments"));
  SystemClock clock;
  CliStore cli(clock);
  int code = 0;
  if (!cli.OpenToRead(context, &code)) return code;
  ReminderRows rows;
  if (!cli.store.ListFromTable(rows)) {
    return Fail(QStringLiteral("cannot read the reminders: %1").arg(cli.store.LastErrorText()));
  }
  QByteArray out;
  // Reserved at 128 KiB, twice the 64 KiB point at which it is written out.
  out.reserve(1 << 17);
  for (const ReminderRow &row : rows) {
    AppendNumber(&out, row.id);
    out += '\t';
    AppendNumber(&out, static_cast<int>(row.icon));
    out += '\t';
    AppendUtf8(&out, row.date);
    out += '\t';
    AppendUtf8(&out, row.time);
    out += '\t';
    // Only the text is forced onto one line, so a multi-line content cannot break the row format.
    AppendUtf8(&out, row.text, true);
    out += '\n';
    if (out.size() > (1 << 16)) Write(stdout, &out);
  }
  Write(stdout, &out);
  // _Exit skips destructors and atexit handlers, so stdout is flushed by hand and its error state
  // becomes the exit code.
  std::fflush(stdout);
  // Nothing is left to write or close: ending here spares taking apart every record and row
  // one by one, which costs as much as the listing itself on a long list.
  std::_Exit(std::ferror(stdout) ? 1 : 0);
}

// Lists one day's reminders as id, time and content, streamed from ScanDate.
int RunOnCommand(const CliContext &context) {
  if (context.args.size() != 1) return Usage(QStringLiteral("usage: on YYYY-MM-DD"));
  const auto date = ParseDate(context.args[0]);
  if (!date) {
    return Usage(QStringLiteral("invalid date '%1': expected YYYY-MM-DD %2")
                     .arg(context.args[0], YearsText()));
  }
  SystemClock clock;
  CliStore cli(clock);
  int code = 0;
  if (!cli.OpenToRead(context, &code)) return code;
  // The day's reminders are written as the table is read; nothing is kept in memory.
  QByteArray out;
  const bool read = cli.store.ScanDate(*date, [&out](const ReminderRecord &r) {
    AppendNumber(&out, r.id);
    out += '\t';
    // A record with txjm 1 shows its time masked.
    if (r.txjm == 1) {
      out += "**:**:**";
    } else {
      AppendClock(&out, r.ksdate.SecondOfDay());
    }
    out += '\t';
    AppendUtf8(&out, RowContentText(r), true);
    out += '\n';
    if (out.size() > (1 << 16)) Write(stdout, &out);
  });
  // What was gathered is written even when the scan failed, before the error is reported.
  Write(stdout, &out);
  if (!read) {
    return Fail(QStringLiteral("cannot read the reminders: %1").arg(cli.store.LastErrorText()));
  }
  return 0;
}

// Checks both moments and their order before opening the store, then replays ticks on a clock set
// to --from, printing each firing.
int RunFireCommand(const CliContext &context) {
  const Options options =
      ParseOptions(context.args, {QStringLiteral("--from"), QStringLiteral("--to")}, {});
  if (!options.error.isEmpty()) return Usage(options.error);
  if (!options.positional.isEmpty() || !Value(options, "--from") || !Value(options, "--to")) {
    return Usage(
        QStringLiteral("usage: fire --from \"YYYY-MM-DD hh:mm:ss\" --to \"YYYY-MM-DD hh:mm:ss\""));
  }
  const auto from = ParseMoment(*Value(options, "--from"));
  const auto to = ParseMoment(*Value(options, "--to"));
  if (!from)
    return Usage(QStringLiteral("invalid --from value '%1'").arg(*Value(options, "--from")));
  if (!to) return Usage(QStringLiteral("invalid --to value '%1'").arg(*Value(options, "--to")));
  // Equal moments pass; only a --to before --from is refused.
  if (IsEarlier(*to, *from)) return Usage(QStringLiteral("--to is earlier than --from"));

  ManualClock clock(*from);
  CliStore cli(clock);
  int code = 0;
  // Load runs only after OpenToRead succeeds; either sets code on failure.
  if (!cli.OpenToRead(context, &code) || !cli.Load(&code)) return code;
  ReplayTick(cli.store, clock, *from, *to, &PrintFiring);
  return 0;
}

// Builds and validates the record before OpenReminderWriter is called, then prints the id the
// stored record holds.
int RunAddCommand(const CliContext &context) {
  const Options options = ParseOptions(
      context.args,
      {QStringLiteral("--date"), QStringLiteral("--lunar"), QStringLiteral("--time"),
       QStringLiteral("--countdown"), QStringLiteral("--mode"), QStringLiteral("--task"),
       QStringLiteral("--repeat"), QStringLiteral("--count"), QStringLiteral("--unit"),
       QStringLiteral("--skip-weekdays"), QStringLiteral("--advance"), QStringLiteral("--until"),
       QStringLiteral("--content"), QStringLiteral("--sound"), QStringLiteral("--program"),
       QStringLiteral("--web"), QStringLiteral("--close-after"),
       QStringLiteral("--shutdown-delay")},
      {QStringLiteral("--protect"), QStringLiteral("--force"), QStringLiteral("--no-popup"),
       QStringLiteral("--paused")});
  if (!options.error.isEmpty()) return Usage(options.error);
  if (!options.positional.isEmpty()) {
    return Usage(QStringLiteral("unexpected argument '%1'").arg(options.positional.first()));
  }
  SystemClock clock;
  CliStore cli(clock);
  AddBuilder builder(options, clock, cli.calendar);
  std::optional<ReminderRecord> record = builder.Build();
  // Every refusal from the builder, the validator's included, is a usage error.
  if (!record) return Usage(builder.error());
  int code = 0;
  const std::unique_ptr<ReminderWriter> writer = OpenReminderWriter(context, &code);
  if (writer == nullptr) return code;
  std::vector<ReminderRecord> records{std::move(*record)};
  QString error;
  if (!writer->Add(records, &error)) return Fail(error);
  Print(stdout, QString::number(records.front().id));
  return 0;
}

int RunDeleteCommand(const CliContext &context) {
  // One to nine digits keep toInt within int; "007" is taken as 7, while "-3" or "12a" is a usage
  // error.
  static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
  if (context.args.size() != 1 || !digits.match(context.args[0]).hasMatch()) {
    return Usage(QStringLiteral("usage: delete ID (a reminder id from quellora-cli list)"));
  }
  const int id = context.args[0].toInt();
  int code = 0;
  const std::unique_ptr<ReminderWriter> writer = OpenReminderWriter(context, &code);
  if (writer == nullptr) return code;
  QString error;
  if (!writer->Delete(id, &error)) return Fail(error);
  return 0;
}

}  // namespace quellora::cli
