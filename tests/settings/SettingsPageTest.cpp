/*
 * Tests SettingsPage, whose skinned check boxes show and change the gjsz flags, together with the
 * tray icon, icon switch, autostart, holiday import and sync that the page is wired to. The
 * fixture builds one chain: a store, SettingsFlags, recording hot key, power and sound fakes, a
 * TrayIcon, an IconSwitch and a skin painter. Flags are read in SetUp, and MakePage wires
 * everything into a page with a chosen Autostart. Controls are found by object name and clicked
 * with the mouse. Each test checks that the tick, the flag in memory and the text in the file move
 * together, or that a tray item reaches the power control, the sound player or a signal.
 */
#include "Controls.h"
#include "FakeSyncControl.h"
#include "MemorySecretStore.h"
#include "RecordingAutostart.h"
#include "RecordingDialogService.h"
#include "RecordingHotKey.h"
#include "RecordingPowerControl.h"
#include "RecordingSoundPlayer.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "dialogs/FileDialogs.h"
#include "interchange/HolidayImport.h"
#include "platform/XdgAutostart.h"
#include "settings/IconSwitch.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsFlags.h"
#include "settings/SettingsStore.h"
#include "settingsui/SettingsPage.h"
#include "settingsui/TrayIcon.h"
#include "skin/SkinButton.h"
#include "skin/SkinPainter.h"
#include "skin/SkinStore.h"
#include "widgets/GraphicButton.h"
#include "workdays/WorkCalendar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <deque>
#include <memory>

namespace quellora {
namespace {

using test::FindControl;

// Each call gives a config.ini in its own fresh folder, so no two fixture instances share a file.
QString FreshConfig() { return QDir(test::FreshFolder()).filePath(QStringLiteral("config.ini")); }

class SettingsPageTest : public ::testing::Test {
 protected:
  // Flags are loaded, and their defaults written, before any test makes a page, so each page's
  // ticks start from those values.
  void SetUp() override { flags.ReadAtStart(); }

  // The page is made without a parent, so the returned unique_ptr alone owns it. The autostart is
  // a parameter so that a test can pass a real XdgAutostart instead of the recorder.
  std::unique_ptr<SettingsPage> MakePage(Autostart &autostart) {
    return std::make_unique<SettingsPage>(
        SettingsPage::Wiring{
            .flags = flags, .autostart = autostart, .icon = icon, .painter = painter},
        nullptr);
  }
  // The tick is asked of SkinPainter::IsChecked for the box found by object name, not read from
  // the button itself.
  bool Ticked(SettingsPage &page, const char *box) {
    return SkinPainter::IsChecked(&page, FindControl<SkinButton>(&page, QString::fromUtf8(box)));
  }
  void Click(SettingsPage &page, const char *box) {
    QTest::mouseClick(FindControl<SkinButton>(&page, QString::fromUtf8(box)), Qt::LeftButton, {},
                      QPoint(5, 5));
  }
  // Returns the raw gjsz text, so a test sees exactly the "0" or "1" that was written, not the
  // flag read from it.
  QString Stored(const char *key) {
    return store.ReadSetting(QStringLiteral("gjsz"), QString::fromUtf8(key));
  }

