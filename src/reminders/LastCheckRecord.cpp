/*
 * Keeps the second of the last check in a small file: a fixed header line, then the number. Note
 * remembers every second but writes only once it is kWriteEverySeconds or more from the value last
 * written. Flush writes whatever is still pending. Each write fills a sibling temporary file and
 * renames it over the path.
 */
#include "reminders/LastCheckRecord.h"

#include "common/FileDurability.h"

#include <QFile>

#include <cstdio>

namespace quellora {
namespace {

constexpr char kHeader[] = "quellora last check\n";
constexpr qint64 kMostBytes = 200;

}  // namespace

std::optional<qint64> LastCheckRecord::Read() const {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.read(kMostBytes);
  if (!bytes.startsWith(kHeader)) return std::nullopt;
  bool ok = false;
  // sizeof counts the header's terminating null, hence the minus one; trimming drops the trailing
  // newline.
  const qint64 second = bytes.mid(sizeof(kHeader) - 1).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return second;
}

void LastCheckRecord::Note(qint64 second) {
  noted_ = second;
  // The first note takes the written value from disk, so a restart near the stored second does not
  // write at once.
  if (!written_) written_ = Read();
  if (!written_ || qAbs(second - *written_) >= kWriteEverySeconds) Write(second);
}

bool LastCheckRecord::Flush() {
  if (!noted_) return true;
  if (written_ && *written_ == *noted_) return true;
  return Write(*noted_);
}

bool LastCheckRecord::Write(qint64 second) {
  const QString temp = SiblingTempName(path_, QStringLiteral("check"));
  {
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = QByteArray(kHeader) + QByteArray::number(second) + '\n';
    if (file.write(text) != text.size()) {
      file.remove();
      return false;
    }
  }
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path_).constData()) != 0) {
    QFile::remove(temp);
    return false;
  }
  written_ = second;
  return true;
}

}  // namespace quellora
