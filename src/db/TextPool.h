#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace quellora {

// The texts of a result kept as UTF-8 end to end in one buffer: SQLite hands them over as
// UTF-8 and takes them back the same way, so only a read by the caller builds a QString, and a
// large result does not pay for one heap string per cell.
class TextPool {
 public:
  qint64 Add(const char *utf8, qsizetype bytes) {
    const qint64 index = static_cast<qint64>(spans_.size());
    spans_.emplace_back(static_cast<qint64>(bytes_.size()), bytes);
    bytes_.insert(bytes_.end(), utf8, utf8 + bytes);
    return index;
  }
  qint64 Add(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    return Add(utf8.constData(), utf8.size());
  }

  std::pair<const char *, qsizetype> Utf8(qint64 index) const {
    const auto &[offset, size] = spans_[static_cast<size_t>(index)];
    return {bytes_.data() + offset, size};
  }
  QString Text(qint64 index) const {
    const auto [data, size] = Utf8(index);
    return QString::fromUtf8(data, size);
  }

  void Shrink() {
    bytes_.shrink_to_fit();
    spans_.shrink_to_fit();
  }

 private:
  std::vector<char> bytes_;
  std::vector<std::pair<qint64, qsizetype>> spans_;  // offset and length in bytes_
};

}  // namespace quellora