  // Members are built in this order, and each later one is built from earlier ones: flags from
  // store, tray and icon from the store and recorders, painter from skins.
  SettingsStore store{FreshConfig()};
  SettingsFlags flags{store};
  test::RecordingHotKey hotKey;
  test::RecordingPowerControl power;
  test::RecordingSoundPlayer sound;
  TrayIcon tray{{store, power, sound, nullptr}};
  IconSwitch icon{store, hotKey, tray};
  SkinStore skins;
  SkinPainter painter{skins};
  test::RecordingAutostart autostart;
};

TEST_F(SettingsPageTest, EachPlainBoxFlipsItsFlagAndKey) {
  struct Case {
    const char *box;
    const char *label;
    const SettingKey *key;
  };
  // Each row pairs a box's object name with the label it must show and the key it drives.
  const Case cases[] = {
      {"密码添加选择框", "需要密码添加提醒", &settingkeys::kPasswordToAdd},
      {"密码修改选择框", "需要密码修改提醒", &settingkeys::kPasswordToModify},
      {"密码删除选择框", "需要密码删除提醒", &settingkeys::kPasswordToDelete},
      {"自动保存选择框", "自动保存添加设置", &settingkeys::kKeepAddSettings},
      {"置顶显示选择框", "提醒窗口置顶显示", &settingkeys::kPopupOnTop},
      {"提醒位置选择框", "记录提醒窗口位置", &settingkeys::kPopupRememberPosition},
      {"今日置顶选择框", "今日提醒置顶显示", &settingkeys::kTodayOnTop},
      {"今日位置选择框", "记录今日提醒位置", &settingkeys::kTodayRememberPosition},
  };
  auto page = MakePage(autostart);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.box);
    EXPECT_EQ(FindControl<SkinButton>(page.get(), QString::fromUtf8(c.box))->text(),
              QString::fromUtf8(c.label));
    const bool before = flags.Flag(*c.key);
    EXPECT_EQ(Ticked(*page, c.box), before);
    Click(*page, c.box);
    // One click flips the tick, the flag and the stored text together; the second click must put
    // the stored text back.
    EXPECT_EQ(Ticked(*page, c.box), !before);
    EXPECT_EQ(flags.Flag(*c.key), !before);
    EXPECT_EQ(Stored(c.key->key), before ? u"0" : u"1");
    Click(*page, c.box);
    EXPECT_EQ(Stored(c.key->key), before ? u"1" : u"0");
  }
  // The plain boxes reach neither the autostart nor the hot key.
  EXPECT_TRUE(autostart.calls.isEmpty());
  EXPECT_EQ(hotKey.registerCalls, 0);
}

// jttxzd starts at its default "1", so the first click announces false and the second true.
TEST_F(SettingsPageTest, TodayOnTopIsAnnouncedAtOnce) {
  auto page = MakePage(autostart);
  QSignalSpy spy(page.get(), &SettingsPage::TodayOnTopChanged);
  Click(*page, "今日置顶选择框");
  Click(*page, "今日置顶选择框");
  ASSERT_EQ(spy.size(), 2);
  EXPECT_FALSE(spy[0][0].toBool());
  EXPECT_TRUE(spy[1][0].toBool());
}

// A real XdgAutostart is used, with a program path that contains a space and a fresh home folder.
// Any leftover entry is removed first, so the autostart box starts clear. Ticking the
// show-at-start box stores kjxstx "1", turns autostart on and creates the entry file.
TEST_F(SettingsPageTest, ShowTodayAtStartSwitchesAutostartOnAndWritesTheEntry) {
  const QString home = test::FreshFolder(QStringLiteral("home"));
  XdgAutostart real(QStringLiteral("/opt/my programs/quellora"), home);
  QFile::remove(real.EntryPath());
  auto page = MakePage(real);
  ASSERT_FALSE(Ticked(*page, "开机运行选择框"));
  Click(*page, "开机显示选择框");
  EXPECT_EQ(Stored("kjxstx"), u"1");
  EXPECT_TRUE(Ticked(*page, "开机运行选择框"));
  EXPECT_TRUE(real.IsEnabled());
  EXPECT_TRUE(QFileInfo::exists(real.EntryPath()));

  // Clearing it again leaves autostart alone; ticking it with autostart on changes nothing more.
  Click(*page, "开机显示选择框");
  EXPECT_EQ(Stored("kjxstx"), u"0");
  EXPECT_TRUE(real.IsEnabled());
  // Turns autostart off again, so the entry made by this test does not stay enabled.
  EXPECT_TRUE(real.Disable());
}

