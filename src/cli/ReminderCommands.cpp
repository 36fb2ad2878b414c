#include "calendar/LunarCalendar.h"
#include "cli/CliCommands.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "reminders/ReminderStore.h"
#include "reminders/TickReplay.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <optional>

namespace quellora::cli {
namespace {

void Print(std::FILE *stream, const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fputc('\n', stream);
}

// A content may hold tabs and line breaks (the content viewer edits several lines); the output
// keeps one reminder per line and one field per tab.
QString OneLine(QString text) {
  for (QChar &c : text) {
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      c = QLatin1Char(' ');
    }
  }
  return text;
}

int Fail(const QString &message) {
  Print(stderr, QStringLiteral("quellora-cli: ") + message);
  return 1;
}

int Usage(const QString &message) {
  Print(stderr, QStringLiteral("quellora-cli: ") + message);
  return 2;
}

// The reminder file of the home; a missing or unreadable file is an error, never an empty answer.
bool OpenStore(const CliContext &context, ReminderStore &store, int *code,
               bool forReading = false) {
  // This process has one thread: the engine need not take its locks on every call. Possible
  // only before the engine's first use; later it keeps its default and still works.
  sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  const HomePaths paths = PathsOf(ResolveHome(context.homeOption));
  if (!QFileInfo(paths.reminderDb).isFile()) {
    *code = Fail(QStringLiteral("reminder database not found: %1 (quellora-cli home creates it)")
                     .arg(paths.reminderDb));
    return false;
  }
  const int opened =
      forReading ? store.OpenForReading(paths.reminderDb) : store.Open(QString(), paths.reminderDb);
  if (opened != 1) {
    *code = Fail(QStringLiteral("cannot open %1: %2").arg(paths.reminderDb, store.LastErrorText()));
    return false;
  }
  return true;
}

bool LoadStore(ReminderStore &store, int *code) {
  if (!store.LoadWithoutWriting()) {
    *code = Fail(QStringLiteral("cannot read the reminders: %1").arg(store.LastErrorText()));
    return false;
  }
  return true;
}

std::optional<DateTime> ParseDate(const QString &text) {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int y = match.captured(1).toInt(), m = match.captured(2).toInt(),
            d = match.captured(3).toInt();
  if (y < 1901 || y > 2049 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) {
    return std::nullopt;
  }
  return DateTime::FromParts(y, m, d);
}

// hh:mm:ss; with `anyHours` (a countdown) the parts are not limited to a clock: like the
// editor's countdown boxes, minutes and seconds may run to 99.
std::optional<qint64> ParseTime(const QString &text, bool anyHours) {
  static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6}):(\\d{1,2}):(\\d{1,2})$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const qint64 h = match.captured(1).toLongLong(), m = match.captured(2).toLongLong(),
               s = match.captured(3).toLongLong();
  if (!anyHours && (h > 23 || match.captured(1).size() > 2 || m > 59 || s > 59)) {
    return std::nullopt;
  }
  return h * 3600 + m * 60 + s;
}

std::optional<DateTime> ParseMoment(const QString &text) {
  const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 2) return std::nullopt;
  const auto date = ParseDate(parts[0]);
  const auto time = ParseTime(parts[1], false);
  if (!date || !time) return std::nullopt;
  return date->AddSeconds(*time);
}

// Options and their values, in order; "--name=value" and "--name value" both work.
struct Options {
  QList<QPair<QString, QString>> values;
  QStringList flags;
  QStringList positional;
  QString error;
};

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
    if (equals > 0) {
      value = word.mid(equals + 1);
      word = word.left(equals);
      hasValue = true;
    }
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
    if (key == QLatin1String(name)) found = value;
  }
  return found;
}

void PrintFiring(const Firing &firing) {
  Print(stdout, QStringLiteral("%1\t%2\t%3\t%4")
                    .arg(FormatDateTime(firing.moment, 0))
                    .arg(firing.id)
                    .arg(firing.task)
                    .arg(OneLine(firing.content)));
}

// The checks of the editor, refused instead of silently corrected: each message names the
// option and the value.
class AddBuilder {
 public:
  AddBuilder(const Options &options, const Clock &clock, const LunarCalendar &calendar)
      : options_(options), clock_(clock), calendar_(calendar) {}

