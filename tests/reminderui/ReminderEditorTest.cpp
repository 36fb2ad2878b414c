/*
 * Drives the editor page through the shared fixture. Each test types into the boxes or picks combo
 * entries through Choose, then calls NormaliseDateTimeBoxes, SaveReminderFromEditor,
 * LoadReminderIntoEditor or ResetReminderEditor. It then checks the box texts, the palette
 * colours, the recorded notices and the rows the store holds. The fixture clock stands still at
 * 2026-11-15 10:00:00, so corrected years read 2026 and a switch away from the lunar kind shows
 * 2026-11-15. Tests that run several cases reset the editor and clear the notices first, so each
 * case compares only its own messages.
 */
#include "UiFixture.h"

#include "TestDates.h"

#include <QFile>

#include <functional>

namespace quellora::test {
namespace {

using ReminderEditorTest = UiFixture;

// kBlue marks 月标签 for a lunar month that has a leap twin, and marks 重复单位标签 for a FreshMinutes
// unit. kRed marks 月标签 once the leap entry is chosen. kLunarDigits is the Text colour of the date
// boxes while 日期选择框 is on its lunar entry.
const QColor kBlue(0x00, 0x88, 0xff);
const QColor kRed(0xff, 0x00, 0x00);
const QColor kLunarDigits(0x90, 0x00, 0xff);

// The cases are traced from the expectations. 2050 and 1900 fall outside the accepted years and
// become 2026. A day past the month's end is cut to its last day, so 31 April becomes 30 and 29
// February becomes 28 once the year is 2026. Month 13, day 0 and the time 24:60:61 become 11, 01
// and 10:00:00. Single digits gain a leading zero.
TEST_F(ReminderEditorTest, GregorianBoxesAreCorrectedSilently) {
  // what names the case in the failure output; in and out hold the six boxes in SetBoxes and
  // BoxTexts order.
  const struct {
    const char *what;
    QStringList in;
    QStringList out;
  } cases[] = {
      {"empty boxes", {"", "", "", "", "", ""}, {"2026", "11", "01", "0", "0", "0"}},
      {"year 2050, day 31 of April",
       {"2050", "4", "31", "7", "5", "9"},
       {"2026", "04", "30", "07", "05", "09"}},
      {"year 1900, 29 February",
       {"1900", "2", "29", "10", "0", "0"},
       {"2026", "02", "28", "10", "00", "00"}},
      {"29 February of a leap year stays",
       {"2024", "02", "29", "23", "59", "59"},
       {"2024", "02", "29", "23", "59", "59"}},
      {"time out of range takes the current time",
       {"2027", "13", "0", "24", "60", "61"},
       {"2027", "11", "01", "10", "00", "00"}},
  };
  for (const auto &c : cases) {
    SetBoxes(qPrintable(c.in[0]), qPrintable(c.in[1]), qPrintable(c.in[2]), qPrintable(c.in[3]),
             qPrintable(c.in[4]), qPrintable(c.in[5]));
    editor->NormaliseDateTimeBoxes();
    EXPECT_EQ(BoxTexts(), c.out) << c.what;
    // A Gregorian correction never colours 月标签; only the lunar leap-month path in the next test
    // turns it blue or red.
    EXPECT_EQ(TextColour(Label("月标签")), QColor(Qt::black)) << c.what;
  }
  // Every correction here is silent, so no case may leave a notice behind.
  EXPECT_TRUE(dialogs.Notices().isEmpty());
}

TEST_F(ReminderEditorTest, ALunarLeapMonthIsMarkedBlueThenRedAndLimitsTheDay) {
  // The leap month is read from the calendar rather than written into the test, so the test
  // follows whatever the table gives for 2025. ASSERT_GT stops it if that year has no leap month.
  const int leapMonth = calendar.LeapMonth(2025);
  ASSERT_GT(leapMonth, 0);
  // The ordinary and leap instances of the month can differ in length, and the day box is expected
  // to be cut to the one that 闰月框 selects.
  const int ordinaryDays = calendar.MonthDays(2025, leapMonth, false);
  const int leapDays = calendar.MonthDays(2025, leapMonth, true);
  List("日期选择框")->setCurrentIndex(1);  // as loading a lunar reminder sets it
  // Day 30 is given on purpose, and normalising replaces it with ordinaryDays while 闰月框 still sits
  // on its first entry.
  SetBoxes("2025", qPrintable(QString::number(leapMonth)), "30");
  editor->NormaliseDateTimeBoxes();
  EXPECT_EQ(TextColour(Label("月标签")), kBlue);
  EXPECT_EQ(Box("日框")->text().toInt(), ordinaryDays);

  Box("日框")->setText(QStringLiteral("30"));
  // Choosing the leap entry turns the label red at once, before any normalisation. The normalise
  // that follows cuts day 30 to leapDays and keeps the choice.
  Choose("闰月框", 1);
  EXPECT_EQ(TextColour(Label("月标签")), kRed);
  editor->NormaliseDateTimeBoxes();
  EXPECT_EQ(Box("日框")->text().toInt(), leapDays);
  EXPECT_EQ(List("闰月框")->currentIndex(), 1);

  // In a month other than the leap month, normalising drops 闰月框 back to 0 and the label back to
  // black.
  Box("月框")->setText(QString::number(leapMonth + 1));
  editor->NormaliseDateTimeBoxes();
  EXPECT_EQ(List("闰月框")->currentIndex(), 0);
  EXPECT_EQ(TextColour(Label("月标签")), QColor(Qt::black));
}

TEST_F(ReminderEditorTest, SwitchingToLunarConvertsAndBackShowsToday) {
  SetBoxes("2026", "03", "15");
  Choose("日期选择框", 1);
  // The expected lunar fields come from the same calendar, so this checks the switch's conversion,
  // not the table's values.
  const auto lunar = calendar.ToLunar({2026, 3, 15});
  ASSERT_TRUE(lunar);
  EXPECT_EQ(Box("年框")->text(), QString::number(lunar->year));
  EXPECT_EQ(Box("月框")->text().toInt(), lunar->month);
  EXPECT_EQ(Box("日框")->text().toInt(), lunar->day);
  EXPECT_EQ(Label("日期标签")->text(), QStringLiteral("农历日期："));
  // While the lunar kind is chosen, the date digits take kLunarDigits through the Text role, not
  // the WindowText role used for labels.
  EXPECT_EQ(TextColour(Box("年框"), QPalette::Text), kLunarDigits);

  // Switching back does not convert the lunar date. The boxes show the clock's date, 2026-11-15,
  // and the digits turn black again.
  Choose("日期选择框", 0);
  EXPECT_EQ(BoxTexts().mid(0, 3), (QStringList{"2026", "11", "15"}));
  EXPECT_EQ(TextColour(Box("年框"), QPalette::Text), QColor(Qt::black));

  // Early January 1901 lies in lunar 1900, outside the years; the year becomes this year's.
  SetBoxes("1901", "01", "05");
  Choose("日期选择框", 1);
  const auto early = calendar.ToLunar({1901, 1, 5});
  ASSERT_TRUE(early);
  // This guards the premise of the case: the year is replaced only because the conversion lands in
  // lunar 1900.
  ASSERT_EQ(early->year, 1900);
  EXPECT_EQ(Box("年框")->text(), QStringLiteral("2026"));
  EXPECT_EQ(Box("月框")->text().toInt(), early->month);
  // The out-of-range lunar year is replaced without a notice.
  EXPECT_TRUE(dialogs.Notices().isEmpty());
}

// Each case runs act on a reset editor with an empty notice list and expects exactly its one
// message. after then checks that the refused choice was undone, or that nothing was stored.
TEST_F(ReminderEditorTest, EveryRefusalShowsItsMessageAndUndoesTheChoice) {
  // message is UTF-8 and is passed through QString::fromUtf8 before comparing. act and after take
  // the fixture so the lambdas can reach its helpers and members.
  const struct {
    const char *message;
    std::function<void(ReminderEditorTest &)> act;
    std::function<void(ReminderEditorTest &)> after;
  } cases[] = {
      {"循环提醒方式的重复时间必须大于0！",
       [](auto &t) {
         // Mode index 5 shows as 循环, as a later case confirms. With 重复时间框 empty, the save fails
         // and the store stays empty.
         t.Choose("提醒方式组合框", 5);
         t.Box("重复时间框")->setText(QString());
         EXPECT_FALSE(t.editor->SaveReminderFromEditor());
       },
       [](auto &t) { EXPECT_TRUE(t.store.Records().empty()); }},
      {"倒计时提醒暂时不支持[农历日期]！",
       [](auto &t) {
         // 倒计时组合框 index 1 turns on the countdown, and the lunar choice made afterwards is the one
         // refused.
         t.Choose("倒计时组合框", 1);
         t.Choose("日期选择框", 1);
       },
       [](auto &t) { EXPECT_EQ(t.List("日期选择框")->currentIndex(), 0); }},
      {"提醒方式为[循环]时，不支持农历日期！",
       [](auto &t) {
         // Here refusing the lunar kind does more than put the date kind back: it also returns the
         // mode to 一次 and the repeat time to 0.
         t.Choose("提醒方式组合框", 5);
         t.Choose("日期选择框", 1);
       },
       [](auto &t) {
         EXPECT_EQ(t.List("日期选择框")->currentIndex(), 0);
         EXPECT_EQ(t.Box("提醒方式框")->text(), QStringLiteral("一次"));
         EXPECT_EQ(t.Box("重复时间框")->text(), QStringLiteral("0"));
       }},
      {"倒计时提醒暂时只支持提醒方式为[一次]和[循环]！",
       [](auto &t) {
         // The order matters: the mode comes first, so the countdown choice is the one refused. In
         // the case with the opposite order, the mode is refused instead and 提醒方式框 stays 一次.
         t.Choose("提醒方式组合框", 1);
         t.Choose("倒计时组合框", 1);
       },
       [](auto &t) { EXPECT_EQ(t.List("倒计时组合框")->currentIndex(), 0); }},
      {"倒计时提醒暂时不支持[农历提醒]！",
       [](auto &t) {
         // Lunar first, then countdown, so the countdown is undone and the date kind is kept.
         t.Choose("日期选择框", 1);
         t.Choose("倒计时组合框", 1);
       },
       [](auto &t) { EXPECT_EQ(t.List("倒计时组合框")->currentIndex(), 0); }},
      {"倒计时提醒暂时只支持提醒方式为[一次]和[循环]",
       [](auto &t) {
         t.Choose("倒计时组合框", 1);
         t.Choose("提醒方式组合框", 3);
       },
       [](auto &t) { EXPECT_EQ(t.Box("提醒方式框")->text(), QStringLiteral("一次")); }},
      {"提醒方式为[每天]时,只支持默认重复时间单位[分]!",
       [](auto &t) {
         // Under 循环, unit index 1 is accepted and 重复单位标签 reads 分~. Switching the mode to index 1
         // afterwards refuses that unit and the label falls back to 分.
         t.Choose("提醒方式组合框", 5);
         t.Choose("单位组合框", 1);
         EXPECT_EQ(t.Label("重复单位标签")->text(), QStringLiteral("分~"));
         t.Choose("提醒方式组合框", 1);
       },
       [](auto &t) { EXPECT_EQ(t.Label("重复单位标签")->text(), QStringLiteral("分")); }},
      {"提醒方式为[一次]时,只支持默认重复时间单位[分]!", [](auto &t) { t.Choose("单位组合框", 1); },
       [](auto &t) { EXPECT_EQ(t.List("单位组合框")->currentIndex(), 0); }},
      {"循环提醒方式只支持提醒任务！",
       [](auto &t) {
         // Task index 1 first, then mode 5: the mode is refused and 提醒方式框 stays 一次.
         t.Choose("提醒任务组合框", 1);
         t.Choose("提醒方式组合框", 5);
       },
       [](auto &t) { EXPECT_EQ(t.Box("提醒方式框")->text(), QStringLiteral("一次")); }},
      {"循环提醒方式只支持提醒任务！",
       [](auto &t) {
         // The same conflict from the other side: the later task choice goes back to 0 and the
         // mode keeps 循环.
         t.Choose("提醒方式组合框", 5);
         t.Choose("提醒任务组合框", 1);
       },
       [](auto &t) {
         EXPECT_EQ(t.List("提醒任务组合框")->currentIndex(), 0);
         EXPECT_EQ(t.Box("提醒方式框")->text(), QStringLiteral("循环"));
       }},
      {"强制执行选项只支持[关机]、[注销]、[重启]任务！",
       [](auto &t) { QTest::mouseClick(t.Button("强制执行选择框"), Qt::LeftButton); },
       [](auto &t) { EXPECT_FALSE(t.Button("强制执行选择框")->isChecked()); }},
  };
  for (const auto &c : cases) {
    // Resetting without the calendar flag and clearing the notices keeps one case's choices and
    // messages out of the next.
    editor->ResetReminderEditor(false);
    dialogs.Clear();
    c.act(*this);
    // A list equal to the single expected message also fails a case whose refusal is shown twice.
    EXPECT_EQ(dialogs.Notices(), QStringList{QString::fromUtf8(c.message)}) << c.message;
    c.after(*this);
  }
}

// Deleting the loaded row behind the editor sends the save down its modify path against a missing
// row. After a reset the save takes the add path, and closing the store makes that fail too, each
// with its own message.
TEST_F(ReminderEditorTest, AStoreThatRefusesGivesTheAddOrModifyMessage) {
  const int id = Add("gone", At("2026-12-01 08:00:00"));
  editor->LoadReminderIntoEditor(id);
  ASSERT_TRUE(store.Delete(id));
  EXPECT_FALSE(editor->SaveReminderFromEditor());
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("修改提醒失败！")});

