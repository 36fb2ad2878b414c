/*
 * Turns a line of quick-add text into a reminder and prints the add options that would store it,
 * for the parse command. QuickAddRecord fixes the moment the text is read against (a given --now
 * or the clock's second), parses, then runs the validator. AddOptionsOf writes the record's
 * columns back as option words, and RunParseCommand joins them with blanks on standard output.
 */
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliParsing.h"
#include "cli/QuickAddText.h"
#include "common/Clock.h"
#include "lunar/LunarCalendar.h"
#include "reminders/QuickAdd.h"
#include "reminders/ReminderValidator.h"

#include <QRegularExpression>

namespace quellora::cli {
namespace {

// A value as a shell reads it back: bare when no character of it means something to a shell.
QString ShellWord(const QString &value) {
  // Whitespace, a quote, a backslash or any listed shell character sends the value to quoting; an
  // empty value also fails, since + needs one character, and comes out as ''.
  static const QRegularExpression plain(QStringLiteral("^[^\\s'\"\\\\$`!*?;&|<>(){}\\[\\]#~]+$"));
  if (plain.match(value).hasMatch()) return value;
  QString quoted = value;
  // Inside single quotes only the quote itself is special: each one closes the quote, adds an
  // escaped quote and reopens, so it's becomes 'it'\''s'.
  quoted.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + quoted + u'\'';
}

QString ModeName(ReminderMode mode) {
  static const char *const kNames[] = {"once", "daily", "weekly", "monthly", "yearly", "loop"};
  const int code = static_cast<int>(mode);
  // Codes 0 to 5 follow the order the add command's --mode choice uses; any other code is written
  // as its number.
  return code >= 0 && code <= 5 ? QLatin1String(kNames[code]) : QString::number(code);
}

}  // namespace

std::optional<ReminderRecord> QuickAddRecord(const QString &text,
                                             const std::optional<QString> &nowText,
                                             const Clock &clock, const LunarCalendar &calendar,
                                             QString *error) {
  // Rebuilt from whole seconds, so any fraction of the clock's now is dropped.
  DateTime now = DateTime::FromTotalSeconds(clock.Now().TotalSeconds());
  if (nowText) {
    const auto given = ParseMoment(*nowText);
    if (!given) {
      *error = QStringLiteral("invalid --now value '%1': expected a moment \"YYYY-MM-DD hh:mm:ss\"")
                   .arg(*nowText);
      return std::nullopt;
    }
    now = *given;
  }
  QuickAddResult result = ParseQuickAdd(text, now, calendar);
  if (!result.record) {
    *error = result.error;
    return std::nullopt;
  }
  if (const auto problem = CheckReminder(*result.record, calendar)) {
    *error = ReminderProblemText(*problem);
    return std::nullopt;
  }
  return result.record;
}

QStringList AddOptionsOf(const ReminderRecord &r) {
  QStringList options;
  if (r.IsLunar()) {
    options << QStringLiteral("--lunar") << r.nlsj;
  } else {
    options << QStringLiteral("--date") << FormatDateTime(r.ksdate, DateTimeFormat::Date);
  }
  options << QStringLiteral("--time") << FormatDateTime(r.ksdate, DateTimeFormat::Time);
  options << QStringLiteral("--mode") << ModeName(r.txfs);
  // Only a loop carries its repeat and unit; the unit goes out as its numeric code, which --unit
  // reads as a number.
  if (r.txfs == ReminderMode::Loop) {
    options << QStringLiteral("--repeat") << QString::number(r.cfsj) << QStringLiteral("--unit")
            << QString::number(static_cast<int>(r.cfdw));
  }
  if (!r.txgl.isEmpty()) options << QStringLiteral("--skip-weekdays") << r.txgl;
  // Only the workdays-only rule has an option to write.
  if (r.jjgz == WorkdayRule::WorkdaysOnly) {
    options << QStringLiteral("--workday-rule") << QStringLiteral("workdays");
  }
  if (r.tqsj > 0) options << QStringLiteral("--advance") << QString::number(r.tqsj);
  // Only the content is quoted; the lunar text, dates, times and skip list go out as they stand.
  options << QStringLiteral("--content") << ShellWord(r.txnr);
  return options;
}

int RunParseCommand(const CliContext &context) {
  const Options options = ParseOptions(context.args, {QStringLiteral("--now")}, {});
  if (!options.error.isEmpty()) return Usage(options.error);
  if (options.positional.size() != 1) {
    return Usage(QStringLiteral("usage: parse [--now \"YYYY-MM-DD hh:mm:ss\"] TEXT"));
  }
  SystemClock clock;
  const LunarCalendar calendar;
  QString error;
  const auto record =
      QuickAddRecord(options.positional.first(), Value(options, "--now"), clock, calendar, &error);
  if (!record) return Usage(error);
  Print(stdout, AddOptionsOf(*record).join(u' '));
  return 0;
}

}  // namespace quellora::cli
