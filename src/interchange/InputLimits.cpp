/*
 * Screens bytes before any parser sees them. CheckTextInput tests size, emptiness, NUL bytes,
 * UTF-8 and physical line length. CheckCalendarInput runs that first, then unfolds continuation
 * lines itself and feeds each whole content line to a checker. The checker follows BEGIN:/END:
 * nesting, counts components and refuses TRIGGER or DURATION values with long digit runs. The
 * first problem found is returned as English text and ends the scan.
 */
#include "interchange/InputLimits.h"

#include <vector>

namespace quellora {
namespace {

// Whole mebibytes, rounded down, so the default bound of 2 GiB minus one byte prints as 2047.
QString Mebibytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

// A physical line without its line break.
QByteArrayView Trimmed(QByteArrayView line) {
  while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n')) line.chop(1);
  return line;
}

// The size test comes first, so first() is never asked for more bytes than the line has.
bool StartsWithWord(QByteArrayView line, QByteArrayView word) {
  return line.size() >= word.size() &&
         QByteArrayView(line.first(word.size())).compare(word, Qt::CaseInsensitive) == 0;
}

// A duration whose fields a reader cannot hold: it keeps each in 32 bits and wraps a longer one
// around without a word, so that "-P99999999999W" would read as another advance.
std::optional<QString> CheckDuration(QByteArrayView line, qsizetype lineNumber) {
  if (!StartsWithWord(line, "TRIGGER") && !StartsWithWord(line, "DURATION")) return std::nullopt;
  // The value is taken after the last colon, so colons in parameters before it do not matter.
  const qsizetype colon = line.lastIndexOf(':');
  if (colon < 0) return std::nullopt;
  qsizetype digits = 0;
  for (const char c : line.sliced(colon + 1)) {
    // Counts the current run of digits, and any other character restarts it: "P123456789D" passes,
    // "P1234567890D" (ten digits) is refused, and nine digits stay below 2^31.
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 9) {
      return QStringLiteral("line %1: the duration %2 is longer than a reminder can hold")
          .arg(lineNumber)
          .arg(QString::fromUtf8(line.sliced(colon + 1)).left(40));
    }
  }
  return std::nullopt;
}

}  // namespace

QByteArray WithoutByteOrderMark(const QByteArray &bytes) {
  // Removes only the UTF-8 mark EF BB BF, and only at the very start.
  return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

std::optional<QString> CheckTextInput(const QByteArray &bytes, const InputLimits &limits) {
  if (bytes.size() > limits.maxBytes) {
    return QStringLiteral("the file is larger than %1 MiB").arg(Mebibytes(limits.maxBytes));
  }
  // A file holding only a byte-order mark and whitespace counts as empty.
  if (WithoutByteOrderMark(bytes).trimmed().isEmpty()) return QStringLiteral("the file is empty");
  if (bytes.contains('\0')) return QStringLiteral("the file holds binary data (a NUL byte)");
  if (!QByteArrayView(bytes).isValidUtf8()) return QStringLiteral("the file is not UTF-8 text");
  qsizetype lineNumber = 0;
  qsizetype from = 0;
  while (from < bytes.size()) {
    ++lineNumber;
    // A line's length includes a trailing '\r' but not the '\n'; a last line without '\n' runs to
    // the end of the data.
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
  const QByteArrayView text =
      QByteArrayView(bytes).sliced(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
  std::vector<QByteArray> open;
  int components = 0;
  bool first = true;
  // One content line as the parser will see it, with the number of its first physical line.
  const auto check = [&](QByteArrayView line, qsizetype lineNumber) -> std::optional<QString> {
    if (line.isEmpty()) return std::nullopt;
    // Blank lines return before this test, so blank lines ahead of BEGIN:VCALENDAR are allowed.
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
      // Counts the blocks already open; with the default 6, a seventh nested BEGIN: is refused.
      if (static_cast<int>(open.size()) >= limits.maxDepth) {
        return QStringLiteral("line %1: components are nested deeper than %2 levels")
            .arg(lineNumber)
            .arg(limits.maxDepth);
      }
      if (!open.empty() && line.size() == 15 &&
          line.compare("BEGIN:VCALENDAR", Qt::CaseInsensitive) == 0) {
        return QStringLiteral("line %1: a calendar inside a calendar").arg(lineNumber);
      }
      // Names are upper-cased so that begin:vevent is closed by END:VEVENT.
      open.push_back(line.sliced(6).toByteArray().toUpper());
    } else if (StartsWithWord(line, "END:")) {
      const QByteArray name = line.sliced(4).toByteArray().toUpper();
      if (open.empty() || open.back() != name) {
        return QStringLiteral("line %1: END:%2 does not close the open component")
            .arg(lineNumber)
            .arg(QString::fromUtf8(name));
      }
      open.pop_back();
    } else if (auto problem = CheckDuration(line, lineNumber)) {
      return problem;
    }
    return std::nullopt;
  };
  // Physical lines that start with a blank continue the one before; only a continued line is
  // copied to be joined.
  QByteArrayView pending;
  QByteArray joined;
  bool isJoined = false;
  qsizetype pendingNumber = 0;
  qsizetype physical = 0;
  // from <= text.size() lets a last line without '\n' be read, and atEnd stops the loop after it.
  for (qsizetype from = 0; from <= text.size();) {
    ++physical;
    qsizetype end = text.indexOf('\n', from);
    if (end < 0) end = text.size();
    const QByteArrayView line = Trimmed(text.sliced(from, end - from));
    const bool atEnd = end >= text.size();
    from = end + 1;
    // A line that starts with a space or tab continues the pending one, minus its first blank.
    // With nothing pending (pendingNumber 0), a blank-led first line stands as its own line.
    if (pendingNumber != 0 && !line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
      if (!isJoined) {
        // The first continuation copies the pending view and later ones append, so only folded
        // lines are copied.
        joined = pending.toByteArray();
        isJoined = true;
      }
      joined += line.sliced(1);
      // Checked as the line grows, so a long run of continuations stops at the bound.
      if (joined.size() > limits.maxUnfoldedBytes) {
        return QStringLiteral("line %1 is longer than %2 bytes once unfolded")
            .arg(pendingNumber)
            .arg(limits.maxUnfoldedBytes);
      }
    } else {
      if (pendingNumber != 0) {
        // A new line completes the pending one, which is checked under the number of its first
        // physical line.
        if (auto problem = check(isJoined ? QByteArrayView(joined) : pending, pendingNumber)) {
          return problem;
        }
      }
      pending = line;
      isJoined = false;
      pendingNumber = physical;
    }
    if (atEnd) break;
  }
  // The last pending line has no successor to complete it, so it is checked here.
  if (pendingNumber != 0) {
    if (auto problem = check(isJoined ? QByteArrayView(joined) : pending, pendingNumber)) {
      return problem;
    }
  }
  // Blocks still open mean the stream was cut short; the innermost one is named.
  if (!open.empty()) {
    return QStringLiteral("the file ends inside %1 (it is cut short)")
        .arg(QString::fromUtf8(open.back()));
  }
  return std::nullopt;
}

}  // namespace quellora
