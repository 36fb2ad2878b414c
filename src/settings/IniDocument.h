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
  // Accepts any bytes: valid UTF-8 is read as UTF-8; a file that is not is read line by line,
  // each line that is no valid UTF-8 as GB18030 (files written by the Windows version are GBK).
  static IniDocument Parse(const QByteArray &bytes);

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
};

}  // namespace quellora
