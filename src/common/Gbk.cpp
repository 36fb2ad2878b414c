#include "common/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace quellora {
namespace {

class Iconv {
 public:
  Iconv(const char *to, const char *from) : handle_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Valid()) iconv_close(handle_);
  }
  Iconv(const Iconv &) = delete;
  Iconv &operator=(const Iconv &) = delete;

  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of input; an invalid or incomplete sequence is replaced by `replacement`
  // (already in the target encoding) and skipped by `skip` input bytes.
  QByteArray Convert(const QByteArray &input, const QByteArray &replacement, size_t skip) {
    QByteArray out;
    if (!Valid() || input.isEmpty()) return out;
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> in(input.begin(), input.end());
    char *inPtr = in.data();
    size_t inLeft = in.size();
    std::vector<char> buffer(input.size() * 4 + 16);
    while (inLeft > 0) {
      char *outPtr = buffer.data();
      size_t outLeft = buffer.size();
      const size_t rc = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace and step over the offending bytes.
      out.append(replacement);
      const size_t step = std::min(skip, inLeft);
      inPtr += step;
      inLeft -= step;
    }
    char *outPtr = buffer.data();
    size_t outLeft = buffer.size();
    iconv(handle_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
    return out;
  }

 private:
  iconv_t handle_;
};

}  // namespace

QByteArray ToGbk(const QString &text) {
  Iconv conv("GB18030", "UTF-8");
  // Lone surrogates are the only UTF-8 output of QString that GB18030 cannot take; a '?'
  // stands for each such byte.
  return conv.Convert(text.toUtf8(), QByteArray("?"), 1);
}

QString FromGbk(const QByteArray &bytes) {
  Iconv conv("UTF-8", "GB18030");
  return QString::fromUtf8(conv.Convert(bytes, QByteArray("\xEF\xBF\xBD"), 1));
}

int GbkByteCount(const QString &text) { return static_cast<int>(ToGbk(text).size()); }

QString GbkCut(const QString &text, int maxBytes) {
  if (maxBytes <= 0) return QString();
  if (text.size() <= maxBytes / 4) return text;  // no character takes more than 4 bytes
  const QByteArray gbk = ToGbk(text);
  if (gbk.size() <= maxBytes) return text;
  // Every code point becomes one GB18030 sequence whose length its first two bytes tell:
  // 1 byte below 0x80, 4 bytes when the second byte is a digit, else 2.
  qsizetype used = 0;
  qsizetype i = 0;
  while (i < text.size() && used < gbk.size()) {
    const qsizetype chars =
        text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2
                                                                                               : 1;
    const auto first = static_cast<unsigned char>(gbk.at(used));
    qsizetype bytes = 1;
    if (first >= 0x80) {
      const bool four = used + 1 < gbk.size() && gbk.at(used + 1) >= '0' && gbk.at(used + 1) <= '9';
      bytes = four ? 4 : 2;
    }
    if (used + bytes > maxBytes) break;
    used += bytes;
    i += chars;
  }
  return text.left(i);
}

}  // namespace quellora
