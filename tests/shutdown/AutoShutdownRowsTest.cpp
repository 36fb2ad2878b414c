/*
 * Tests the settings-page rows for the two automatic rules, shutdown after a running time and an
 * action after idle time, through their boxes and buttons found by object name. RowsFixture adds a
 * fake uptime and an AutomaticShutdown to the countdown fixture and builds the rows lazily, after
 * LoadSettings, as the settings page does. Clicking a rule's check button checks the hour and
 * minute boxes, switches the rule in AutomaticShutdown, writes its keys to the store and disables
 * the boxes while the rule is on. Each test checks the button, the rule, the stored text and any
 * notice together.
 */
#include "CountdownFixture.h"
#include "FakeUptime.h"
#include "settings/SettingKeys.h"
#include "shutdown/AutoShutdownRows.h"
#include "shutdown/AutomaticShutdown.h"
#include "widgets/GraphicButton.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace quellora::test {
namespace {

struct RowsFixture : CountdownFixture {
  // No idle-time source is passed; these tests never tick the monitor.
  RowsFixture() : automatic(settings, uptime, nullptr, countdown, power) {}
  // The rows as the settings page builds them, after the settings were read.
  AutoShutdownRows &Rows() {
    // Built on first call, so a test can write settings before touching any box and see them
    // shown; RowsShowTheStoredOptions depends on this order.
    if (!rows) {
      automatic.LoadSettings();
      rows = std::make_unique<AutoShutdownRows>(automatic, uptime, dialogs);
    }
    return *rows;
  }
  QLineEdit *Box(const char *name) {
    return FindControl<QLineEdit>(&Rows(), QString::fromUtf8(name));
  }
  GraphicButton *Button(const char *name) {
    return FindControl<GraphicButton>(&Rows(), QString::fromUtf8(name));
  }
  void Click(const char *name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
  // Raw stored text, so empty means the key was never written.
  QString Stored(const SettingKey &key) { return settings.ReadSetting(key.Section(), key.Key()); }

  FakeUptime uptime;
  AutomaticShutdown automatic;
  std::unique_ptr<AutoShutdownRows> rows;
};

// Empty, 0 and 00 hours with empty minutes all count as no time: one notice, button unchecked,
// neither rule on, neither key written.
TEST(AutoShutdownRowsTest, NoTimeIsRefusedByEitherBox) {
  for (const char *box : {"启动关机选择框", "动作检测选择框"}) {
    for (const QString &hours : {QString(), QStringLiteral("0"), QStringLiteral("00")}) {
      RowsFixture f;
      // Boxes numbered 5 go with the uptime button, boxes numbered 4 with the idle button.
      f.Box(box == std::string_view("启动关机选择框") ? "时框5" : "时框4")->setText(hours);
      f.Box(box == std::string_view("启动关机选择框") ? "分框5" : "分框4")->setText(QString());
      f.Click(box);
      EXPECT_EQ(f.dialogs.Notices(), QStringList{QStringLiteral("时间必须大于0")}) << box;
      EXPECT_FALSE(f.Button(box)->isChecked()) << box;
      EXPECT_FALSE(f.automatic.UptimeShutdownOn());
      EXPECT_FALSE(f.automatic.IdleActionOn());
      EXPECT_TRUE(f.Stored(settingkeys::kShutdownAfterStart).isEmpty());
      EXPECT_TRUE(f.Stored(settingkeys::kIdleAction).isEmpty());
    }
  }
}

TEST(AutoShutdownRowsTest, UptimeBoxSwitchesTheRuleOnAndOffAndStoresIt) {
  RowsFixture f;
  f.Box("时框5")->setText(QStringLiteral("1"));
  f.Box("分框5")->setText(QStringLiteral("30"));
  f.Click("启动关机选择框");
  EXPECT_TRUE(f.Button("启动关机选择框")->isChecked());
  EXPECT_EQ(f.Stored(settingkeys::kShutdownAfterStart), QStringLiteral("1"));
  // 1 hour and 30 minutes are stored as one total: 1 × 60 + 30 = 90.
  EXPECT_EQ(f.Stored(settingkeys::kShutdownAfterStartMinutes), QStringLiteral("90"));
  EXPECT_EQ(f.automatic.UptimeShutdownMinutes(), 90);
  EXPECT_FALSE(f.Box("时框5")->isEnabled());
  EXPECT_FALSE(f.Box("分框5")->isEnabled());

  f.Click("启动关机选择框");
  EXPECT_FALSE(f.Button("启动关机选择框")->isChecked());
  EXPECT_FALSE(f.automatic.UptimeShutdownOn());
  // Switching off writes 0 to both keys; the idle rule below keeps its minutes instead.
  EXPECT_EQ(f.Stored(settingkeys::kShutdownAfterStart), QStringLiteral("0"));
  EXPECT_EQ(f.Stored(settingkeys::kShutdownAfterStartMinutes), QStringLiteral("0"));
  EXPECT_TRUE(f.Box("时框5")->isEnabled());
  EXPECT_TRUE(f.dialogs.Notices().isEmpty());
}

TEST(AutoShutdownRowsTest, IdleBoxStoresTimeAndActionAndTheListIsLockedWhileOn) {
  RowsFixture f;
  auto *list = FindControl<QComboBox>(&f.Rows(), QStringLiteral("关机样式框3"));
  // setCurrentIndex alone does not emit activated, so the test emits it as a user's pick would;
  // the index is stored as is, 2.
  list->setCurrentIndex(2);
  emit list->activated(2);
  EXPECT_EQ(f.Box("关机样式框2")->text(), QStringLiteral("重启"));
  EXPECT_EQ(f.Stored(settingkeys::kIdleActionKind), QStringLiteral("2"));

  f.Box("时框4")->setText(QStringLiteral("0"));
  f.Box("分框4")->setText(QStringLiteral("5"));
  f.Click("动作检测选择框");
  EXPECT_TRUE(f.Button("动作检测选择框")->isChecked());
  EXPECT_EQ(f.Stored(settingkeys::kIdleAction), QStringLiteral("1"));
  EXPECT_EQ(f.Stored(settingkeys::kIdleActionMinutes), QStringLiteral("5"));
  // Stored kind 2 is IdleActionKind::Restart.
  EXPECT_EQ(f.automatic.IdleAction(), IdleActionKind::Restart);
  EXPECT_FALSE(f.Box("分框4")->isEnabled());

  // While the rule is on, the drop-down button shows only a notice and does not open the list.
  f.Click("下拉按钮2");
  EXPECT_EQ(f.dialogs.Notices(), QStringList{QStringLiteral("请先取消选中，再选择任务！")});

  f.Click("动作检测选择框");
  EXPECT_FALSE(f.automatic.IdleActionOn());
  EXPECT_EQ(f.Stored(settingkeys::kIdleAction), QStringLiteral("0"));
  // Time and action stay stored for the next time.
  EXPECT_EQ(f.Stored(settingkeys::kIdleActionMinutes), QStringLiteral("5"));
  EXPECT_TRUE(f.Box("分框4")->isEnabled());
}

TEST(AutoShutdownRowsTest, RowsShowTheStoredOptions) {
  RowsFixture f;
  // Written before Rows() first runs, so LoadSettings reads them: 125 minutes shows as 2 h 5 min,
  // 61 as 1 h 1 min, and both rows are disabled because the rules are on.
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kShutdownAfterStart, 1));
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kShutdownAfterStartMinutes, 125));
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kIdleAction, 1));
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kIdleActionMinutes, 61));
  EXPECT_TRUE(WriteNumber(f.settings, settingkeys::kIdleActionKind, 4));
  EXPECT_TRUE(f.Button("启动关机选择框")->isChecked());
  EXPECT_EQ(f.Box("时框5")->text(), QStringLiteral("2"));
  EXPECT_EQ(f.Box("分框5")->text(), QStringLiteral("5"));
  EXPECT_FALSE(f.Box("时框5")->isEnabled());
  EXPECT_TRUE(f.Button("动作检测选择框")->isChecked());
  EXPECT_EQ(f.Box("时框4")->text(), QStringLiteral("1"));
  EXPECT_EQ(f.Box("分框4")->text(), QStringLiteral("1"));
  EXPECT_FALSE(f.Box("时框4")->isEnabled());
  EXPECT_EQ(f.Box("关机样式框2")->text(), QStringLiteral("锁定计算机"));
}

TEST(AutoShutdownRowsTest, RunningTimeIsShownAsTheRowsShow) {
  RowsFixture f;
  // 100 h 5 min 9.4 s; the label shows whole seconds, so the 400 ms are dropped.
  f.uptime.milliseconds = (100 * 3600 + 5 * 60 + 9) * 1000LL + 400;
  auto *label = FindControl<QLabel>(&f.Rows(), QStringLiteral("启动时间标签"));
  // Not shown yet, so the label keeps its initial text.
  EXPECT_EQ(label->text(), QStringLiteral("00:00:00"));
  // Showing refreshes the label at once and starts its timer; hiding stops the timer.
  f.Rows().show();
  EXPECT_EQ(label->text(), QStringLiteral("100:05:09"));
  auto *timer = FindControl<QTimer>(&f.Rows(), QStringLiteral("启动时间时钟"));
  EXPECT_TRUE(timer->isActive());
  f.Rows().hide();
  EXPECT_FALSE(timer->isActive());
}

}  // namespace
}  // namespace quellora::test