// The autostart box reflects the autostart's state when the page is made. Clicking it calls the
// autostart directly rather than writing a setting.
TEST_F(SettingsPageTest, AutostartBoxShowsWhatIsReallySetUp) {
  autostart.enabled = true;
  auto page = MakePage(autostart);
  EXPECT_TRUE(Ticked(*page, "开机运行选择框"));
  Click(*page, "开机运行选择框");
  EXPECT_FALSE(Ticked(*page, "开机运行选择框"));
  EXPECT_FALSE(autostart.enabled);
  Click(*page, "开机运行选择框");
  EXPECT_TRUE(Ticked(*page, "开机运行选择框"));
  // An entry that cannot be written leaves the box clear.
  autostart.failWrites = true;
  autostart.enabled = false;
  auto second = MakePage(autostart);
  Click(*second, "开机运行选择框");
  EXPECT_FALSE(Ticked(*second, "开机运行选择框"));
  // The first page records disable and then enable. The second page's enable fails, so its box
  // stays clear, and kjxstx is never written by this box.
  EXPECT_EQ(autostart.calls, QStringList({"disable", "enable", "enable"}));
  EXPECT_TRUE(Stored("kjxstx") == u"0");
}

// Every hide registers Ctrl+F9 afresh with the next id (1, then 2, then 3), and every show gives
// that id back, which the unregistered list records in order. After each show the icon returns to
// the plain tooltip.
TEST_F(SettingsPageTest, HideIconBoxTakesTheKeyWithRisingIds) {
  icon.SetUpAtStart();
  auto page = MakePage(autostart);
  ASSERT_FALSE(Ticked(*page, "隐藏图标选择框"));
  EXPECT_EQ(FindControl<SkinButton>(page.get(), QStringLiteral("隐藏图标选择框"))->text(),
            u"隐藏本程序任务栏图标( Ctrl+F9  隐藏/显示)");
  for (int expected = 1; expected <= 3; ++expected) {
    Click(*page, "隐藏图标选择框");
    EXPECT_TRUE(Ticked(*page, "隐藏图标选择框"));
    EXPECT_EQ(icon.HotKeyId(), expected);
    EXPECT_EQ(Stored("yctb"), u"1");
    EXPECT_FALSE(tray.IconShown());
    Click(*page, "隐藏图标选择框");
    EXPECT_FALSE(Ticked(*page, "隐藏图标选择框"));
    EXPECT_EQ(Stored("yctb"), u"0");
    EXPECT_TRUE(tray.IconShown());
    EXPECT_EQ(tray.ToolTip(), u"Quellora");
  }
  EXPECT_EQ(hotKey.unregistered, std::vector<int>({1, 2, 3}));
}

// rows is given the shutdown area's size before it is placed. mapTo(page) works only because
// placing makes the widgets descendants of the page, and each widget must sit at its area's
// top-left. The loop then keeps every skinned box out of both areas and within the page frame's
// width.
TEST_F(SettingsPageTest, ShutdownAndBackupWidgetsSitInTheirAreas) {
  auto page = MakePage(autostart);
  auto *rows = new QWidget;
  rows->resize(SettingsPage::kShutdownRowsArea.size());
  page->PlaceShutdownRows(rows);
  auto *backup = new QWidget;
  page->PlaceBackupRow(backup);
  EXPECT_EQ(rows->mapTo(page.get(), QPoint(0, 0)), SettingsPage::kShutdownRowsArea.topLeft());
  EXPECT_EQ(backup->mapTo(page.get(), QPoint(0, 0)), SettingsPage::kBackupArea.topLeft());
  // No check box reaches into either area.
  for (SkinButton *box : page->findChildren<SkinButton *>()) {
    EXPECT_FALSE(box->geometry().intersects(SettingsPage::kShutdownRowsArea))
        << box->objectName().toStdString();
    EXPECT_FALSE(box->geometry().intersects(SettingsPage::kBackupArea))
        << box->objectName().toStdString();
    EXPECT_LE(box->geometry().right(), PageFrameWidget::kWidth);
  }
}

