/*
 * Checks SettingsFlags and IconSwitch against a real SettingsStore file.
 * SettingsFlags::ReadAtStart loads the gjsz flags and writes defaults only for missing keys;
 * SetFlag then changes the value in memory and in the file together. IconSwitch shows or hides the
 * tray icon from the stored yctb number. It holds the Ctrl+F9 hot key only while the icon is
 * hidden, so a press can toggle the icon back. The tray view and hot key are recorders, so each
 * show, hide, registration and press can be checked.
 */
#include "RecordingHotKey.h"
#include "TestEnvironment.h"
#include "settings/IconSwitch.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsFlags.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quellora {
namespace {

QString ConfigIn(const QString &folder) {
  return QDir(folder).filePath(QStringLiteral("config.ini"));
}

// A file that cannot be opened gives no lines. Lines are trimmed and blank ones dropped, so the
// comparison ignores spacing and empty lines.
QStringList LinesOf(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QStringList lines;
  for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  }
  return lines;
}

// Only the gjsz lines appear, in this order. The pf and sz defaults that WriteStartupDefaults adds
// are not written by ReadAtStart.
TEST(SettingsFlagsTest, FirstStartWritesExactlyTheDefaults) {
  const QString path = ConfigIn(test::FreshFolder());
  SettingsStore store(path);
  SettingsFlags flags(store);
  flags.ReadAtStart();
  EXPECT_EQ(LinesOf(path),
            QStringList({"[gjsz]", "mmtjxz=0", "mmxgxz=0", "mmscxz=0", "zdbcxz=0", "txckzd=1",
                         "txckwz=1", "jttxzd=1", "jttxwz=0", "kjxstx=0", "dzjcys=3"}));
  EXPECT_FALSE(flags.Flag(settingkeys::kPasswordToAdd));
  EXPECT_TRUE(flags.Flag(settingkeys::kPopupOnTop));
  EXPECT_TRUE(flags.Flag(settingkeys::kTodayOnTop));
  EXPECT_FALSE(flags.Flag(settingkeys::kShowTodayAtStart));
}

// Stored values win over defaults. mmtjxz "1" turns kPasswordToAdd on, txckzd "0" turns
// kPopupOnTop off, and dzjcys keeps "1" instead of its default "3".
TEST(SettingsFlagsTest, StoredValuesAreKeptAndOnlyOneIsOn) {
  const QString path = ConfigIn(test::FreshFolder());
  SettingsStore store(path);
  EXPECT_TRUE(
      store.WriteSetting(QStringLiteral("gjsz"), QStringLiteral("mmtjxz"), QStringLiteral("1")));
  EXPECT_TRUE(
      store.WriteSetting(QStringLiteral("gjsz"), QStringLiteral("txckzd"), QStringLiteral("0")));
  // Not "1", so off, but left as the user's file has it.
  EXPECT_TRUE(
      store.WriteSetting(QStringLiteral("gjsz"), QStringLiteral("jttxzd"), QStringLiteral("2")));
  EXPECT_TRUE(
      store.WriteSetting(QStringLiteral("gjsz"), QStringLiteral("dzjcys"), QStringLiteral("1")));
  SettingsFlags flags(store);
  flags.ReadAtStart();
  EXPECT_TRUE(flags.Flag(settingkeys::kPasswordToAdd));
  EXPECT_FALSE(flags.Flag(settingkeys::kPopupOnTop));
  EXPECT_FALSE(flags.Flag(settingkeys::kTodayOnTop));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("gjsz"), QStringLiteral("jttxzd")), u"2");
  EXPECT_EQ(store.ReadSetting(QStringLiteral("gjsz"), QStringLiteral("dzjcys")), u"1");
}

TEST(SettingsFlagsTest, SetFlagChangesMemoryAndFileTogether) {
  SettingsStore store(ConfigIn(test::FreshFolder()));
  SettingsFlags flags(store);
  flags.ReadAtStart();
  EXPECT_TRUE(flags.SetFlag(settingkeys::kKeepAddSettings, true));
  EXPECT_TRUE(flags.Flag(settingkeys::kKeepAddSettings));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("gjsz"), QStringLiteral("zdbcxz")), u"1");
  EXPECT_TRUE(flags.SetFlag(settingkeys::kKeepAddSettings, false));
  EXPECT_FALSE(flags.Flag(settingkeys::kKeepAddSettings));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("gjsz"), QStringLiteral("zdbcxz")), u"0");
}

// Records what the icon does.
class RecordingTrayView : public TrayIconView {
 public:
  void ShowTrayIcon(const QString &toolTip) override {
    shown = true;
    tip = toolTip;
  }
  void HideTrayIcon() override { shown = false; }
  bool shown = false;
  QString tip;
};

// icon is declared last because it is built from store, hotKey and view, and members are
// constructed in declaration order.
class IconSwitchTest : public ::testing::Test {
 protected:
  SettingsStore store{ConfigIn(test::FreshFolder())};
  test::RecordingHotKey hotKey;
  RecordingTrayView view;
  IconSwitch icon{store, hotKey, view};
};

// Presses of the hot key toggle the icon without touching the store, which still holds 1 after the
// second press.
TEST_F(IconSwitchTest, HiddenIconTakesTheKeyWhichTogglesItWithoutRecording) {
  EXPECT_TRUE(WriteNumber(store, settingkeys::kIconHidden, 1));
  icon.SetUpAtStart();
  EXPECT_FALSE(view.shown);
  ASSERT_EQ(icon.HotKeyId(), 1);
  EXPECT_TRUE(hotKey.IsRegistered(Qt::ControlModifier, Qt::Key_F9));

  ASSERT_TRUE(hotKey.Press(1));
  EXPECT_TRUE(view.shown);
  EXPECT_EQ(view.tip, u"Quellora专业版");
  EXPECT_FALSE(icon.IconHidden());
  ASSERT_TRUE(hotKey.Press(1));
  EXPECT_FALSE(view.shown);
  EXPECT_TRUE(icon.IconHidden());
  EXPECT_EQ(ReadNumber(store, settingkeys::kIconHidden), 1);
}

TEST_F(IconSwitchTest, ShownIconLeavesTheKeyFree) {
  icon.SetUpAtStart();
  EXPECT_TRUE(view.shown);
  EXPECT_EQ(view.tip, u"Quellora");
  EXPECT_EQ(icon.HotKeyId(), 0);
  EXPECT_EQ(hotKey.registerCalls, 0);
}

// With registration refused, the icon is still hidden and the setting is still written, but no id
// is kept.
TEST_F(IconSwitchTest, KeyHeldElsewhereLeavesTheIconHiddenAndIdZero) {
  hotKey.refuse = true;
  icon.SetHiddenBySettings(true);
  EXPECT_FALSE(view.shown);
  EXPECT_EQ(icon.HotKeyId(), 0);
  EXPECT_EQ(ReadNumber(store, settingkeys::kIconHidden), 1);
  // Nothing to give back, and showing the icon again still works.
  icon.SetHiddenBySettings(false);
  EXPECT_TRUE(view.shown);
  EXPECT_TRUE(hotKey.unregistered.empty());
}

}  // namespace
}  // namespace quellora
