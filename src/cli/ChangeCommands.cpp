/*
 * Runs the add and delete commands of quellora-cli. RunAddCommand parses the options, then builds
 * one ReminderRecord either from a one-line quick-add text or through AddBuilder, and hands it to
 * the ReminderWriter that OpenReminderWriter returns. AddBuilder reads each option into a record
 * that starts from the editor's defaults, refuses combinations the editor rules out, and runs
 * CheckReminder last. Every refusal returns nullopt and leaves a message in error_ that names the
 * option and the value. RunDeleteCommand takes a single numeric id and passes it to the same
 * writer.
 */
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliParsing.h"
#include "cli/CliStore.h"
#include "cli/QuickAddText.h"
#include "cli/ReminderWriter.h"
#include "common/Clock.h"
#include "interchange/WorkdayRuleNames.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderValidator.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace quellora::cli {
namespace {

// The record an `add` describes. The options are read here; the values are checked by the
// validator the editor uses, and a refusal names the option and the value.
class AddBuilder {
 public:
  AddBuilder(const Options &options, const Clock &clock, const LunarCalendar &calendar)
      : options_(options), clock_(clock), calendar_(calendar) {}

  // Checks run in a fixed order, and the first refusal stops the build, so error_ only ever holds
  // one message.
  std::optional<ReminderRecord> Build() {
    ReminderRecord r = NewReminderDefaults();
    const DateTime now = DateTime::FromTotalSeconds(clock_.Now().TotalSeconds());

    // Each index is cast straight to its enum, so the order of the names in each list must match
    // the enumerators. An absent --mode or --task keeps index 0 ("once", "remind"), and an absent
    // --unit keeps the default in r.cfdw.
    int mode = 0, task = 0, unit = static_cast<int>(r.cfdw);
    if (!Choice("--mode", {"once", "daily", "weekly", "monthly", "yearly", "loop"}, &mode) ||
        !Choice("--task", {"remind", "shutdown", "logoff", "restart", "monitor-off", "lock"},
                &task) ||
        !Number("--repeat", &r.cfsj) || !Number("--count", &r.xhcs) ||
        !Number("--advance", &r.tqsj) || !Number("--close-after", &r.gbsj) ||
        !Number("--shutdown-delay", &r.gjys) || !Number("--unit", &unit) ||
        !Number("--late-limit", &r.cqqx)) {
      return std::nullopt;
    }
    r.txfs = static_cast<ReminderMode>(mode);
    r.txrw = static_cast<ReminderTask>(task);
    r.cfdw = static_cast<LoopUnit>(unit);
    if (const auto text = Value(options_, "--workday-rule")) {
      const auto rule = WorkdayRuleNamed(*text);
      if (!rule) {
        return Refuse("--workday-rule", *text,
                      qPrintable(QStringLiteral("one of ") + WorkdayRuleNames().join(u'|')));
      }
      r.jjgz = *rule;
    }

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
    // This uses the enum order: every mode from Daily through Yearly is refused, so a countdown is
    // only accepted with once or loop.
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
      // Without --time the reminder takes the current time of day, and without --date or --lunar
      // it takes today. For example, --time 08:30:00 alone gives today plus 30600 seconds.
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
        // LunarDay has already set error_, so this only passes the refusal on.
        if (!solar) return std::nullopt;
        day = *solar;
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
    // Without --until the end is the same moment as the start.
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
    // The content is chosen in this order: an explicit --content, then the task name with a
    // no-wait note for shutdown, logoff or restart under --force, then the task name for any other
    // non-remind task. A remind task without --content keeps the default text.
    if (const auto text = Value(options_, "--content")) {
      r.txnr = *text;
    } else if (r.txrw >= ReminderTask::Shutdown && r.txrw <= ReminderTask::Restart && force) {
      r.txnr = TaskText(r.txrw) + QStringLiteral("(不等待其它程序结束，直接关机)");
    } else if (r.txrw != ReminderTask::Remind) {
      r.txnr = TaskText(r.txrw);
    }
    // The title is derived from the content chosen above, so it follows whichever branch won.
    r.txbt = ReminderTitleOf(r.txnr);
    r.txjm = options_.flags.contains(QStringLiteral("--protect")) ? 1 : 0;
    r.qzzx = force ? 1 : 0;
    r.txdz = options_.flags.contains(QStringLiteral("--no-popup")) ? 1 : 0;
    r.txzt = options_.flags.contains(QStringLiteral("--paused")) ? kPaused : kNotPaused;
    if (!Delivery(r)) return std::nullopt;

    // The validator runs last, on the finished record, so cross-field rules see every option.
    // Refused maps the failing column back to an option.
    if (const auto problem = CheckReminder(r, calendar_)) return Refused(*problem);
    return r;
  }