  std::optional<ReminderRecord> Build() {
    ReminderRecord r;
    r.txlx = QStringLiteral("普通提醒");
    r.gjys = 30;
    const DateTime now = DateTime::FromTotalSeconds(clock_.Now().TotalSeconds());

    if (!Choice("--mode", {"once", "daily", "weekly", "monthly", "yearly", "loop"}, &r.txfs) ||
        !Choice("--task", {"remind", "shutdown", "logoff", "restart", "monitor-off", "lock"},
                &r.txrw) ||
        !Number("--repeat", std::numeric_limits<int>::max(), &r.cfsj) ||
        !Number("--count", std::numeric_limits<int>::max(), &r.xhcs) ||
        !Number("--advance", std::numeric_limits<int>::max(), &r.tqsj) ||
        !Number("--close-after", 9999, &r.gbsj) || !Number("--shutdown-delay", 9999, &r.gjys)) {
      return std::nullopt;
    }
    r.cfdw = kUnitMinutes;
    if (!Number("--unit", 8, &r.cfdw)) return std::nullopt;
    if (r.cfdw < 1) return Refuse("--unit", QString::number(r.cfdw), "a unit code from 1 to 8");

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
    if (r.txfs == kModeLoop && r.cfsj <= 0) {
      return Rule(QStringLiteral("循环提醒方式的重复时间必须大于0！ (--repeat %1)").arg(r.cfsj));
    }
    if (countdown && r.txfs >= kModeDaily && r.txfs <= kModeYearly) {
      return Rule(QStringLiteral(
                      "倒计时提醒暂时只支持提醒方式为[一次]和[循环]！ (--countdown with --mode %1)")
                      .arg(*Value(options_, "--mode")));
    }
    if (countdown && lunar)
      return Rule(QStringLiteral("倒计时提醒暂时不支持[农历提醒]！ (--countdown with --lunar)"));
    if (lunar && r.txfs == kModeLoop) {
      return Rule(
          QStringLiteral("提醒方式为[循环]时，不支持农历日期！ (--lunar with --mode loop)"));
    }
    if (r.txfs == kModeLoop && r.txrw != kTaskRemind) {
      return Rule(QStringLiteral("循环提醒方式只支持提醒任务！ (--task %1 with --mode loop)")
                      .arg(*Value(options_, "--task")));
    }
    if (r.txfs != kModeLoop && r.cfdw != kUnitMinutes) {
      return Rule(QStringLiteral("提醒方式为[%1]时,只支持默认重复时间单位[分]! (--unit %2)")
                      .arg(ModeText(r.txfs))
                      .arg(r.cfdw));
    }
    const bool force = options_.flags.contains(QStringLiteral("--force"));
    if (force && (r.txrw < kTaskShutdown || r.txrw > kTaskRestart)) {
      return Rule(QStringLiteral("强制执行选项只支持[关机]、[注销]、[重启]任务！ (--force)"));
    }

    // The moment.
    if (countdown) {
      const QString text = *Value(options_, "--countdown");
      const auto seconds = ParseTime(text, true);
      if (!seconds) return Refuse("--countdown", text, "a countdown h:mm:ss");
      r.ksdate = now.AddSeconds(*seconds);
    } else {
      qint64 timeOfDay = now.SecondOfDay();
      if (const auto text = Value(options_, "--time")) {
        const auto parsed = ParseTime(*text, false);
        if (!parsed) return Refuse("--time", *text, "a time hh:mm:ss");
        timeOfDay = *parsed;
      }
      DateTime day = now.DatePart();
      if (lunar) {
        const QString text = *Value(options_, "--lunar");
        const auto solar = LunarDay(text, &r.nlsj);
        if (!solar) return std::nullopt;
        day = *solar;
        r.nltx = 1;
      } else if (const auto text = Value(options_, "--date")) {
        const auto parsed = ParseDate(*text);
        if (!parsed) return Refuse("--date", *text, "a date YYYY-MM-DD from 1901 to 2049");
        day = *parsed;
      }
      r.ksdate = day.AddSeconds(timeOfDay);
    }
    r.jsdate = r.ksdate;
    if (const auto text = Value(options_, "--until")) {
      const auto until = ParseMoment(*text);
      if (!until) return Refuse("--until", *text, "a moment \"YYYY-MM-DD hh:mm:ss\"");
      if (IsEarlier(*until, r.ksdate)) {
        return Refuse("--until", *text, "a moment not before the reminder's own");
      }
      r.jsdate = *until;
    }

    if (const auto text = Value(options_, "--skip-weekdays")) {
      static const QRegularExpression pattern(QStringLiteral("^[1-7](-[1-7])*$"));
      if (!pattern.match(*text).hasMatch() || text->size() > 20) {
        return Refuse("--skip-weekdays", *text, "weekday numbers 1 (Sunday) to 7 joined by '-'");
      }
      r.txgl = *text;
    }
    if (!Text("--sound", &r.txyy) || !Text("--program", &r.txcx) || !Text("--web", &r.txwy)) {
      return std::nullopt;
    }

    if (const auto text = Value(options_, "--content")) {
      r.txnr = *text;
    } else if (r.txrw >= kTaskShutdown && r.txrw <= kTaskRestart && force) {
      r.txnr = TaskText(r.txrw) + QStringLiteral("(不等待其它程序结束，直接关机)");
    } else if (r.txrw > kTaskRemind) {
      r.txnr = TaskText(r.txrw);
    }
    r.txbt = ReminderTitleOf(r.txnr);
    r.txjm = options_.flags.contains(QStringLiteral("--protect")) ? 1 : 0;
    r.qzzx = force ? 1 : 0;
    r.txdz = options_.flags.contains(QStringLiteral("--no-popup")) ? 1 : 0;
    r.txzt = options_.flags.contains(QStringLiteral("--paused")) ? 1 : 0;
    return r;
  }

