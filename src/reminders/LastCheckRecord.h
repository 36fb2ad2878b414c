#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace quellora {

// The last second the periodic check evaluated, kept in a small file of the home so that the
// next start evaluates what fell due while the program was not running. Written when the second
// noted is a minute or more away from the one on disk, and on demand (at exit, before sleep):
// never on every tick. The file is replaced by a rename, not synced: after a power cut it may be
// a minute behind, which only means that minute is looked at again.
class LastCheckRecord {
 public:
  explicit LastCheckRecord(QString path) : path_(std::move(path)) {}

  // The second on disk; nothing when there is no file or it holds no second.
  std::optional<qint64> Read() const;
  // Remembers the second just evaluated; writes it when the file is a minute or more off.
  void Note(qint64 second);
  // Writes the second noted last when the file does not hold it yet. False when it could not.
  bool Flush();

  const QString &Path() const { return path_; }
  static constexpr qint64 kWriteEverySeconds = 60;

 private:
  bool Write(qint64 second);

  QString path_;
  std::optional<qint64> noted_;
  std::optional<qint64> written_;
};

}  // namespace quellora
