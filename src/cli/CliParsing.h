#pragma once

#include "common/DateTime.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace quellora::cli {

// "from 1901 to 2049": the years a date given on the command line may fall in.
QString YearsText();

// YYYY-MM-DD, a day that exists in those years.
std::optional<DateTime> ParseDate(QStringView text);
// hh:mm:ss as seconds; with `anyHours` (a countdown) the parts are not limited to a clock: like
// the editor's countdown boxes, minutes and seconds may run to 99.
std::optional<qint64> ParseTime(const QString &text, bool anyHours);
// "YYYY-MM-DD hh:mm:ss".
std::optional<DateTime> ParseMoment(const QString &text);

// Calls `answer` for each word of `args` or, when there is none, for each non-blank line of
// standard input, as the per-date commands take their dates. 0 when every call answered, else 1.
int AnswerEachWord(const QStringList &args, const std::function<bool(const QString &)> &answer);

// Options and their values, in order; "--name=value" and "--name value" both work. An option
// that takes a value may be given once: a second one is an error.
struct Options {
  QList<QPair<QString, QString>> values;
  QStringList flags;
  QStringList positional;
  QString error;
};

Options ParseOptions(const QStringList &args, const QStringList &withValue,
                     const QStringList &flags);
// The value given for the option.
std::optional<QString> Value(const Options &options, const char *name);

}  // namespace quellora::cli
