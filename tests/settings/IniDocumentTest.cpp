#include "settings/IniDocument.h"

#include "common/Gbk.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

TEST(IniDocument, ReadsEntriesLikeThePrivateProfileCalls) {
  const IniDocument doc = IniDocument::Parse(
      "; comment=not a key\r\n"
      "[GJSZ]\r\n"
      "  mmtjxz = 1 \r\n"
      "quoted=\"a b\"\r\n"
      "noequals\r\n"
      "empty=\r\n"
      "[ pf ]\r\n"
      "pfys=蓝色\r\n");
  EXPECT_EQ(doc.Value(S("gjsz"), S("MMTJXZ")), S("1"));
  EXPECT_EQ(doc.Value(S("gjsz"), S("quoted")), S("a b"));
  EXPECT_EQ(doc.Value(S("gjsz"), S("empty")), S(""));
  EXPECT_EQ(doc.Value(S("gjsz"), S("noequals")), std::nullopt);
  EXPECT_EQ(doc.Value(S("gjsz"), S("; comment")), std::nullopt);
  EXPECT_EQ(doc.Value(S("pf"), S("pfys")), S("蓝色"));
  EXPECT_EQ(doc.Value(S("pf"), S("mmtjxz")), std::nullopt);
  EXPECT_EQ(doc.Value(S("none"), S("pfys")), std::nullopt);
}

TEST(IniDocument, FirstOccurrenceIsReadAndWritten) {
  IniDocument doc =
      IniDocument::Parse("[a]\nk=first\nk=second\n[b]\nx=1\n[a]\nk=third\nonlyhere=2\n");
  EXPECT_EQ(doc.Value(S("a"), S("k")), S("first"));
  EXPECT_EQ(doc.Value(S("a"), S("onlyhere")), S("2"));
  doc.SetValue(S("a"), S("k"), S("new"));
  doc.SetValue(S("A"), S("onlyhere"), S("3"));
  EXPECT_EQ(doc.Value(S("a"), S("k")), S("new"));
  EXPECT_EQ(doc.Value(S("a"), S("onlyhere")), S("3"));
  EXPECT_EQ(doc.ToUtf8(), QByteArray("[a]\nk=new\nk=second\n[b]\nx=1\n[a]\nk=third\nonlyhere=3\n"));
}

TEST(IniDocument, NewKeysJoinTheirSectionAndNewSectionsGoLast) {
  IniDocument doc = IniDocument::Parse("; keep me\n[a]\nk=1\n\n[b]\nx=1\n");
  doc.SetValue(S("a"), S("n"), S("2"));
  doc.SetValue(S("c"), S("y"), S("紫色"));
  EXPECT_EQ(doc.ToUtf8(), QByteArray("; keep me\n[a]\nk=1\nn=2\n\n[b]\nx=1\n[c]\ny=") +
                              S("紫色").toUtf8() + "\n");
  IniDocument empty;
  empty.SetValue(S("s"), S("k"), S("v"));
  EXPECT_EQ(empty.ToUtf8(), QByteArray("[s]\nk=v\n"));
}