  QString error() const { return error_; }

 private:
  std::nullopt_t Refuse(const char *option, const QString &value, const char *expected) {
    error_ = QStringLiteral("invalid %1 value '%2': expected %3")
                 .arg(QLatin1String(option), value, QLatin1String(expected));
    return std::nullopt;
  }
  std::nullopt_t Rule(const QString &message) {
    error_ = message;
    return std::nullopt;
  }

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

  bool Number(const char *option, int maximum, int *out) {
    const auto text = Value(options_, option);
    if (!text) return true;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
    bool ok = digits.match(*text).hasMatch();
    const qint64 value = ok ? text->toLongLong(&ok) : 0;
    if (!ok || value > maximum) {
      Refuse(option, *text, qPrintable(QStringLiteral("a whole number from 0 to %1").arg(maximum)));
      return false;
    }
    *out = static_cast<int>(value);
    return true;
  }

  bool Text(const char *option, QString *out) {
    const auto text = Value(options_, option);
    if (!text) return true;
    if (text->size() > 255) {
      Refuse(option, text->left(40) + QStringLiteral("…"), "at most 255 characters");
      return false;
    }
    *out = *text;
    return true;
  }

  // Y-M-D-L: a lunar day that exists; answers its Gregorian date and the stored text.
  std::optional<DateTime> LunarDay(const QString &text, QString *nlsj) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})-([01])$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
      Refuse("--lunar", text, "a lunar date Y-M-D-L (L 1 for a leap month, else 0)");
      return std::nullopt;
    }
    const int y = match.captured(1).toInt(), m = match.captured(2).toInt(),
              d = match.captured(3).toInt();
    const bool leap = match.captured(4) == QLatin1String("1");
    if (y < 1901 || y > 2049 || m < 1 || m > 12) {
      Refuse("--lunar", text, "a lunar year from 1901 to 2049 and a month from 1 to 12");
      return std::nullopt;
    }
    if (leap && calendar_.LeapMonth(y) != m) {
      Refuse("--lunar", text, "a leap month that the lunar year has");
      return std::nullopt;
    }
    const int days = calendar_.MonthDays(y, m, leap);
    const auto solar = d >= 1 && d <= days ? calendar_.ToSolar(LunarDate{y, m, d, leap})
                                           : std::optional<SolarDate>();
    if (!solar) {
      Refuse("--lunar", text,
             qPrintable(QStringLiteral("a day from 1 to %1 of that lunar month").arg(days)));
      return std::nullopt;
    }
    *nlsj = QStringLiteral("%1-%2-%3-%4")
                .arg(y)
                .arg(m, 2, 10, QLatin1Char('0'))
                .arg(d, 2, 10, QLatin1Char('0'))
                .arg(leap ? 1 : 0);
    return DateTime::FromParts(solar->year, solar->month, solar->day);
  }

  const Options &options_;
  const Clock &clock_;
  const LunarCalendar &calendar_;
  QString error_;
};

}  // namespace