// The menu as the user reads it: items, submenus with their items, "-" for a separator.
QStringList MenuOutline(QMenu *menu, const QString &indent = QString()) {
  QStringList lines;
  for (QAction *action : menu->actions()) {
    // A separator becomes "-". A submenu's title gets " >", and its items follow indented two more
    // spaces, so the outline stays flat and keeps the order.
    if (action->isSeparator()) {
      lines << indent + QStringLiteral("-");
    } else if (action->menu() != nullptr) {
      lines << indent + action->text() + QStringLiteral(" >");
      lines << MenuOutline(action->menu(), indent + QStringLiteral("  "));
    } else {
      lines << indent + action->text();
    }
  }
  return lines;
}

// Item texts are compared exactly, including the trailing space in the restart item, which
// tray.Item must also be given.
TEST_F(SettingsPageTest, TrayMenuHasEveryItemInOrder) {
  EXPECT_EQ(tray.Menu()->objectName(), u"菜单");
  EXPECT_EQ(MenuOutline(tray.Menu()), QStringList({"今天提醒",
                                                   "-",
                                                   "时钟",
                                                   "月历",
                                                   "-",
                                                   "关闭计算机 >",
                                                   "  关机",
                                                   "  注销",
                                                   "  重启 ",
                                                   "  关机(强制执行)",
                                                   "  注销(强制执行)",
                                                   "  重启(强制执行)",
                                                   "-",
                                                   "提醒操作 >",
                                                   "  快速添加…",
                                                   "  添加新的提醒",
                                                   "  关闭提醒窗口",
                                                   "  停止提醒音乐",
                                                   "-",
                                                   "帮助 >",
                                                   "  帮助",
                                                   "  关于",
                                                   "-",
                                                   "退出登录",
                                                   "-",
                                                   "退出"}));
}

// Each power item must record exactly one entry: its action and whether it is forced. Clear before
// each item keeps entries from earlier items out of the comparison.
TEST_F(SettingsPageTest, TrayPowerItemsAndStopSoundAct) {
  using A = test::RecordingPowerControl::Action;
  const struct {
    const char *item;
    test::RecordingPowerControl::Entry entry;
  } cases[] = {{"关机", {A::ShutDown, false}},        {"注销", {A::LogOff, false}},
               {"重启 ", {A::Restart, false}},        {"关机(强制执行)", {A::ShutDown, true}},
               {"注销(强制执行)", {A::LogOff, true}}, {"重启(强制执行)", {A::Restart, true}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.item);
    power.Clear();
    QAction *item = tray.Item(QString::fromUtf8(c.item));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(power.Entries(), QList<test::RecordingPowerControl::Entry>({c.entry}));
  }
  // The stop item is triggered after a sound plays and must stop it exactly once.
  sound.PlaySound(QStringLiteral("/tmp/a.wav"));
  tray.Item(QStringLiteral("停止提醒音乐"))->trigger();
  EXPECT_EQ(sound.Stops(), 1);
}