  dialogs.Clear();
  editor->ResetReminderEditor(false);
  // With the store closed, the add path cannot write.
  store.Close();
  EXPECT_FALSE(editor->SaveReminderFromEditor());
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("添加提醒失败！")});
}

// The countdown disables the date boxes. It reads 时框 as hours from now, not as a clock hour.
TEST_F(ReminderEditorTest, ACountdownOfFortyEightHoursIsStoredFromNow) {
  Choose("倒计时组合框", 1);
  EXPECT_FALSE(Box("年框")->isEnabled());
  Box("时框")->setText(QStringLiteral("48"));
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  ASSERT_EQ(store.Records().size(), 1u);
  // 48 hours is 172800 seconds, so the fixture clock of 2026-11-15 10:00:00 gives 2026-11-17
  // 10:00:00.
  EXPECT_EQ(store.Records()[0].ksdate.TotalSeconds(),
            clock.Now().AddSeconds(48 * 3600).TotalSeconds());
}

// Seventy copies of one CJK character: the title txbt keeps the first thirty, and txnr keeps all
// seventy.
TEST_F(ReminderEditorTest, LongContentGivesAThirtyCharacterTitleAndIsKeptWhole) {
  const QString content(70, QChar(0x6c49));  // 汉
  Box("提醒内容框")->setText(content);
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  // The row is reloaded by the editor's working id, so the check is of what the store holds.
  const ReminderRecord stored = store.LoadById(editor->WorkingRecord().id);
  EXPECT_EQ(stored.txbt, QString(30, QChar(0x6c49)));
  EXPECT_EQ(stored.txnr, content);
}

