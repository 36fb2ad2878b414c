#include "interchange/InputLimits.h"

#include <QStringDecoder>

#include <vector>

namespace quellora {
namespace {

QString Mebibytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

// A physical line without its line break.
QByteArrayView Trimmed(QByteArrayView line) {
  while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n')) line.chop(1);
  return line;
}

bool StartsWithWord(QByteArrayView line, QByteArrayView word) {
  return line.size() >= word.size() &&
         QByteArrayView(line.first(word.size())).compare(word, Qt::CaseInsensitive) == 0;
}

}  // namespace

QByteArray WithoutByteOrderMark(const QByteArray &bytes) {
  return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

std::optional<QString> CheckTextInput(const QByteArray &bytes, const InputLimits &limits) {
  if (bytes.size() > limits.maxBytes) {
    return QStringLiteral("the file is larger than %1 MiB").arg(Mebibytes(limits.maxBytes));
  }
  if (WithoutByteOrderMark(bytes).trimmed().isEmpty()) return QStringLiteral("the file is empty");
  if (bytes.contains('\0')) return QStringLiteral("the file holds binary data (a NUL byte)");
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return QStringLiteral("the file is not UTF-8 text");
  qsizetype lineNumber = 0;
  qsizetype from = 0;
  while (from < bytes.size()) {
    ++lineNumber;
    qsizetype end = bytes.indexOf('\n', from);
    if (end < 0) end = bytes.size();
    if (end - from > limits.maxLineBytes) {
      return QStringLiteral("line %1 is longer than %2 bytes")
          .arg(lineNumber)
          .arg(limits.maxLineBytes);
    }
    from = end + 1;
  }
  return std::nullopt;
}

std::optional<QString> CheckCalendarInput(const QByteArray &bytes, const InputLimits &limits) {
  if (auto problem = CheckTextInput(bytes, limits)) return problem;
  const QByteArray text = WithoutByteOrderMark(bytes);
  // Content lines as the parser will see them: a physical line that starts with a blank
  // continues the one before.
  struct Logical {
    qsizetype number;
    QByteArray text;
  };
  std::vector<Logical> lines;
  qsizetype physical = 0;
  for (qsizetype from = 0; from < text.size();) {
    ++physical;
    qsizetype end = text.indexOf('\n', from);
    if (end < 0) end = text.size();
    const QByteArrayView line = Trimmed(QByteArrayView(text).sliced(from, end - from));
    from = end + 1;
    if (!lines.empty() && !line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
      lines.back().text += line.sliced(1);
      if (lines.back().text.size() > limits.maxUnfoldedBytes) {
        return QStringLiteral("line %1 is longer than %2 bytes once unfolded")
            .arg(lines.back().number)
            .arg(limits.maxUnfoldedBytes);
      }
    } else {
      lines.push_back(Logical{physical, line.toByteArray()});
    }
  }
  std::vector<QByteArray> open;
  int components = 0;
  bool first = true;
  for (const Logical &logical : lines) {
    const QByteArrayView line = logical.text;
    const qsizetype lineNumber = logical.number;
    if (line.isEmpty()) continue;
    if (first) {
      first = false;
      if (line.compare("BEGIN:VCALENDAR", Qt::CaseInsensitive) != 0) {
        return QStringLiteral(
            "the file is not an iCalendar file (it does not begin with "
            "BEGIN:VCALENDAR)");
      }
    }
    if (StartsWithWord(line, "BEGIN:")) {
      if (++components > limits.maxComponents) {
        return QStringLiteral("the file holds more than %1 calendar components")
            .arg(limits.maxComponents);
      }
      if (static_cast<int>(open.size()) >= limits.maxDepth) {
        return QStringLiteral("line %1: components are nested deeper than %2 levels")
            .arg(lineNumber)
            .arg(limits.maxDepth);
      }
      if (!open.empty() && line.size() == 15 &&
          line.compare("BEGIN:VCALENDAR", Qt::CaseInsensitive) == 0) {
        return QStringLiteral("line %1: a calendar inside a calendar").arg(lineNumber);
      }
      open.push_back(line.sliced(6).toByteArray().toUpper());
    } else if (StartsWithWord(line, "END:")) {
      const QByteArray name = line.sliced(4).toByteArray().toUpper();
      if (open.empty() || open.back() != name) {
        return QStringLiteral("line %1: END:%2 does not close the open component")
            .arg(lineNumber)
            .arg(QString::fromUtf8(name));
      }
      open.pop_back();
    }
  }
  if (!open.empty()) {
    return QStringLiteral("the file ends inside %1 (it is cut short)")
        .arg(QString::fromUtf8(open.back()));
  }
  return std::nullopt;
}

}  // namespace quellora
