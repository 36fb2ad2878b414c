#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quellora {

// The text of an INI file (sections in brackets, key=value lines) kept line by line, so that a
// change rewrites one line and leaves comments and unknown lines alone. Section and key names
// compare case-insensitively; when a section or key occurs twice, the first occurrence is the
// one read and written.
class IniDocument {
 public:
  // No real line comes near this; a longer one is left out unread, so a huge line costs one
  // scan for its end rather than a decode.
  static constexpr qsizetype kMaxLineBytes = 64 * 1024;

  // Accepts any bytes, read line by line: a line of valid UTF-8 as UTF-8, any other as GB18030
  // (files written by the Windows version are GBK). Lines that are no text (control
  // characters, bytes in neither encoding) or longer than kMaxLineBytes, as read or once
  // written in UTF-8, are left out.
  static IniDocument Parse(const QByteArray &bytes);

  // False when Parse left lines out: writing the document back would lose them.
  bool IsText() const { return isText_; }

  std::optional<QString> Value(const QString &section, const QString &key) const;
  // Adds the section or key when missing. Names and values must not contain line breaks.
  void SetValue(const QString &section, const QString &key, const QString &value);
  // UTF-8, one line per entry, "\n" line ends.
  QByteArray ToUtf8() const;

  static bool IsValidSection(const QString &section);
  static bool IsValidKey(const QString &key);
  static bool IsValidValue(const QString &value);

 private:
  struct Location {
    qsizetype sectionLine = -1;  // the header line of the first matching section
    qsizetype keyLine = -1;      // the line of the first matching key in any matching section
  };
  Location Find(const QString &section, const QString &key) const;

  QStringList lines_;
  bool isText_ = true;
};

}  // namespace quellora