TEST_F(ReminderEditorTest, ALunarReminderModifiedToGregorianKeepsItsLunarText) {
  ReminderRecord r;
  r.txnr = QStringLiteral("lunar");
  r.txlx = QStringLiteral("普通提醒");
  r.txfs = ReminderMode::Yearly;
  r.nltx = 1;
  // nlsj carries the same lunar date, as text, that ToSolar converts below. ksdate is that date's
  // solar day.
  r.nlsj = QStringLiteral("2026-11-01-0");
  const auto solar = calendar.ToSolar({2026, 11, 1, false});
  ASSERT_TRUE(solar);
  r.ksdate = DateTime::FromParts(solar->year, solar->month, solar->day, 9, 0, 0);
  r.jsdate = r.ksdate;
  const int id = AddRecord(r);

  editor->LoadReminderIntoEditor(id);
  // Loading shows the lunar date from the record in the boxes, not the solar ksdate. It also sets
  // the lunar label and digit colour and asks the host for the 修改 page.
  EXPECT_EQ(BoxTexts(), (QStringList{"2026", "11", "01", "09", "00", "00"}));
  EXPECT_EQ(Label("日期标签")->text(), QStringLiteral("农历日期："));
  EXPECT_EQ(TextColour(Box("月框"), QPalette::Text), kLunarDigits);
  EXPECT_EQ(shownPages.last(), QStringLiteral("修改"));
  // Leaving the lunar kind shows the clock's date but keeps the time 09:00:00. The save stores
  // 2026-11-15 09:00:00, clears nltx and leaves nlsj as it was.
  Choose("日期选择框", 0);
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  const ReminderRecord stored = store.LoadById(id);
  EXPECT_EQ(stored.nltx, 0);
  EXPECT_EQ(stored.nlsj, QStringLiteral("2026-11-01-0"));
  EXPECT_EQ(stored.ksdate.TotalSeconds(), At("2026-11-15 09:00:00").TotalSeconds());
}

