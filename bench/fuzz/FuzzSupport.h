#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quellora::fuzz {

inline QByteArray BytesOf(const std::uint8_t *data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A property every input must keep; a broken one ends the run as a crash, so that libFuzzer
// keeps the input that broke it.
inline void Require(bool holds, const char *what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

// A folder of the process for the files a target writes, emptied before every input; it lives
// under TMPDIR (run.sh points that at memory, so that writing files costs no disk).
class Scratch {
 public:
  // The folder, emptied.
  QString Fresh() {
    QDir dir(dir_.path());
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      if (entry.isDir() && !entry.isSymLink()) {
        QDir(entry.filePath()).removeRecursively();
      } else {
        QFile::remove(entry.filePath());
      }
    }
    return dir_.path();
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace quellora::fuzz
