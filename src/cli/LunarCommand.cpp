/*
 * Prints the lunar date of each date given as an argument or read from standard input, one
 * tab-separated line per date. Each word is parsed into a SolarDate and converted by
 * LunarCalendar. The line holds the lunar year, month and day, a leap mark, the formatted text and
 * the solar term. A word with no answer gets a message on standard error and, through
 * AnswerEachWord, makes the exit code 1.
 */
#include "cli/CliCommands.h"
#include "cli/CliParsing.h"
#include "lunar/LunarCalendar.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <optional>

namespace quellora::cli {
namespace {

void Write(std::FILE *stream, const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QString IsoDate(const SolarDate &date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year, 4, 10, QLatin1Char('0'))
      .arg(date.month, 2, 10, QLatin1Char('0'))
      .arg(date.day, 2, 10, QLatin1Char('0'));
}

// Strictly YYYY-MM-DD; the calendar itself decides whether the day exists and is in range.
std::optional<SolarDate> ParseDate(const QString &text) {
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  // Positions 4 and 7 are the dashes checked above and the eight others must be digits, so
  // "2024-1-05" is already refused by its length.
  for (const qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
  }
  return SolarDate{text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt()};
}

// Prints the line of one date; false (and a message on standard error) when it has none.
bool PrintDate(const LunarCalendar &calendar, const QString &word) {
  const std::optional<SolarDate> date = ParseDate(word);
  const std::optional<LunarDate> lunar = date ? calendar.ToLunar(*date) : std::nullopt;
  if (!lunar) {
    Write(stderr,
          QStringLiteral("quellora-cli lunar: '%1' is not a date from %2 to %3\n")
              .arg(word, IsoDate(LunarCalendar::FirstDate()), IsoDate(LunarCalendar::LastDate())));
    return false;
  }
  const QString term = calendar.SolarTermName(*date);
  // Seven fields always come in the same order. A day without a solar term gets "-" so that no
  // column is left empty.
  const QStringList fields = {
      word,
      QString::number(lunar->year),
      QString::number(lunar->month),
      QString::number(lunar->day),
      lunar->leap ? QStringLiteral("1") : QStringLiteral("0"),
      calendar.Format(*lunar, QStringLiteral("%Y%S年%M%D")),
      term.isEmpty() ? QStringLiteral("-") : term,
  };
  // Write adds no line end of its own, so it is appended here.
  Write(stdout, fields.join(u'\t') + u'\n');
  return true;
}

}  // namespace

int RunLunarCommand(const CliContext &context) {
  const LunarCalendar calendar;
  // The lambda captures the calendar by reference, and the calendar lives until AnswerEachWord
  // returns.
  return AnswerEachWord(context.args,
                        [&calendar](const QString &word) { return PrintDate(calendar, word); });
}

}  // namespace quellora::cli