TEST_F(ReminderEditorTest, UnitEightLoadsAsFreshMinutesAndIsStoredAgain) {
  ReminderRecord r;
  r.txnr = QStringLiteral("loop");
  r.txlx = QStringLiteral("普通提醒");
  r.txfs = ReminderMode::Loop;
  r.cfsj = 5;
  r.cfdw = LoopUnit::FreshMinutes;
  r.ksdate = At("2026-11-16 08:00:00");
  r.jsdate = r.ksdate;
  const int fresh = AddRecord(r);
  r.id = 0;
  // The second row differs only in its unit, Days, and serves as the contrast case.
  r.cfdw = LoopUnit::Days;
  const int days = AddRecord(r);

  editor->LoadReminderIntoEditor(fresh);
  // A FreshMinutes unit shows as 分~ in kBlue. Saving without touching it stores FreshMinutes
  // again, not plain minutes.
  EXPECT_EQ(Label("重复单位标签")->text(), QStringLiteral("分~"));
  EXPECT_EQ(TextColour(Label("重复单位标签")), kBlue);
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  EXPECT_EQ(store.LoadById(fresh).cfdw, LoopUnit::FreshMinutes);

  editor->ResetReminderEditor(false);
  editor->LoadReminderIntoEditor(days);
  // The Days row shows plain 分, so the 分~ form does not carry over from the load before it.
  EXPECT_EQ(Label("重复单位标签")->text(), QStringLiteral("分"));
}

