/*
 * Turns command-line words into dates, clock times, moments and option lists, and feeds words or
 * input lines one at a time to a command's answer. ParseMoment splits its text on spaces and hands
 * the two halves to ParseDate and ParseTime. ParseOptions sorts words into positional words, flags
 * and values, and uses Value to find duplicates. AnswerEachWord keeps calling after a failed
 * answer and only then returns 1.
 */
#include "cli/CliParsing.h"

#include "reminders/ReminderValidator.h"

#include <QRegularExpression>

#include <cstdio>
#include <iostream>
#include <string>

namespace quellora::cli {
namespace {

// Exactly `count` ASCII digits at `from`.
bool Digits(QStringView text, qsizetype from, qsizetype count, int *value) {
  // The length check comes first so the indexing below stays in range; with the two- and
  // four-digit counts used here, n stays far below int's limit.
  if (from + count > text.size()) return false;
  int n = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
  }
  *value = n;
  return true;
}

}  // namespace

QString YearsText() {
  return QStringLiteral("from %1 to %2").arg(kFirstCalendarYear).arg(kLastCalendarYear);
}

std::optional<DateTime> ParseDate(QStringView text) {
  int y = 0, m = 0, d = 0;
  // Only the shape is tested here: "2024-02-30" passes it and is then refused below by the day
  // check against DaysInMonth.
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-' || !Digits(text, 0, 4, &y) ||
      !Digits(text, 5, 2, &m) || !Digits(text, 8, 2, &d)) {
    return std::nullopt;
  }
  if (!InCalendarYears(y) || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) {
    return std::nullopt;
  }
  return DateTime::FromParts(y, m, d);
}

std::optional<qint64> ParseTime(const QString &text, bool anyHours) {
  // Hours may have up to six digits, so with anyHours "100:99:99" is accepted and gives 100*3600 +
  // 99*60 + 99 = 365999 seconds.
  static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6}):(\\d{1,2}):(\\d{1,2})$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const qint64 h = match.captured(1).toLongLong(), m = match.captured(2).toLongLong(),
               s = match.captured(3).toLongLong();
  // For a clock time the hour text must also have at most two digits, so "007:00:00" is refused
  // even though its value is 7.
  if (!anyHours && (h > 23 || match.captured(1).size() > 2 || m > 59 || s > 59)) {
    return std::nullopt;
  }
  return h * 3600 + m * 60 + s;
}

std::optional<DateTime> ParseMoment(const QString &text) {
  // Runs of spaces around or between the halves are skipped, so " 2024-01-05  08:30:00 " parses; a
  // tab between them leaves one part and fails.
  const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 2) return std::nullopt;
  const auto date = ParseDate(parts[0]);
  const auto time = ParseTime(parts[1], false);
  if (!date || !time) return std::nullopt;
  // The time's seconds are added to the parsed day, for example 30600 for 08:30:00.
  return date->AddSeconds(*time);
}

Options ParseOptions(const QStringList &args, const QStringList &withValue,
                     const QStringList &flags) {
  Options options;
  for (qsizetype i = 0; i < args.size(); ++i) {
    QString word = args[i];
    // Any word without a leading "--" is positional, including "-" and words with a single dash.
    if (!word.startsWith(QLatin1String("--"))) {
      options.positional << word;
      continue;
    }
    QString value;
    bool hasValue = false;
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    // Only the first '=' splits the word, so "--title=a=b" gives the value "a=b".
    if (equals > 0) {
      value = word.mid(equals + 1);
      word = word.left(equals);
      hasValue = true;
    }
    // A flag written with "=value" is not taken as a flag: it is checked as a value option
    // instead, and otherwise reported as unknown.
    if (flags.contains(word) && !hasValue) {
      options.flags << word;
    } else if (withValue.contains(word)) {
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          options.error = QStringLiteral("%1 needs a value").arg(word);
          return options;
        }
        // The next word is taken as it stands, even if it starts with "--": "--title --debug"
        // gives the value "--debug".
        value = args[++i];
      }
      // Two values for one thing: keeping either would drop the other without a word.
      if (Value(options, qPrintable(word))) {
        options.error = QStringLiteral("%1 is given twice").arg(word);
        return options;
      }
      // Each error returns at once, and whatever was parsed before it stays in the result next to
      // the error text.
      options.values.append({word, value});
    } else {
      options.error = QStringLiteral("unknown option %1").arg(word);
      return options;
    }
  }
  return options;
}

std::optional<QString> Value(const Options &options, const char *name) {
  for (const auto &[key, value] : options.values) {
    // The first match is returned; ParseOptions refuses a second value, so there is only one.
    if (key == QLatin1String(name)) return value;
  }
  return std::nullopt;
}

int AnswerEachWord(const QStringList &args, const std::function<bool(const QString &)> &answer) {
  bool allAnswered = true;
  if (!args.isEmpty()) {
    // The &= still calls answer for every word after a failure. Argument words are trimmed but
    // still passed when blank, whereas blank input lines are skipped.
    for (const QString &word : args) allAnswered &= answer(word.trimmed());
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      const QString word = QString::fromUtf8(line).trimmed();
      if (!word.isEmpty()) allAnswered &= answer(word);
    }
  }
  // Flushes the answers before the exit code goes back to the caller.
  std::fflush(stdout);
  return allAnswered ? 0 : 1;
}

}  // namespace quellora::cli
