/*
 * Writes and reads the skin file: a signature, a version and an entry count, then length-prefixed
 * names and values, and a trailing SHA-256. DecodeSkin checks the size, signature and digest
 * before walking the entries with Reader, which refuses any read past the end of the body.
 */
#include "skin/SkinFile.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace quellora {
namespace {

const QByteArray kSignature("QLRSKIN\n", 8);
constexpr quint32 kFormatVersion = 1;
constexpr int kDigestSize = 32;
// Guards against a damaged length making the reader allocate without bound.
constexpr quint32 kMaxNameBytes = 4096;

void AppendU32(QByteArray &out, quint32 v) {
  char buf[4];
  qToBigEndian(v, buf);
  out.append(buf, 4);
}

class Reader {
 public:
  explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
  bool U32(quint32 *v) {
    if (bytes_.size() - pos_ < 4) return false;
    *v = qFromBigEndian<quint32>(bytes_.data() + pos_);
    pos_ += 4;
    return true;
  }
  bool Bytes(quint32 n, QByteArray *out) {
    // The remaining count is never negative, so comparing it as an unsigned 64-bit value is exact
    // for any 32-bit length.
    if (static_cast<quint64>(bytes_.size() - pos_) < n) return false;
    *out = bytes_.sliced(pos_, n).toByteArray();
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  QByteArrayView bytes_;
  qsizetype pos_ = 0;
};

}  // namespace

QByteArray EncodeSkin(const QList<SkinEntry> &entries) {
  QByteArray out = kSignature;
  AppendU32(out, kFormatVersion);
  AppendU32(out, static_cast<quint32>(entries.size()));
  for (const SkinEntry &e : entries) {
    const QByteArray name = e.name.toUtf8();
    AppendU32(out, static_cast<quint32>(name.size()));
    out.append(name);
    AppendU32(out, static_cast<quint32>(e.value.size()));
    out.append(e.value);
  }
  out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
  return out;
}

std::optional<QList<SkinEntry>> DecodeSkin(const QByteArray &bytes) {
  // The shortest file is 48 bytes: 8 of signature, 4 of version, 4 of count and 32 of digest,
  // which is exactly what an empty entry list encodes to.
  if (bytes.size() < kSignature.size() + 8 + kDigestSize || !bytes.startsWith(kSignature)) {
    return std::nullopt;
  }
  const QByteArrayView body = QByteArrayView(bytes).first(bytes.size() - kDigestSize);
  if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.right(kDigestSize)) {
    return std::nullopt;
  }
  // The reader sees only the bytes between the signature and the digest.
  Reader r(body.sliced(kSignature.size()));
  quint32 version = 0;
  quint32 count = 0;
  if (!r.U32(&version) || version != kFormatVersion || !r.U32(&count)) return std::nullopt;
  QList<SkinEntry> entries;
  for (quint32 i = 0; i < count; ++i) {
    quint32 nameSize = 0;
    quint32 valueSize = 0;
    QByteArray name;
    SkinEntry e;
    if (!r.U32(&nameSize) || nameSize > kMaxNameBytes || !r.Bytes(nameSize, &name) ||
        !r.U32(&valueSize) || !r.Bytes(valueSize, &e.value)) {
      return std::nullopt;
    }
    e.name = QString::fromUtf8(name);
    entries.append(std::move(e));
  }
  // Bytes left over after the last entry reject the file, even though the digest matched.
  if (!r.AtEnd()) return std::nullopt;
  return entries;
}

QByteArray SkinColourText(int red, int green, int blue) {
  // Example: (1, 2, 3) gives 1 + 512 + 196608, stored as the text "197121".
  return QByteArray::number(red + green * 256 + blue * 65536);
}

}  // namespace quellora