int RunListCommand(const CliContext &context) {
  if (!context.args.isEmpty()) return Usage(QStringLiteral("list takes no arguments"));
  SystemClock clock;
  LunarCalendar calendar;
  ReminderStore store(clock, calendar);
  int code = 0;
  if (!OpenStore(context, store, &code, true) || !LoadStore(store, &code)) return code;
  ReminderRows rows;
  store.FillList(rows);
  for (const ReminderRow &row : rows) {
    Print(stdout, QStringLiteral("%1\t%2\t%3\t%4\t%5")
                      .arg(row.id)
                      .arg(row.icon)
                      .arg(row.date, row.time, OneLine(row.text)));
  }
  return 0;
}

int RunOnCommand(const CliContext &context) {
  if (context.args.size() != 1) return Usage(QStringLiteral("usage: on YYYY-MM-DD"));
  const auto date = ParseDate(context.args[0]);
  if (!date) {
    return Usage(QStringLiteral("invalid date '%1': expected YYYY-MM-DD from 1901 to 2049")
                     .arg(context.args[0]));
  }
  SystemClock clock;
  LunarCalendar calendar;
  ReminderStore store(clock, calendar);
  int code = 0;
  if (!OpenStore(context, store, &code, true)) return code;
  // The day's reminders are written as the table is read; nothing is kept in memory.
  QByteArray out;
  const bool read = store.ScanDate(*date, [&out](const ReminderRecord &r) {
    out += QByteArray::number(r.id);
    out += '\t';
    if (r.txjm == 1) {
      out += "**:**:**";
    } else {
      const int second = r.ksdate.SecondOfDay();
      char time[16];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60,
                    second % 60);
      out += time;
    }
    out += '\t';
    out += OneLine(RowContentText(r)).toUtf8();
    out += '\n';
    if (out.size() > (1 << 16)) {
      std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
      out.clear();
    }
  });
  std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
  if (!read)
    return Fail(QStringLiteral("cannot read the reminders: %1").arg(store.LastErrorText()));
  return 0;
}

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
  if (IsEarlier(*to, *from)) return Usage(QStringLiteral("--to is earlier than --from"));

  ManualClock clock(*from);
  LunarCalendar calendar;
  ReminderStore store(clock, calendar);
  int code = 0;
  if (!OpenStore(context, store, &code, true) || !LoadStore(store, &code)) return code;
  store.Close();  // the replay works on the records in memory only
  ReplayTick(store, clock, *from, *to, &PrintFiring);
  return 0;
}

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
  LunarCalendar calendar;
  AddBuilder builder(options, clock, calendar);
  std::optional<ReminderRecord> record = builder.Build();
  if (!record) return Usage(builder.error());
  ReminderStore store(clock, calendar);
  int code = 0;
  if (!OpenStore(context, store, &code)) return code;
  if (store.Save(*record) != 1) {
    return Fail(QStringLiteral("添加提醒失败！ %1").arg(store.LastErrorText()));
  }
  Print(stdout, QString::number(record->id));
  return 0;
}

int RunDeleteCommand(const CliContext &context) {
  static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
  if (context.args.size() != 1 || !digits.match(context.args[0]).hasMatch()) {
    return Usage(QStringLiteral("usage: delete ID (a reminder id from quellora-cli list)"));
  }
  const int id = context.args[0].toInt();
  SystemClock clock;
  LunarCalendar calendar;
  ReminderStore store(clock, calendar);
  int code = 0;
  if (!OpenStore(context, store, &code)) return code;
  if (store.LoadById(id).id != id || id == 0) {
    return Fail(QStringLiteral("no reminder with id %1").arg(id));
  }
  if (store.Delete(id) != 1) {
    return Fail(QStringLiteral("cannot delete reminder %1: %2").arg(id).arg(store.LastErrorText()));
  }
  return 0;
}

}  // namespace quellora::cli