TEST(IniDocument, DecodesUtf8OrGbk) {
  const QByteArray gbk = ToGbk(S("[pf]\r\npfys=橙色\r\n[tjtx]\r\ntxyy=C:\\声音\\闹钟.mp3\r\n"));
  const IniDocument fromWindows = IniDocument::Parse(gbk);
  EXPECT_EQ(fromWindows.Value(S("pf"), S("pfys")), S("橙色"));
  EXPECT_EQ(fromWindows.Value(S("tjtx"), S("txyy")), S("C:\\声音\\闹钟.mp3"));
  const IniDocument withBom = IniDocument::Parse("\xEF\xBB\xBF[pf]\npfys=" + S("橙色").toUtf8());
  EXPECT_EQ(withBom.Value(S("pf"), S("pfys")), S("橙色"));

  // Our UTF-8 file with one damaged line and one line a GBK editor added: each line keeps its
  // own encoding, so the rewrite keeps the UTF-8 values intact.
  const QByteArray mixed = S("[pf]\npfys=橙色\n").toUtf8() + "junk=\xFF\xFE\x80\n" +
                           ToGbk(S("[tjtx]\ntxyy=C:\\声音\\闹钟.mp3\n"));
  const IniDocument doc = IniDocument::Parse(mixed);
  EXPECT_EQ(doc.Value(S("pf"), S("pfys")), S("橙色"));
  EXPECT_EQ(doc.Value(S("tjtx"), S("txyy")), S("C:\\声音\\闹钟.mp3"));
  const IniDocument rewritten = IniDocument::Parse(doc.ToUtf8());
  EXPECT_EQ(rewritten.Value(S("pf"), S("pfys")), S("橙色"));
  EXPECT_EQ(rewritten.Value(S("tjtx"), S("txyy")), S("C:\\声音\\闹钟.mp3"));
}

// Byte-order marks at the start of a line (files joined together) are no part of it, however
// many there are: the line reads the same once written back, and its entries stay in their
// section.
TEST(IniDocument, ByteOrderMarksThatStartALineAreNoPartOfIt) {
  const QByteArray bom = "\xEF\xBB\xBF";
  IniDocument doc = IniDocument::Parse("[pf]\nk=v\n" + bom + bom + "[gjsz]\nmmtjxz=1\n");
  EXPECT_EQ(doc.Value(S("gjsz"), S("mmtjxz")), S("1"));
  EXPECT_EQ(doc.Value(S("pf"), S("mmtjxz")), std::nullopt);
  doc.SetValue(S("pf"), S("pfys"), S("蓝色"));
  const IniDocument written = IniDocument::Parse(doc.ToUtf8());
  EXPECT_EQ(written.Value(S("pf"), S("pfys")), S("蓝色"));
  EXPECT_EQ(written.ToUtf8(), doc.ToUtf8());
}

// A GBK line grows by half in UTF-8: the limit holds for the line as it would be written, so
// that the file a write makes always reads whole.
TEST(IniDocument, LineLimitHoldsForTheLineAsWrittenInUtf8) {
  const QString tooLong(25000, QChar(0x4E2D));  // 50 000 bytes in GBK, 75 000 in UTF-8
  const IniDocument doc = IniDocument::Parse("[gjsz]\nmmtjxz=1\n" + ToGbk(S("huge=") + tooLong));
  EXPECT_FALSE(doc.IsText());
  EXPECT_EQ(doc.Value(S("gjsz"), S("huge")), std::nullopt);
  EXPECT_EQ(doc.Value(S("gjsz"), S("mmtjxz")), S("1"));

  const QString fits(20000, QChar(0x4E2D));  // 60 000 bytes in UTF-8
  const IniDocument fitting = IniDocument::Parse("[gjsz]\n" + ToGbk(S("big=") + fits));
  EXPECT_TRUE(fitting.IsText());
  const IniDocument written = IniDocument::Parse(fitting.ToUtf8());
  EXPECT_TRUE(written.IsText());
  EXPECT_EQ(written.Value(S("gjsz"), S("big")), fits);
}

TEST(IniDocument, NamesAndValuesThatWouldBreakTheFormatAreRefused) {
  EXPECT_TRUE(IniDocument::IsValidSection(S("gjsz")));
  EXPECT_TRUE(IniDocument::IsValidKey(S("txckwzX")));
  EXPECT_TRUE(IniDocument::IsValidValue(S("a=b ]")));
  for (const char *bad : {"", " a", "a]b", "a\nb"})
    EXPECT_FALSE(IniDocument::IsValidSection(S(bad))) << bad;
  for (const char *bad : {"", "a=b", "[a", ";a", "a\rb"})
    EXPECT_FALSE(IniDocument::IsValidKey(S(bad))) << bad;
  EXPECT_FALSE(IniDocument::IsValidValue(S("line\nbreak")));
}

}  // namespace
}  // namespace quellora
