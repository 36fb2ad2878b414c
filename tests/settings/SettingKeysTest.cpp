/*
 * Checks the settingkeys table and the typed helpers that read and write it through a
 * SettingsStore. Every declared key must be unique and its default, if it has one, must pass
 * IsValidSettingValue. WriteStartupDefaults must fill only keys that are still empty. ReadFlag,
 * ReadNumber and ReadText must fall back to a key's default when the stored text is empty or
 * refused by that key, and LeadingNumber must parse the start of a text. Each store test opens
 * config.ini in a folder made by test::FreshFolder.
 */
#include "settings/SettingKeys.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace quellora {
namespace {

using namespace settingkeys;

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

TEST(SettingKeys, EachKeyIsDeclaredOnce) {
  QSet<QString> seen;
  for (const SettingKey &key : AllSettingKeys()) {
    // Only the key part is lowercased, so two keys in one section that differ only in case count
    // as the same key and fail the test.
    const QString id = key.Section() + u'/' + key.Key().toLower();
    EXPECT_FALSE(seen.contains(id)) << id.toStdString();
    seen.insert(id);
    if (key.HasDefault()) {
      EXPECT_TRUE(IsValidSettingValue(key, key.Default())) << id.toStdString();
    }
  }
}

TEST(SettingKeys, StartupDefaultsFillOnlyEmptyKeys) {
  SettingsStore store(test::FreshFolder() + S("/config.ini"));
  // kPopupOnTop is gjsz/txckzd, whose default is "1". Writing it off first shows that the defaults
  // pass leaves a stored value alone, which is why the table expects "0" for it.
  ASSERT_TRUE(WriteFlag(store, kPopupOnTop, false));
  ASSERT_TRUE(WriteStartupDefaults(store));

  const struct {
    const char *section, *key, *value;
  } expected[] = {
      {"gjsz", "mmtjxz", "0"}, {"gjsz", "mmxgxz", "0"}, {"gjsz", "mmscxz", "0"},
      {"gjsz", "zdbcxz", "0"}, {"gjsz", "txckzd", "0"}, {"gjsz", "txckwz", "1"},
      {"gjsz", "jttxzd", "1"}, {"gjsz", "jttxwz", "0"}, {"gjsz", "kjxstx", "0"},
      {"gjsz", "dzjcys", "3"}, {"pf", "pfys", "紫色"},  {"sz", "csmm", "907381"},
      {"gjsz", "yctb", ""},    {"cx", "yyx", ""},
  };
  for (const auto &e : expected) {
    EXPECT_EQ(store.ReadSetting(S(e.section), S(e.key)), S(e.value)) << e.section << ' ' << e.key;
  }
}

TEST(SettingKeys, TypedReadsFallBackToTheDefaultOnInvalidValues) {
  SettingsStore store(test::FreshFolder() + S("/config.ini"));
  EXPECT_TRUE(ReadFlag(store, kPopupOnTop));          // missing: default "1"
  EXPECT_FALSE(ReadFlag(store, kDesktopClockShown));  // missing, no default
  EXPECT_EQ(ReadNumber(store, kIdleActionKind), 3);
  EXPECT_EQ(ReadText(store, kSkinName), S("紫色"));
  EXPECT_EQ(ReadText(store, kInitialPassword), S("907381"));

  // Each row is written with WriteText and read back with ReadText. "yes", "绿色" and "9" are
  // refused by their keys and read as the default. "0", "橙色", "1abc" and "-25" are kept as
  // written.
  const struct {
    SettingKey key;
    const char *stored;
    const char *read;
  } cases[] = {
      {kPopupOnTop, "yes", "1"},     {kPasswordToAdd, "1", "1"},  {kSkinName, "绿色", "紫色"},
      {kSkinName, "橙色", "橙色"},   {kIdleActionKind, "9", "3"}, {kIdleActionKind, "0", "0"},
      {kIconHidden, "1abc", "1abc"}, {kPopupX, "-25", "-25"},
  };
  for (const auto &c : cases) {
    // WriteText accepts even the refused texts; the fallback to the default happens only when
    // reading.
    ASSERT_TRUE(WriteText(store, c.key, S(c.stored)));
    EXPECT_EQ(ReadText(store, c.key), S(c.read)) << c.key.key << '=' << c.stored;
  }
  EXPECT_EQ(ReadNumber(store, kIconHidden), 1);  // the leading number, as a lenient reader would
  EXPECT_EQ(ReadNumber(store, kPopupX), -25);
  ASSERT_TRUE(WriteNumber(store, kShutdownAfterStartMinutes, 45));
  EXPECT_EQ(store.ReadSetting(S("gjsz"), S("qdgjsj")), S("45"));
  ASSERT_TRUE(WriteFlag(store, kTodayOnTop, false));
  EXPECT_FALSE(ReadFlag(store, kTodayOnTop));
}

// A flag is on only for the text "1", even one whose default is on; only an empty value takes
// the default.
TEST(SettingKeys, FlagIsOnOnlyForOne) {
  SettingsStore store(test::FreshFolder() + S("/config.ini"));
  const struct {
    const char *stored;
    bool onByDefault;   // kPopupOnTop, default "1"
    bool offByDefault;  // kPasswordToAdd, default "0"
  } cases[] = {{"1", true, true},   {"0", false, false},  {"", true, false},  {"yes", false, false},
               {"2", false, false}, {"01", false, false}, {" 1 ", true, true}};  // the file format
                                                                                 // trims values
  for (const auto &c : cases) {
    // Both keys get the same text each round, so every row compares a flag that is on by default
    // with one that is off by default.
    ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("txckzd"), S(c.stored)));
    ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("mmtjxz"), S(c.stored)));
    EXPECT_EQ(ReadFlag(store, kPopupOnTop), c.onByDefault) << '"' << c.stored << '"';
    EXPECT_EQ(ReadFlag(store, kPasswordToAdd), c.offByDefault) << '"' << c.stored << '"';
  }
}

// Leading spaces are skipped and one sign is taken. Digits stop at the first other character, a
// text with no digits gives 0, and a number past the int range gives 2147483647.
TEST(SettingKeys, LeadingNumber) {
  const struct {
    const char *text;
    int value;
  } cases[] = {{"", 0},
               {"12", 12},
               {"  7min", 7},
               {"-3", -3},
               {"+4", 4},
               {"x1", 0},
               {"99999999999", 2147483647}};
  for (const auto &c : cases) EXPECT_EQ(LeadingNumber(S(c.text)), c.value) << c.text;
}

}  // namespace
}  // namespace quellora
