#include "contacts/NameCode.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

TEST(NameCodeTest, InitialsOfReadingsWithLatinLettersAndDigitsKept) {
  struct Case {
    const char *name;
    const char *code;
  };
  const Case cases[] = {
      {"张三", "zs"},
      {"欧阳修", "oyx"},      // a reading that starts with a vowel
      {"爱", "a"},            // first letter under a tone mark (ài)
      {"行长", "xz"},         // the first reading of each (xíng, zhǎng)
      {"Li Lei", "lilei"},    // lower case; the blank has no reading
      {"ＡＢ１２", "ab12"},   // full-width letters and digits
      {"王2小明B", "w2xmb"},  // mixed
      {"张-三·丰", "zsf"},    // punctuation dropped
      {"𠀀", "h"},            // a character beyond the basic plane (U+20000, hē)
      {"", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(NameCode(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
  }
}

TEST(NameCodeTest, PinyinInitialOutsideTheTable) {
  EXPECT_EQ(PinyinInitial(U'中'), 'z');
  EXPECT_EQ(PinyinInitial(U'a'), 0);
  EXPECT_EQ(PinyinInitial(U'\u3005'), 0);  // 々: below the first range
  EXPECT_EQ(PinyinInitial(U'\U0010FFFF'), 0);
}

}  // namespace
}  // namespace quellora