// The clock item and ToggleClock both flip the tick, store szsj/sfxs as "1" or "0", and emit
// ClockShownChanged with the new state.
TEST_F(SettingsPageTest, TrayClockItemRecordsItsStateAndOtherItemsSignal) {
  QSignalSpy clock(&tray, &TrayIcon::ClockShownChanged);
  tray.Item(QStringLiteral("时钟"))->trigger();
  EXPECT_TRUE(tray.ClockTicked());
  EXPECT_EQ(store.ReadSetting(QStringLiteral("szsj"), QStringLiteral("sfxs")), u"1");
  // The clock's own exit runs the same command.
  tray.ToggleClock();
  EXPECT_FALSE(tray.ClockTicked());
  EXPECT_EQ(store.ReadSetting(QStringLiteral("szsj"), QStringLiteral("sfxs")), u"0");
  ASSERT_EQ(clock.size(), 2);
  EXPECT_TRUE(clock[0][0].toBool());
  EXPECT_FALSE(clock[1][0].toBool());

  // Each remaining item must emit its own signal exactly once, and none of them reaches the power
  // control.
  const struct {
    const char *item;
    void (TrayIcon::*signal)();
  } signalled[] = {{"今天提醒", &TrayIcon::TodayWindowRequested},
                   {"月历", &TrayIcon::CalendarRequested},
                   {"快速添加…", &TrayIcon::QuickAddRequested},
                   {"添加新的提醒", &TrayIcon::AddReminderRequested},
                   {"关闭提醒窗口", &TrayIcon::ClosePopupRequested},
                   {"帮助", &TrayIcon::HelpRequested},
                   {"关于", &TrayIcon::AboutRequested},
                   {"退出登录", &TrayIcon::LogoutRequested},
                   {"退出", &TrayIcon::ExitRequested}};
  for (const auto &s : signalled) {
    SCOPED_TRACE(s.item);
    QSignalSpy spy(&tray, s.signal);
    tray.Item(QString::fromUtf8(s.item))->trigger();
    EXPECT_EQ(spy.size(), 1);
  }
  EXPECT_TRUE(power.Entries().isEmpty());
}

// Only QSystemTrayIcon::Trigger, a plain click, asks for the main window; context clicks and
// double clicks emit nothing.
TEST_F(SettingsPageTest, LeftClickAsksForTheMainWindowOtherClicksDoNot) {
  auto *system = tray.findChild<QSystemTrayIcon *>();
  ASSERT_NE(system, nullptr);
  QSignalSpy spy(&tray, &TrayIcon::MainWindowRequested);
  emit system->activated(QSystemTrayIcon::Trigger);
  emit system->activated(QSystemTrayIcon::Context);
  emit system->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(spy.size(), 1);
}

// The open dialog's answers, in order; it records what it was asked with.
class ScriptedOpenDialogs final : public FileDialogs {
 public:
  // The save dialog is not scripted and always answers as cancelled.
  std::optional<QString> ChooseSaveFile(const FileDialogRequest &) override { return {}; }
  // Records every request and returns the next scripted answer. An exhausted script or a nullopt
  // answer acts as a cancelled dialog.
  std::optional<QString> ChooseOpenFile(const FileDialogRequest &request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<std::optional<QString>> answers;
  std::vector<FileDialogRequest> requests;
};

TEST_F(SettingsPageTest, HolidayImportButtonImportsAndSaysWhatHappened) {
  const QString folder = test::FreshFolder(QStringLiteral("holiday-button"));
  const QString holidays = QDir(folder).filePath(QStringLiteral("holidays.tsv"));
  WorkCalendar calendar;
  HolidayImporter importer(holidays, calendar);
  ScriptedOpenDialogs files;
  RecordingDialogService dialogs;
  auto page = MakePage(autostart);
  page->AddHolidayImport({importer, files, dialogs});
  auto *button = FindControl<GraphicButton>(page.get(), QStringLiteral("导入节假日按钮"));
  EXPECT_EQ(button->text(), u"导入节假日…");
  // It lies whole on the page and over none of its other controls.
  EXPECT_TRUE(page->rect().contains(button->geometry()));
  // Only the page's direct children that are visible are checked for overlap with the button.
  for (QWidget *other : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    if (other != button && other->isVisibleTo(page.get())) {
      EXPECT_FALSE(other->geometry().intersects(button->geometry()))
          << other->objectName().toStdString();
    }
  }

  const QString bad = QDir(folder).filePath(QStringLiteral("bad.tsv"));
  // bad.tsv lists one date as both a rest day and a work day, which the import must refuse.
  test::WriteBytes(bad, "2027-05-01\t休\t劳动节\n2027-05-01\t班\t劳动节\n");
  // The three clicks answer with a calendar fixture, the bad table and a cancel. Only two notices
  // appear, so a cancelled dialog shows nothing.
  files.answers = {QStringLiteral(QUELLORA_SOURCE_DIR "/tests/workdays/fixtures/holidays-2027.ics"),
                   bad, std::nullopt};
  for (int i = 0; i < 3; ++i) QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(dialogs.Notices(),
            QStringList(
                {QStringLiteral("已导入 2027 年的节假日安排（休息日 11 天，调休上班 2 天）。"),
                 QStringLiteral("节假日表未导入：第 2 行：2027-05-01 既列为休息日又列为工作日")}));
  ASSERT_EQ(files.requests.size(), 3u);
  EXPECT_EQ(files.requests[0].objectName, u"导入节假日对话框");
  EXPECT_EQ(files.requests[0].filter, u"节假日表 (*.tsv *.ics *.ical);;所有文件 (*)");
  EXPECT_TRUE(calendar.HasTable(2027));
  // The refused table's date never reaches the holidays file, while the calendar keeps the table
  // imported from the fixture.
  EXPECT_FALSE(test::FileBytes(holidays).contains("2027-05-01"));
}

}  // namespace
}  // namespace quellora

