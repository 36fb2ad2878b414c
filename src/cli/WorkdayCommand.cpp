/*
 * Implements the workday command: every argument is a date, looked up in a WorkCalendar filled by
 * LoadHomeHolidays. Each date prints as one tab-separated line: the date as typed, a working or
 * rest mark, the day's name, and an asterisk when the facts are guessed.
 */
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliParsing.h"
#include "cli/CliStore.h"
#include "workdays/WorkCalendar.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace quellora::cli {
namespace {

// Prints the line of one date; false (and a message on standard error) when it is none.
bool PrintDay(const WorkCalendar &workdays, const QString &word) {
  const std::optional<DateTime> date = ParseDate(word);
  // A word ParseDate refuses is reported with the holiday year range, and false is returned for
  // it.
  if (!date) {
    Print(stderr, QStringLiteral("quellora-cli workday: '%1' is not a date from %2-01-01 to "
                                 "%3-12-31")
                      .arg(word)
                      .arg(kFirstHolidayYear)
                      .arg(kLastHolidayYear));
    return false;
  }
  const WorkdayFacts facts = workdays.Facts(date->DayNumber());
  // An empty name prints as -, so every printed line keeps at least three fields.
  QStringList fields = {word, facts.working ? QStringLiteral("班") : QStringLiteral("休"),
                        facts.name.isEmpty() ? QStringLiteral("-") : OneLine(facts.name)};
  if (facts.guessed) fields << QStringLiteral("*");
  Print(stdout, fields.join(u'\t'));
  return true;
}

}  // namespace

int RunWorkdayCommand(const CliContext &context) {
  for (const QString &word : context.args) {
    // Any word starting with -- ends the command with the usage text before the calendar is
    // loaded.
    if (word.startsWith(QLatin1String("--"))) {
      return Usage(QStringLiteral("usage: workday [DATE...] or workday --import FILE"));
    }
  }
  WorkCalendar workdays;
  LoadHomeHolidays(context, workdays);
  return AnswerEachWord(context.args,
                        [&workdays](const QString &word) { return PrintDay(workdays, word); });
}

}  // namespace quellora::cli