TEST_F(ReminderEditorTest, ShutDownFillsTheContentAndForcesUntilUnchecked) {
  // Task index 1 fills 提醒内容框 and checks 强制执行选择框. Unchecking the box shortens the content, and task
  // index 4 replaces it with its own text.
  Choose("提醒任务组合框", 1);
  EXPECT_EQ(Box("提醒内容框")->text(), QStringLiteral("关机(不等待其它程序结束，直接关机)"));
  EXPECT_TRUE(Button("强制执行选择框")->isChecked());
  QTest::mouseClick(Button("强制执行选择框"), Qt::LeftButton);
  EXPECT_FALSE(Button("强制执行选择框")->isChecked());
  EXPECT_EQ(Box("提醒内容框")->text(), QStringLiteral("关机"));
  Choose("提醒任务组合框", 4);
  EXPECT_EQ(Box("提醒内容框")->text(), QStringLiteral("关闭显示器"));
  // Filling and unchecking are silent.
  EXPECT_TRUE(dialogs.Notices().isEmpty());
}

}  // namespace
}  // namespace quellora::test

namespace quellora::test {
namespace {

// Saving a countdown loop writes its choices under section tjtx. Once gjsz/zdbcxz is 1, the sound
// comes back in every later reset. The other choices come back only for ResetReminderEditor(false)
// while the lock has Add pending.
TEST_F(ReminderEditorTest, TheLastAddSettingsComeBackOnlyForAnAddWhenKept) {
  const QString sound = FreshFolder(QStringLiteral("sound")) + QStringLiteral("/bell.wav");
  {
    QFile file(sound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  Choose("倒计时组合框", 1);
  Choose("提醒方式组合框", 5);
  Box("提醒音乐框")->setText(sound);
  Box("时框")->setText(QStringLiteral("1"));
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  // djsj and txfs hold the countdown and mode indices as text: 1 and 5.
  EXPECT_EQ(settings->ReadSetting(QStringLiteral("tjtx"), QStringLiteral("djsj")),
            QStringLiteral("1"));
  EXPECT_EQ(settings->ReadSetting(QStringLiteral("tjtx"), QStringLiteral("txfs")),
            QStringLiteral("5"));

  // Without 自动保存添加设置 a reset is blank.
  lock.Enter(LockCommand::Add);
  editor->ResetReminderEditor(false);
  EXPECT_EQ(Box("提醒方式框")->text(), QStringLiteral("一次"));
  EXPECT_TRUE(Box("提醒音乐框")->text().isEmpty());

  // WriteSetting reports whether the write took, and the next reset depends on it.
  EXPECT_TRUE(settings->WriteSetting(QStringLiteral("gjsz"), QStringLiteral("zdbcxz"),
                                     QStringLiteral("1")));
  editor->ResetReminderEditor(false);
  EXPECT_EQ(Label("提醒时间标签")->text(), QStringLiteral("倒计时间："));
  EXPECT_EQ(Box("提醒方式框")->text(), QStringLiteral("循环"));
  // 重复时间框 comes back as the 1 that was saved.
  EXPECT_EQ(Box("重复时间框")->text(), QStringLiteral("1"));
  EXPECT_EQ(Box("提醒音乐框")->text(), sound);
  EXPECT_FALSE(Box("年框")->isEnabled());

  // The calendar's add re-applies the first choices, keeps the sound and presets its day.
  editor->ResetReminderEditor(true);
  // PresetDate fills only the date boxes, with the calendar's chosen day.
  editor->PresetDate(At("2027-01-02"));
  EXPECT_EQ(Box("提醒方式框")->text(), QStringLiteral("一次"));
  EXPECT_EQ(Box("提醒音乐框")->text(), sound);
  EXPECT_EQ(BoxTexts().mid(0, 3), (QStringList{"2027", "01", "02"}));

  // Another operation pending: only the sound comes back.
  lock.Enter(LockCommand::View);
  // With View pending instead of Add, the mode stays at its first choice.
  editor->ResetReminderEditor(false);
  EXPECT_EQ(Box("提醒方式框")->text(), QStringLiteral("一次"));
  EXPECT_EQ(Box("提醒音乐框")->text(), sound);
  EXPECT_TRUE(dialogs.Notices().isEmpty());
}

TEST_F(ReminderEditorTest, EnterWalksTheDateAndTimeBoxesAndLeavingOneCorrectsThem) {
  // Focus and key clicks need an active window, so the host is activated and waited on first.
  host->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
  Box("年框")->setFocus();
  Box("年框")->setText(QStringLiteral("2050"));
  const char *chain[] = {"月框", "日框", "时框", "分框", "秒框"};
  // Return in 年框 both corrects 2050 to 2026 and moves focus on along the chain.
  QTest::keyClick(Box("年框"), Qt::Key_Return);
  EXPECT_EQ(Box("年框")->text(), QStringLiteral("2026"));
  for (const char *name : chain) {
    EXPECT_TRUE(Box(name)->hasFocus()) << name;
    // Each box reached by Return has its whole text selected, so typing replaces it.
    EXPECT_EQ(Box(name)->selectedText(), Box(name)->text()) << name;
    QTest::keyClick(Box(name), Qt::Key_Return);
  }
  // After 秒框, Return leaves the date and time boxes for 提醒内容框.
  EXPECT_TRUE(Box("提醒内容框")->hasFocus());

  // A countdown keeps any number of hours when its box is left.
  Choose("倒计时组合框", 1);
  Box("时框")->setFocus();
  // As a clock hour, 72 would be corrected. In countdown mode, moving focus away keeps it.
  Box("时框")->setText(QStringLiteral("72"));
  Box("提醒内容框")->setFocus();
  EXPECT_EQ(Box("时框")->text(), QStringLiteral("72"));
}

TEST_F(ReminderEditorTest, ThePickersAskWithTheirFiltersAndACancelChangesNothing) {
  QStringList filters;
  QString answer = QStringLiteral("/music/ring.mp3");
  // The stub records every filter it is asked with and returns answer. An empty answer plays the
  // part of a cancelled dialog.
  editor->SetFilePicker([&](const QString &, const QString &filter) {
    filters << filter;
    return answer;
  });
  QTest::mouseClick(Button("选择文件按钮2"), Qt::LeftButton);
  EXPECT_EQ(Box("提醒音乐框")->text(), answer);
  // After a cancel, the box keeps its previous path.
  answer.clear();
  QTest::mouseClick(Button("选择文件按钮2"), Qt::LeftButton);
  EXPECT_EQ(Box("提醒音乐框")->text(), QStringLiteral("/music/ring.mp3"));
  answer = QStringLiteral("/usr/bin/true");
  QTest::mouseClick(Button("选择文件按钮3"), Qt::LeftButton);
  EXPECT_EQ(Box("提醒程序框")->text(), answer);
  // The three calls are two for the sound button and one for the program button, so filters[2]
  // belongs to the program picker.
  ASSERT_EQ(filters.size(), 3);
  EXPECT_EQ(filters[0], QStringLiteral("音乐文件 (*.mp3 *.wav *.mid)"));
  EXPECT_TRUE(filters[2].contains(QStringLiteral("所有文件 (*)")));

  QString handed;
  // 选择文件按钮1 hands the current content out through ContentEditRequested, and TakeEditedContent
  // writes the edited text back into 提醒内容框.
  QObject::connect(editor, &ReminderEditorPage::ContentEditRequested, editor,
                   [&](const QString &text) { handed = text; });
  Box("提醒内容框")->setText(QStringLiteral("draft"));
  QTest::mouseClick(Button("选择文件按钮1"), Qt::LeftButton);
  EXPECT_EQ(handed, QStringLiteral("draft"));
  editor->TakeEditedContent(QStringLiteral("edited"));
  EXPECT_EQ(Box("提醒内容框")->text(), QStringLiteral("edited"));
}

// Every task name shows whole from its start; the drop button moves along, short of the next
// caption.
TEST_F(ReminderEditorTest, TaskBoxShowsEveryTaskWhole) {
  QLineEdit *box = Box("提醒任务框");
  const QStringList tasks{"提醒", "关机", "注销", "重启", "关闭显示器", "锁定计算机"};
  // Tasks are chosen from the last index down to 0. A cursor at 0 after each choice means the name
  // is shown from its start.
  for (int i = static_cast<int>(tasks.size()) - 1; i >= 0; --i) {
    SCOPED_TRACE(i);
    Choose("提醒任务组合框", i);
    EXPECT_EQ(box->text(), tasks[i]);
    EXPECT_EQ(box->cursorPosition(), 0);
    // Two pixels a side inside a frame of one.
    EXPECT_LE(box->fontMetrics().horizontalAdvance(tasks[i]) + 2 * (2 + 1), box->width());
  }
  // The position holds for the host size 461x301 set in SetUp.
  EXPECT_EQ(box->geometry().topLeft(), QPoint(80, 116));
  EXPECT_GE(box->width(), 54);
  // The drop button must sit right of the box and end before x 176.
  const QRect drop = Button("下拉按钮1")->geometry();
  EXPECT_GT(drop.left(), box->geometry().right());
  EXPECT_LT(drop.right(), 176);  // "关机延时："
}

// In 倒计时间 the date boxes cannot be typed into, and they look it: their text takes the
// palette's disabled colour, not the colour of the date kind.
TEST_F(ReminderEditorTest, CountdownDateBoxesLookDisabled) {
  // Countdown index 1 disables all three date boxes.
  Choose("倒计时组合框", 1);
  for (const char *name : {"年框", "月框", "日框"}) {
    QLineEdit *box = Box(name);
    ASSERT_FALSE(box->isEnabled()) << name;
    // The disabled Text colour must differ from the active one, so the box shows its disabled
    // state instead of the black or lunar date colour.
    EXPECT_NE(box->palette().color(QPalette::Disabled, QPalette::Text),
              box->palette().color(QPalette::Active, QPalette::Text))
        << name;
  }
  Choose("倒计时组合框", 0);
  EXPECT_TRUE(Box("年框")->isEnabled());
  // Turning the countdown off enables the boxes again with black text.
  EXPECT_EQ(Box("年框")->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
}

// The sound, program and web boxes stop typing at 255 GBK bytes, as the other boxes stop at
// theirs; a picked file with a longer path is refused by name rather than cut to another one.
TEST_F(ReminderEditorTest, PathBoxesHoldTwoHundredFiftyFiveGbkBytes) {
  for (const char *name : {"提醒音乐框", "提醒程序框", "提醒网页框"}) {
    QLineEdit *box = Box(name);
    box->setFocus();
    // 130 copies of a two-byte GBK character are 260 bytes. The box keeps 127 of them, 254 bytes,
    // because a 128th would make 256.
    box->insert(QString(130, QChar(0x6c49)));  // 260 bytes
    EXPECT_EQ(box->text(), QString(127, QChar(0x6c49))) << name;
    box->clear();
  }
  const QString longPath =
      QStringLiteral("/music/") + QString(130, QChar(0x6c49)) + QStringLiteral(".mp3");
  editor->SetFilePicker([&](const QString &, const QString &) { return longPath; });
  QTest::mouseClick(Button("选择文件按钮2"), Qt::LeftButton);
  QTest::mouseClick(Button("选择文件按钮3"), Qt::LeftButton);
  // Each button refuses with its own message and leaves its box empty instead of storing a cut
  // path.
  EXPECT_EQ(dialogs.Notices(),
            (QStringList{QStringLiteral("提醒音乐的文件路径不能超过255个字节！"),
                         QStringLiteral("提醒程序的文件路径不能超过255个字节！")}));
  EXPECT_TRUE(Box("提醒音乐框")->text().isEmpty());
  EXPECT_TRUE(Box("提醒程序框")->text().isEmpty());
}

// The lateness limit, the wake box and the notification box are stored and come back when the
// reminder is opened again; a new reminder starts with none of them.
TEST_F(ReminderEditorTest, DeliverySettingsRoundTrip) {
  const struct {
    const char *limit;
    bool wake, notify;
    int cqqx;
  } cases[] = {{"30", true, true, 30}, {"527040", false, true, 527040}, {"0", true, false, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.limit);
    editor->ResetReminderEditor(false);
    Box("超时取消框")->setText(QString::fromUtf8(c.limit));
    // Both boxes start unchecked after a reset, so one click checks each.
    if (c.wake) QTest::mouseClick(Button("唤醒电脑框"), Qt::LeftButton);
    if (c.notify) QTest::mouseClick(Button("桌面通知框"), Qt::LeftButton);
    Box("提醒内容框")->setText(QStringLiteral("delivered"));
    ASSERT_TRUE(editor->SaveReminderFromEditor()) << dialogs.Notices().join(u'|').toStdString();
    const int id = editor->WorkingRecord().id;
    const ReminderRecord stored = store.LoadById(id);
    EXPECT_EQ(stored.cqqx, c.cqqx);
    EXPECT_EQ(stored.hxdn, c.wake ? 1 : 0);
    // tzfs is stored as one of two constants, not as the check state.
    EXPECT_EQ(stored.tzfs, c.notify ? kShowAsNotification : kShowInPopup);

    editor->ResetReminderEditor(false);
    // A reset brings all three back to 0 and unchecked. Reloading the id must restore the stored
    // values.
    EXPECT_EQ(Box("超时取消框")->text(), u"0");
    EXPECT_FALSE(Button("唤醒电脑框")->isChecked());
    EXPECT_FALSE(Button("桌面通知框")->isChecked());
    editor->LoadReminderIntoEditor(id);
    EXPECT_EQ(Box("超时取消框")->text(), QString::number(c.cqqx));
    EXPECT_EQ(Button("唤醒电脑框")->isChecked(), c.wake);
    EXPECT_EQ(Button("桌面通知框")->isChecked(), c.notify);
  }

  // The box takes digits only, six of them; a limit past a year is refused with its reason.
  editor->ResetReminderEditor(false);
  QLineEdit *limit = Box("超时取消框");
  limit->clear();
  // The letter and the minus sign are dropped, and typing stops at six digits: 5a-9999999 gives
  // 599999. That is past 527040, so the save is refused.
  QTest::keyClicks(limit, QStringLiteral("5a-9999999"));
  EXPECT_EQ(limit->text(), u"599999");
  EXPECT_FALSE(editor->SaveReminderFromEditor());
  // value(size - 1) reads the last notice. It yields an empty string, and so fails the check, when
  // there is none.
  EXPECT_EQ(dialogs.Notices().value(dialogs.Notices().size() - 1),
            u"超时取消的时间不能超过527040分钟（一年）！");
}

// Without a way to wake the computer the wake box is disabled and says why; a reminder stored to
// wake keeps its flag through a save. The notification box is for reminders only: a power task
// clears and disables it, and a reminder task enables it again.
TEST_F(ReminderEditorTest, WakeAndNotificationBoxesAreOfferedWhereTheyWork) {
  QAbstractButton *wake = Button("唤醒电脑框");
  QAbstractButton *notify = Button("桌面通知框");
  EXPECT_TRUE(wake->isEnabled());
  EXPECT_EQ(notify->toolTip(), u"用桌面通知代替提醒窗口显示；没有通知服务时仍用提醒窗口");

  ReminderRecord r = NewReminderDefaults();
  r.txnr = QStringLiteral("wakes");
  r.ksdate = At("2026-11-16 08:00:00");
  r.jsdate = r.ksdate;
  r.hxdn = 1;
  const int id = AddRecord(r);
  // The installed probe fills the reason and returns false. The wake box is disabled at once and
  // takes the reason as its tooltip.
  editor->SetWakeCheck([](QString *why) {
    *why = QStringLiteral("需要权限才能唤醒电脑。");
    return false;
  });
  EXPECT_FALSE(wake->isEnabled());
  EXPECT_EQ(wake->toolTip(), u"需要权限才能唤醒电脑。");
  editor->LoadReminderIntoEditor(id);
  // A disabled wake box still shows a stored flag of 1 and keeps it through a save.
  EXPECT_FALSE(wake->isEnabled());
  EXPECT_TRUE(wake->isChecked());
  ASSERT_TRUE(editor->SaveReminderFromEditor());
  EXPECT_EQ(store.LoadById(id).hxdn, 1);
  // A probe that succeeds enables the box again.
  editor->SetWakeCheck([](QString *) { return true; });
  EXPECT_TRUE(wake->isEnabled());

  editor->ResetReminderEditor(false);
  QTest::mouseClick(notify, Qt::LeftButton);
  ASSERT_TRUE(notify->isChecked());
  // Every power task clears and disables the notification box, even after it was checked. Choosing
  // Remind only enables it again.
  for (const ReminderTask task :
       {ReminderTask::Shutdown, ReminderTask::Logoff, ReminderTask::Restart,
        ReminderTask::MonitorOff, ReminderTask::Lock}) {
    SCOPED_TRACE(static_cast<int>(task));
    // The ReminderTask values are used directly as indices of 提醒任务组合框.
    Choose("提醒任务组合框", static_cast<int>(task));
    EXPECT_FALSE(notify->isEnabled());
    EXPECT_FALSE(notify->isChecked());
  }
  Choose("提醒任务组合框", static_cast<int>(ReminderTask::Remind));
  EXPECT_TRUE(notify->isEnabled());
}

}  // namespace
}  // namespace quellora::test