namespace quellora {
namespace {

// AddSync wires the store, the secret store, the dialog service and the sync control into the
// page. The summary label shows the first line of the status with the whole status as its tooltip,
// and StatusChanged replaces the label's text.
TEST_F(SettingsPageTest, SyncButtonOpensTheAccountSectionAndTheSummaryFollowsTheSync) {
  test::MemorySecretStore secrets;
  RecordingDialogService dialogs;
  test::FakeSyncControl sync;
  sync.status = QStringLiteral("2026-05-01 08:00:00 同步完成：发送 3，接收 1\n详细……");
  std::unique_ptr<SettingsPage> page = MakePage(autostart);
  page->AddSync({store, secrets, dialogs, sync});
  auto *summary = FindControl<QLabel>(page.get(), QStringLiteral("同步摘要标签"));
  // The first line, shortened to the room there is; the whole status on hovering.
  EXPECT_TRUE(summary->text().startsWith(QStringLiteral("2026-05-01 08:00:00 同步")));
  // The shortening is measured with the label's own font metrics, so the text never runs past the
  // label's width.
  EXPECT_LE(summary->fontMetrics().horizontalAdvance(summary->text()), summary->width());
  EXPECT_EQ(summary->toolTip(), sync.status);
  EXPECT_TRUE(SettingsPage::kSyncArea.contains(summary->geometry()));
  emit sync.StatusChanged(QStringLiteral("无法连接服务器"));
  EXPECT_EQ(summary->text(), u"无法连接服务器");

  // Clicking the sync button shows the account section as its own top-level window.
  QTest::mouseClick(FindControl<QAbstractButton>(page.get(), QStringLiteral("同步按钮")),
                    Qt::LeftButton);
  auto *section = FindControl<SyncSection>(page.get(), QStringLiteral("同步设置框"));
  EXPECT_TRUE(section->isVisible());
  EXPECT_TRUE(section->isWindow());

  // The tray's tooltip carries the last sync's summary below its own text, whatever the icon
  // switch shows there later.
  tray.SetSyncSummary(QStringLiteral("同步完成：发送 3，收到 1"));
  EXPECT_EQ(tray.ToolTip(), u"Quellora\n同步完成：发送 3，收到 1");
  tray.ShowTrayIcon(QStringLiteral("Quellora (Ctrl+F9)"));
  EXPECT_EQ(tray.ToolTip(), u"Quellora (Ctrl+F9)\n同步完成：发送 3，收到 1");
  // The page is shown and a picture of it saved into that folder only when QUELLORA_SHOTS is set.
  const QString shots = qEnvironmentVariable("QUELLORA_SHOTS");
  if (!shots.isEmpty()) {
    page->show();
    page->grab().save(shots + QStringLiteral("/settings-page.png"));
  }
}

}  // namespace
}  // namespace quellora
