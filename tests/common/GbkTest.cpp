/*
 * Checks the GBK helpers and the password digest: the byte count of text, the encode and decode
 * round trip, replacement of bytes that do not decode, and cutting text to a byte limit without
 * splitting a character. The cut tests measure their results with GbkByteCount, so the two helpers
 * have to agree.
 */
#include "common/Gbk.h"
#include "common/PasswordDigest.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

TEST(Gbk, ByteCounts) {
  struct Case {
    const char *text;
    int bytes;
  };
  const Case cases[] = {
      {"", 0}, {"abc", 3}, {"中文", 4}, {"a中b文c", 7}, {"€", 2}, {"😀", 4}, {"𠀀", 4}, {"a😀中", 7},
  };
  // Each character counts one, two or four bytes: "a中b文c" is 1+2+1+2+1 = 7, and "a😀中" is 1+4+2 =
  // 7.
  for (const Case &c : cases) EXPECT_EQ(GbkByteCount(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(Gbk, RoundTripsEveryCharacter) {
  const QString text = QStringLiteral("提醒 Reminder 😀𠀀 ü€");
  const QByteArray bytes = ToGbk(text);
  EXPECT_EQ(bytes.left(2), QByteArray("\xCC\xE1"));
  EXPECT_EQ(FromGbk(bytes), text);
  EXPECT_EQ(ToGbk(QString::fromUtf8("中😀")), QByteArray("\xD6\xD0\x94\x39\xFC\x36"));
}

TEST(Gbk, InvalidBytesDecodeToReplacementCharacters) {
  // The literal is split after the second \xFF so that 'b' is not read as another hex digit of
  // that escape; the explicit length 5 keeps the trailing \xD6, which has nothing after it.
  const QString decoded =
      FromGbk(QByteArray("a\xFF\xFF"
                         "b\xD6",
                         5));
  EXPECT_TRUE(decoded.startsWith(u'a'));
  EXPECT_TRUE(decoded.contains(u'b'));
  EXPECT_TRUE(decoded.contains(QChar(0xFFFD)));
}

TEST(Gbk, CutNeverSplitsACharacter) {
  const QString seventy(70, QChar(0x4E2D));  // 中
  EXPECT_EQ(GbkCut(seventy, 60), QString(30, QChar(0x4E2D)));

  struct Case {
    const char *text;
    int maxBytes;
    const char *expected;
  };
  const Case cases[] = {
      {"a中b", 2, "a"},   {"a中b", 3, "a中"}, {"ab😀c", 5, "ab"},
      {"ab😀c", 6, "ab😀"}, {"𠀀𠀀", 7, "𠀀"},  {"abc", 3, "abc"},
      {"abc", 0, ""},     {"abc", -1, ""},    {"中文", 100, "中文"},
  };
  // A lone surrogate still counts as one character of its own.
  const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
  EXPECT_EQ(GbkByteCount(lone), 3);
  EXPECT_EQ(GbkCut(lone, 2), lone.left(2));
  // The lone surrogate fits within 4 bytes (1+1+1 = 3), but adding 中 would make 5, so the cut
  // stops before it.
  EXPECT_EQ(GbkCut(lone + QStringLiteral("中"), 4), lone);

  for (const Case &c : cases) {
    const QString cut = GbkCut(QString::fromUtf8(c.text), c.maxBytes);
    EXPECT_EQ(cut, QString::fromUtf8(c.expected)) << c.text << " / " << c.maxBytes;
    // A negative limit is clamped to zero here, which matches the {"abc", -1, ""} case.
    EXPECT_LE(GbkByteCount(cut), std::max(c.maxBytes, 0));
  }
}

TEST(PasswordDigest, IsTheHexMd5OfTheGbkBytes) {
  EXPECT_EQ(PasswordDigest(QStringLiteral("907381")),
            QStringLiteral("f5a8dadd2939687c8cebc7c4f76b191f"));
  // md5 of the GBK bytes C3 DC C2 EB, not of the UTF-8 ones.
  EXPECT_EQ(PasswordDigest(QStringLiteral("密码")),
            QStringLiteral("d2293e30f0c964c5f6242486aa8a483c"));
  // The null QString is also hashed rather than refused.
  EXPECT_EQ(PasswordDigest(QString()), QStringLiteral("d47674ac2c7e54972b55dccb0338e717"));
}

}  // namespace
}  // namespace quellora