  QString error() const { return error_; }

 private:
  // Returns nullopt_t so that a caller can write `return Refuse(...)` inside a function that
  // returns an optional.
  std::nullopt_t Refuse(const char *option, const QString &value, const char *expected) {
    error_ = QStringLiteral("invalid %1 value '%2': expected %3")
                 .arg(QLatin1String(option), value, QLatin1String(expected));
    return std::nullopt;
  }
  std::nullopt_t Rule(const QString &message) {
    error_ = message;
    return std::nullopt;
  }

  // How the reminder is delivered: --wake and --notify. The editor offers the notification to
  // reminders only: a power task counts down in its own window.
  bool Delivery(ReminderRecord &r) {
    r.hxdn = options_.flags.contains(QStringLiteral("--wake")) ? 1 : 0;
    r.tzfs =
        options_.flags.contains(QStringLiteral("--notify")) ? kShowAsNotification : kShowInPopup;
    if (r.tzfs == kShowAsNotification && IsPowerTask(r.txrw)) {
      Rule(QStringLiteral(
               "桌面通知只用于提醒任务，%1的倒计时总在它的窗口里 (--notify with --task %2)")
               .arg(TaskText(r.txrw), *Value(options_, "--task")));
      return false;
    }
    return true;
  }

  // The option that set a column, and the text it was given.
  std::pair<const char *, QString> OptionOf(const QString &column) const {
    // txbt and txlx both point back to --content, because both are derived from it.
    static const std::pair<const char *, const char *> kOptions[] = {
        {"txfs", "--mode"},           {"txrw", "--task"},          {"cfsj", "--repeat"},
        {"xhcs", "--count"},          {"tqsj", "--advance"},       {"gbsj", "--close-after"},
        {"gjys", "--shutdown-delay"}, {"cfdw", "--unit"},          {"jsdate", "--until"},
        {"nlsj", "--lunar"},          {"txgl", "--skip-weekdays"}, {"txyy", "--sound"},
        {"txcx", "--program"},        {"txwy", "--web"},           {"txbt", "--content"},
        {"txlx", "--content"},        {"qzzx", "--force"},         {"jjgz", "--workday-rule"},
        {"cqqx", "--late-limit"}};
    const char *option = nullptr;
    // ksdate can come from any of four options. The first one present in this order is blamed, and
    // ksdate has no row in kOptions, so the loop below leaves that choice alone.
    if (column == QLatin1String("ksdate")) {
      for (const char *candidate : {"--date", "--lunar", "--countdown", "--time"}) {
        if (Value(options_, candidate)) {
          option = candidate;
          break;
        }
      }
    }
    for (const auto &[name, candidate] : kOptions) {
      if (column == QLatin1String(name)) option = candidate;
    }
    if (option == nullptr) return {nullptr, QString()};
    QString value = Value(options_, option).value_or(QString());
    // Long values are shortened for the message. A 75-character value is shown as its first 40
    // characters plus an ellipsis, while one of 60 characters or fewer is shown whole.
    if (value.size() > 60) value = value.left(40) + QStringLiteral("…");
    return {option, value};
  }

  // A rule problem keeps its own wording and adds the option, plus the value when there is one. A
  // problem on a column that no option sets is reported as the validator's text alone.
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

  // An absent option is not an error and leaves *out unchanged. An unknown name is refused with
  // the whole list, for example "one of once|daily|weekly|monthly|yearly|loop".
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
    // The loop only ends without returning when no name matched, so by then `all` holds every
    // name.
    Refuse(option, *text, qPrintable(QStringLiteral("one of ") + all.join(QLatin1Char('|'))));
    return false;
  }

  // Digits only; the range is the validator's.
  bool Number(const char *option, int *out) {
    const auto text = Value(options_, option);
    if (!text) return true;
    // Capping the text at 10 digits keeps toLongLong far from overflow. "0042" becomes 42, while
    // "-5", "" and "1e3" are turned into -1 and refused.
    const bool digits = !text->isEmpty() && text->size() <= 10 &&
                        std::all_of(text->begin(), text->end(), [](QChar c) {
                          return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                        });
    const qint64 value = digits ? text->toLongLong() : -1;
    // A 10-digit value above the int range, such as 2147483648, is refused here instead of
    // wrapping when cast.
    if (value < 0 || value > std::numeric_limits<int>::max()) {
      Refuse(option, *text, "a whole number");
      return false;
    }
    *out = static_cast<int>(value);
    return true;
  }

