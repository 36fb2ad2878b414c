/*
 * Writes the tool's messages as UTF-8 lines, flattens text to one line for tab-separated output,
 * and turns an error message into the exit code its caller returns.
 */
#include "cli/CliOutput.h"

#include <QByteArray>

namespace quellora::cli {

void Print(std::FILE *stream, const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fputc('\n', stream);
}

QString OneLine(QString text) {
  for (QChar &c : text) {
    // Only tab, line feed and carriage return are replaced, so "a\tb\nc" becomes "a b c".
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

}  // namespace quellora::cli
