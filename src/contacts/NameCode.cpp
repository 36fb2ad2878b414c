/*
 * Turns a name into a short code of lower-case letters and digits, taking each character's pinyin
 * initial from a packed table of 5-bit codes that are looked up by code-point range.
 */
#include "contacts/NameCode.h"

#include "contacts/PinyinTable.h"

#include <QList>
#include <QStringView>

namespace quellora {

char PinyinInitial(char32_t codePoint) {
  using namespace detail;
  for (int i = 0; i < kPinyinRangeCount; ++i) {
    const PinyinRange &r = kPinyinRanges[i];
    // The ranges are read as ascending, so a code point below this range's first lies in no later
    // range and the search stops.
    if (codePoint < r.first) return 0;
    if (codePoint > r.last) continue;
    const unsigned bit = (r.offset + static_cast<unsigned>(codePoint - r.first)) * 5;
    // Two bytes are joined because a 5-bit code can cross a byte boundary: bit 15 lies in byte 1
    // at shift 7, so the code runs on into byte 2.
    const unsigned pair = kPinyinCodes[bit / 8] | (kPinyinCodes[bit / 8 + 1] << 8);
    const unsigned code = (pair >> (bit % 8)) & 0x1F;
    return code == 0 ? 0 : static_cast<char>('a' + code - 1);
  }
  return 0;
}

QString NameCode(const QString &name) {
  QString code;
  for (const uint original : QStringView(name).toUcs4()) {
    char32_t c = QChar::toLower(static_cast<char32_t>(original));
    // Full-width Latin letters and digits count as their half-width forms.
    if (c >= U'\uFF10' && c <= U'\uFF5A') c = c - U'\uFF10' + U'0';
    if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z')) {
      code += QChar(static_cast<char16_t>(c));
    } else if (const char initial = PinyinInitial(c); initial != 0) {
      code += QLatin1Char(initial);
    }
  }
  return code;
}

}  // namespace quellora
