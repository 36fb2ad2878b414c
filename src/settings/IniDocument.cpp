#include "settings/IniDocument.h"

#include "common/Gbk.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <optional>

namespace quellora {
namespace {

std::optional<QString> DecodeUtf8(QByteArrayView bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return std::nullopt;
  return text;
}

// Tab, line and page ends and the DOS end-of-file mark occur in text files; other control
// characters do not.
bool HasControlCharacters(QByteArrayView line) {
  for (const char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != '\v' && u != 0x1a) return true;
    if (u == 0x7f) return true;
  }
  return false;
}

// The line without the byte-order marks that may start it (files joined together): the UTF-8
// decoder drops one and keeps the rest, so a line kept with them would read differently once
// written back, and a section header behind two of them would become one only then.
QString WithoutLeadingMarks(const QString &text) {
  qsizetype marks = 0;
  while (marks < text.size() && text.at(marks) == QChar::ByteOrderMark) ++marks;
  return text.sliced(marks);
}

// Decided line by line: a file we wrote in UTF-8 that gained a damaged line, or lines a GBK
// editor added, must not have its other Chinese values misread and then written back wrong.
// nullopt for a line that is no text: control characters, or bytes in neither encoding.
std::optional<QString> DecodeLine(QByteArrayView line) {
  if (HasControlCharacters(line)) return std::nullopt;
  if (std::optional<QString> utf8 = DecodeUtf8(line)) return WithoutLeadingMarks(*utf8);
  QString text = WithoutLeadingMarks(FromGbk(line.toByteArray()));
  if (text.contains(QChar::ReplacementCharacter)) return std::nullopt;
  // Written back in UTF-8 a GBK line grows by half: one over the limit then would be left out
  // of the file we wrote ourselves.
  if (text.toUtf8().size() > IniDocument::kMaxLineBytes) return std::nullopt;
  return text;
}

// "[name]" with anything after the closing bracket ignored; nullopt for a line that is no header.
std::optional<QString> SectionOf(const QString &line) {
  const QString t = line.trimmed();
  if (!t.startsWith(u'[')) return std::nullopt;
  const qsizetype close = t.indexOf(u']');
  if (close < 0) return std::nullopt;
  return t.mid(1, close - 1).trimmed();
}

struct Entry {
  QString key;
  QString value;
};

std::optional<Entry> EntryOf(const QString &line) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq <= 0) return std::nullopt;
  const QString key = line.left(eq).trimmed();
  if (key.isEmpty() || key.startsWith(u';')) return std::nullopt;
  QString value = line.mid(eq + 1).trimmed();
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    value = value.mid(1, value.size() - 2);
  }
  return Entry{key, value};
}

bool SameName(const QString &a, const QString &b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(const QString &s) {
  return s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(0));
}

}  // namespace

IniDocument IniDocument::Parse(const QByteArray &bytes) {
  IniDocument doc;
  QByteArrayView data = bytes;
  if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
  qsizetype start = 0;
  while (start < data.size()) {
    qsizetype end = data.indexOf('\n', start);
    if (end < 0) end = data.size();
    QByteArrayView line = data.sliced(start, end - start);
    start = end + 1;
    if (line.endsWith('\r')) line.chop(1);
    std::optional<QString> text;
    if (line.size() <= kMaxLineBytes) text = DecodeLine(line);
    if (text) {
      doc.lines_.append(*text);
    } else {
      doc.isText_ = false;
    }
  }
  return doc;
}

IniDocument::Location IniDocument::Find(const QString &section, const QString &key) const {
  Location loc;
  bool inSection = false;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const QString &line = lines_.at(i);
    if (const auto name = SectionOf(line)) {
      inSection = SameName(*name, section);
      if (inSection && loc.sectionLine < 0) loc.sectionLine = i;
      continue;
    }
    if (!inSection) continue;
    const auto entry = EntryOf(line);
    if (entry && SameName(entry->key, key)) {
      loc.keyLine = i;
      return loc;
    }
  }
  return loc;
}

std::optional<QString> IniDocument::Value(const QString &section, const QString &key) const {
  const Location loc = Find(section, key);
  if (loc.keyLine < 0) return std::nullopt;
  return EntryOf(lines_.at(loc.keyLine))->value;
}

void IniDocument::SetValue(const QString &section, const QString &key, const QString &value) {
  const QString newLine = key + u'=' + value;
  const Location loc = Find(section, key);
  if (loc.keyLine >= 0) {
    lines_[loc.keyLine] = newLine;
    return;
  }
  if (loc.sectionLine >= 0) {
    // After the last entry of the first matching section, before any blank lines that end it.
    qsizetype insertAt = loc.sectionLine + 1;
    for (qsizetype i = loc.sectionLine + 1; i < lines_.size(); ++i) {
      if (SectionOf(lines_.at(i))) break;
      if (!lines_.at(i).trimmed().isEmpty()) insertAt = i + 1;
    }
    lines_.insert(insertAt, newLine);
    return;
  }
  lines_.append(u'[' + section + u']');
  lines_.append(newLine);
}

QByteArray IniDocument::ToUtf8() const {
  QByteArray out;
  for (const QString &line : lines_) {
    out += line.toUtf8();
    out += '\n';
  }
  return out;
}

bool IniDocument::IsValidSection(const QString &section) {
  return !section.trimmed().isEmpty() && section.trimmed() == section && !HasLineBreak(section) &&
         !section.contains(u']');
}

bool IniDocument::IsValidKey(const QString &key) {
  return !key.trimmed().isEmpty() && key.trimmed() == key && !HasLineBreak(key) &&
         !key.contains(u'=') && !key.startsWith(u'[') && !key.startsWith(u';');
}

bool IniDocument::IsValidValue(const QString &value) {
  // Counted in UTF-16 units, at most three bytes each, so the line surely fits the limit.
  return !HasLineBreak(value) && value.size() <= kMaxLineBytes / 4;
}

}  // namespace quellora