  // Y-M-D-L: a lunar day that exists; answers its Gregorian date and the stored text.
  std::optional<DateTime> LunarDay(const QString &text, QString *nlsj) {
    // The text is validated before it is split, so ParseLunarParts only ever sees text that
    // CheckLunarDate accepted.
    if (const auto problem = CheckLunarDate(text, calendar_)) {
      Refuse("--lunar", text, qPrintable(problem->expected));
      return std::nullopt;
    }
    const LunarParts parts = ParseLunarParts(text);
    const auto solar =
        calendar_.ToSolar(LunarDate{parts.year, parts.month, parts.day, parts.leap == 1});
    if (!solar) {
      Refuse("--lunar", text, "a lunar day the calendar has");
      return std::nullopt;
    }
    *nlsj = QStringLiteral("%1-%2-%3-%4")
                .arg(parts.year)
                .arg(parts.month, 2, 10, QLatin1Char('0'))
                .arg(parts.day, 2, 10, QLatin1Char('0'))
                .arg(parts.leap);
    // Only the day is returned, and the time of day is added later in Build.
    return DateTime::FromParts(solar->year, solar->month, solar->day);
  }

  const Options &options_;
  const Clock &clock_;
  const LunarCalendar &calendar_;
  QString error_;
};

// A quick-add text says the whole reminder: another option beside it would be dropped unread.
bool QuickAddAlone(const Options &options, QString *error) {
  // Any value option other than --text or --now is refused, and the first one found is the one
  // named.
  for (const auto &[name, value] : options.values) {
    if (name != QLatin1String("--text") && name != QLatin1String("--now")) {
      *error = QStringLiteral("either --text or %1").arg(name);
      return false;
    }
  }
  // Flags are refused as well, since a quick-add text would leave them unread.
  if (!options.flags.isEmpty()) {
    *error = QStringLiteral("either --text or %1").arg(options.flags.first());
    return false;
  }
  return true;
}

}  // namespace

int RunAddCommand(const CliContext &context) {
  const Options options = ParseOptions(
      context.args, {QStringLiteral("--date"),         QStringLiteral("--lunar"),
                     QStringLiteral("--time"),         QStringLiteral("--countdown"),
                     QStringLiteral("--mode"),         QStringLiteral("--task"),
                     QStringLiteral("--repeat"),       QStringLiteral("--count"),
                     QStringLiteral("--unit"),         QStringLiteral("--skip-weekdays"),
                     QStringLiteral("--advance"),      QStringLiteral("--until"),
                     QStringLiteral("--content"),      QStringLiteral("--sound"),
                     QStringLiteral("--program"),      QStringLiteral("--web"),
                     QStringLiteral("--close-after"),  QStringLiteral("--shutdown-delay"),
                     QStringLiteral("--workday-rule"), QStringLiteral("--late-limit"),
                     QStringLiteral("--text"),         QStringLiteral("--now")},
      {QStringLiteral("--protect"), QStringLiteral("--force"), QStringLiteral("--no-popup"),
       QStringLiteral("--paused"), QStringLiteral("--wake"), QStringLiteral("--notify")});
  // Parsing problems and stray positional words get the usage exit rather than the failure exit.
  if (!options.error.isEmpty()) return Usage(options.error);
  if (!options.positional.isEmpty()) {
    return Usage(QStringLiteral("unexpected argument '%1'").arg(options.positional.first()));
  }
  SystemClock clock;
  CliStore cli(clock);
  std::optional<ReminderRecord> record;
  // With --text the quick-add parser builds the record, and --now, when present, is passed in as
  // its reference moment.
  if (const auto text = Value(options, "--text")) {
    QString error;
    if (!QuickAddAlone(options, &error)) return Usage(error);
    record = QuickAddRecord(*text, Value(options, "--now"), clock, cli.calendar, &error);
    if (!record) return Usage(error);
  } else {
    // Without --text, a --now would otherwise be silently ignored by the builder.
    if (Value(options, "--now")) return Usage(QStringLiteral("--now goes with --text only"));
    AddBuilder builder(options, clock, cli.calendar);
    record = builder.Build();
    if (!record) return Usage(builder.error());
  }
  int code = 0;
  // The record is fully built and checked before the store is opened, so a bad option never
  // touches the data. When no writer is returned, the code it set is returned as is.
  const std::unique_ptr<ReminderWriter> writer = OpenReminderWriter(context, &code);
  if (writer == nullptr) return code;
  std::vector<ReminderRecord> records{std::move(*record)};
  QString error;
  if (!writer->Add(records, &error)) return Fail(error);
  // On success only the new reminder's id is printed, as read back from records after Add.
  Print(stdout, QString::number(records.front().id));
  return 0;
}

int RunDeleteCommand(const CliContext &context) {
  // At most nine digits always fit in an int, so toInt below cannot overflow. 999999999 is the
  // largest id accepted.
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
