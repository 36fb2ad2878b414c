#pragma once

namespace quellora::detail {

// The generated table of pinyin initials (see tools/pinyin): code points first..last take 5 bits
// each from bit 5 * (offset + code point - first) of kPinyinCodes; 0 means no reading, 1..26
// the letters a..z.
struct PinyinRange {
  char32_t first;
  char32_t last;
  unsigned offset;
};

extern const PinyinRange kPinyinRanges[];
extern const int kPinyinRangeCount;
extern const unsigned char kPinyinCodes[];

}  // namespace quellora::detail
