/*
 * Tests the real ReminderPopup, shown through ReminderPopupHost whenever ReminderTick finds
 * reminders due. It covers paging among arrivals, the close countdown, snoozing, cancelling a
 * repeat, password-protected content, the remembered window position and the popup of missed
 * reminders. The fixture builds the popup's services from the TickFixture's fakes, an in-memory
 * password digest, a recording dialog service and a settings file in a fresh folder, then primes
 * the tick at 07:59:59. Widgets are found by object name through FindControl and driven by clicks
 * and keys, so the tests depend on those names. TearDown destroys the host and runs deferred
 * deletions before the next test.
 */
#include "Controls.h"
#include "MemoryLockDigestFiles.h"
#include "RecordingDialogService.h"
#include "TickFixture.h"
#include "common/PasswordDigest.h"
#include "lock/PasswordLock.h"
#include "reminderui/ReminderPopup.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace quellora {
namespace {

using test::At;
using test::FindControl;
using test::Reminder;

class ReminderPopupTest : public test::TickFixture {
 protected:
  void SetUp() override {
    TickFixture::SetUp();
    // A fresh folder per fixture keeps settings written by one test, such as the popup position,
    // from being read by another.
    settings_ = std::make_unique<SettingsStore>(test::FreshFolder(QStringLiteral("popup")) +
                                                QStringLiteral("/config.ini"));
    host_ = std::make_unique<ReminderPopupHost>(ReminderPopup::Services{.entries = entries_,
                                                                        .store = store_,
                                                                        .sound = sound_,
                                                                        .shell = shell_,
                                                                        .lock = lock_,
                                                                        .dialogs = dialogs_,
                                                                        .settings = *settings_,
                                                                        .rowIcons = rowIcons_,
                                                                        .clock = clock_});
    // The tick shows arrivals through the host, which owns the popup.
    tick_ = std::make_unique<ReminderTick>(Wiring(*host_));
    clock_.Set(At("2026-03-02 07:59:59"));
    tick_->Run();
  }
  void TearDown() override {
    // Runs pending deleteLater calls after the host is gone, so no widget scheduled for deletion
    // remains into the next test's top-level widget count.
    host_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Moves the clock on second by second up to `to`, running the tick each time.
  void RunTo(const char *to) {
    while (clock_.Now().TotalSeconds() < At(to).TotalSeconds()) {
      clock_.AdvanceSeconds(1);
      tick_->Run();
    }
  }
  // Tests assert this is non-null before they use it.
  ReminderPopup *Popup() const { return host_->Popup(); }
  QString Text(const char *name) const {
    return FindControl<QLabel>(Popup(), QString::fromUtf8(name))->text();
  }
  QString Content() const {
    return FindControl<QPlainTextEdit>(Popup(), QStringLiteral("提醒内容框"))->toPlainText();
  }
  QAbstractButton *Button(const char *name) const {
    return FindControl<QAbstractButton>(Popup(), QString::fromUtf8(name));
  }

  // The stored digest is that of "secret", the password the protected-reminder test accepts.
  MemoryLockDigestFiles digests_{PasswordDigest(QStringLiteral("secret"))};
  PasswordLock lock_{digests_};
  RecordingDialogService dialogs_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<ReminderPopupHost> host_;
  std::unique_ptr<ReminderTick> tick_;
};

TEST_F(ReminderPopupTest, TwoRemindersInOneSecondOpenOnePopupOnTheSecond) {
  ReminderRecord first =
      Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("第一条"));
  first.txyy = QStringLiteral("/sounds/first.wav");
  ReminderRecord second =
      Reminder(ReminderMode::Daily, "2026-03-02 08:00:00", QStringLiteral("第二条"));
  second.txyy = QStringLiteral("/sounds/second.mid");
  second.cfsj = 5;
  Add(first);
  Add(second);
  RunTo("2026-03-02 08:00:00");

  ASSERT_NE(Popup(), nullptr);
  int popups = 0;
  // Counting top-level ReminderPopup widgets shows that two arrivals in the same second share one
  // popup.
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (qobject_cast<ReminderPopup *>(top) != nullptr) ++popups;
  }
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(Popup()->size(), QSize(386, 278));
  EXPECT_EQ(Popup()->windowTitle(), QStringLiteral("提醒："));
  EXPECT_EQ(Text("提醒总数标签"), QStringLiteral("2 条提醒"));
  EXPECT_EQ(Text("显示数目标签"), QStringLiteral("2/2"));
  // The popup opens on the last arrival, page 2/2.
  EXPECT_EQ(Content(), QStringLiteral("第二条"));
  EXPECT_EQ(Text("开始时间标签"), QStringLiteral("2026-03-02 08:00:00"));
  EXPECT_EQ(Text("提醒方式标签"), QStringLiteral("[每天][重复]"));
  // The Daily reminder with cfsj 5 offers to cancel its repeat, while the Once reminder without
  // cfsj shows a disabled button.
  EXPECT_EQ(Popup()->RepeatButtonState(), RepeatButton::CancelRepeat);
  // Both sounds play in arrival order, and closing stops the one still playing.
  EXPECT_EQ(sound_.Played(), (QStringList{QStringLiteral("/sounds/first.wav"),
                                          QStringLiteral("/sounds/second.mid")}));

  Button("上一页按钮")->click();
  EXPECT_EQ(Text("显示数目标签"), QStringLiteral("1/2"));
  EXPECT_EQ(Content(), QStringLiteral("第一条"));
  EXPECT_EQ(Text("提醒方式标签"), QStringLiteral("[一次]"));
  EXPECT_EQ(Popup()->RepeatButtonState(), RepeatButton::Disabled);
  // Paging does not wrap: on page 1 of 2 it stays at 1/2.
  Button("上一页按钮")->click();  // already on the first
  EXPECT_EQ(Text("显示数目标签"), QStringLiteral("1/2"));
  Button("下一页按钮")->click();
  EXPECT_EQ(Content(), QStringLiteral("第二条"));

  // Closing stops the sound the last arrival started and empties the list.
  Button("关闭按钮")->click();
  EXPECT_FALSE(host_->IsOpen());
  EXPECT_TRUE(sound_.Playing().isEmpty());
  EXPECT_TRUE(entries_.IsEmpty());
}

TEST_F(ReminderPopupTest, TheCloseCountdownRunsInTheCaptionAndALaterArrivalRestartsIt) {
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00");
  r.gbsj = 10;
  Add(r);
  ReminderRecord later = Reminder(ReminderMode::Once, "2026-03-02 08:00:05");
  later.gbsj = 3;
  Add(later);
  RunTo("2026-03-02 08:00:00");
  ASSERT_NE(Popup(), nullptr);
  // The timer is checked to be running, but the test calls CloseCountdownTick directly so it does
  // not wait in real time.
  EXPECT_TRUE(FindControl<QTimer>(Popup(), QStringLiteral("时钟1"))->isActive());
  QStringList captions;
  for (int i = 0; i < 5; ++i) {
    Popup()->CloseCountdownTick();
    captions << Popup()->windowTitle();
  }
  EXPECT_EQ(captions, (QStringList{QStringLiteral("提醒：9"), QStringLiteral("提醒：8"),
                                   QStringLiteral("提醒：7"), QStringLiteral("提醒：6"),
                                   QStringLiteral("提醒：5")}));
  // A later arrival with gbsj 3 clears the count from the caption. Two ticks bring it to 1, and
  // the third ends the countdown, which closes the popup and clears the list.
  RunTo("2026-03-02 08:00:05");
  EXPECT_EQ(Popup()->windowTitle(), QStringLiteral("提醒："));
  Popup()->CloseCountdownTick();
  Popup()->CloseCountdownTick();
  EXPECT_EQ(Popup()->windowTitle(), QStringLiteral("提醒：1"));
  Popup()->CloseCountdownTick();
  EXPECT_FALSE(host_->IsOpen());
  EXPECT_TRUE(entries_.IsEmpty());
}

TEST_F(ReminderPopupTest, SnoozingTenMinutesBringsTheReminderBackTenMinutesLater) {
  const int id = Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("喝水")));
  RunTo("2026-03-02 08:00:00");
  ASSERT_NE(Popup(), nullptr);
  auto *minutes = FindControl<QLineEdit>(Popup(), QStringLiteral("重复时间框"));
  // While the minutes field reads 0, the confirm button says 取消; it switches to 确定 once a positive
  // value is entered.
  EXPECT_EQ(minutes->text(), QStringLiteral("0"));
  EXPECT_EQ(Button("确定按钮")->text(), QStringLiteral("取消"));
  QTest::keyClicks(minutes, QStringLiteral("x1"));  // digits only
  minutes->setText(QStringLiteral("10"));
  EXPECT_EQ(Button("确定按钮")->text(), QStringLiteral("确定"));
  Button("确定按钮")->click();

  EXPECT_FALSE(host_->IsOpen());  // the only entry was snoozed
  const ReminderRecord stored = store_.Records()[static_cast<std::size_t>(store_.IndexOf(id))];
  EXPECT_EQ(stored.cftx, 1);
  EXPECT_EQ(FormatDateTime(stored.txdate), QStringLiteral("2026-03-02 08:10:00"));
  EXPECT_EQ(TableInt(QStringLiteral("select cftx from txsj where id=%1").arg(id)), 1);
  EXPECT_EQ(rowIcons_.icons.value(id), RowIcon::Repeating);

  // Snoozed ten minutes from 08:00, the reminder is absent at 08:09:59 and back at 08:10:00.
  RunTo("2026-03-02 08:09:59");
  EXPECT_FALSE(host_->IsOpen());
  RunTo("2026-03-02 08:10:00");
  ASSERT_TRUE(host_->IsOpen());
  EXPECT_EQ(Content(), QStringLiteral("喝水"));
  // 确定 with no minutes closes without snoozing anything.
  Button("确定按钮")->click();
  EXPECT_FALSE(host_->IsOpen());
  // With no snooze, nothing comes back by 08:30.
  RunTo("2026-03-02 08:30:00");
  EXPECT_FALSE(host_->IsOpen());
}

TEST_F(ReminderPopupTest, SnoozingOneOfSeveralKeepsThePopupOnTheRest) {
  Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("甲")));
  const int second = Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("乙")));
  RunTo("2026-03-02 08:00:00");
  FindControl<QLineEdit>(Popup(), QStringLiteral("重复时间框"))->setText(QStringLiteral("5"));
  // The popup is on page 2/2, so 乙 is snoozed; only its entry leaves, the popup stays open on 甲
  // and only 乙's record gets cftx 1.
  Button("确定按钮")->click();
  ASSERT_TRUE(host_->IsOpen());
  EXPECT_EQ(Text("提醒总数标签"), QStringLiteral("1 条提醒"));
  EXPECT_EQ(Text("显示数目标签"), QStringLiteral("1/1"));
  EXPECT_EQ(Content(), QStringLiteral("甲"));
  EXPECT_EQ(entries_.Count(), 1);
  EXPECT_EQ(store_.Records()[static_cast<std::size_t>(store_.IndexOf(second))].cftx, 1);
}

TEST_F(ReminderPopupTest, AProtectedReminderShowsStarsUntilThePasswordForThisDisplayOnly) {
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("密事"));
  r.txjm = 1;
  Add(r);
  Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("公开")));
  RunTo("2026-03-02 08:00:00");
  // Moves to page 1, the protected reminder.
  Button("上一页按钮")->click();
  auto *strip = FindControl<QWidget>(Popup(), QStringLiteral("验证密码框"));
  auto *password = FindControl<QLineEdit>(Popup(), QStringLiteral("密码框"));
  EXPECT_FALSE(strip->isHidden());
  EXPECT_TRUE(Content().isEmpty());
  // While locked, the content is blank and the start time and mode are masked with stars.
  EXPECT_EQ(Text("开始时间标签"), QStringLiteral("****-**-** **:**:**"));
  EXPECT_EQ(Text("提醒方式标签"), QStringLiteral("****"));

  password->setText(QStringLiteral("wrong"));
  // Clicking this label submits the password. A wrong one gives a notice and clears the field, and
  // Return submits as well.
  QTest::mouseClick(FindControl<QLabel>(Popup(), QStringLiteral("透明标签8")), Qt::LeftButton);
  EXPECT_EQ(dialogs_.Notices(), QStringList{QStringLiteral("密码错误，请重新输入！")});
  EXPECT_TRUE(password->text().isEmpty());
  password->setText(QStringLiteral("secret"));
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_TRUE(strip->isHidden());
  EXPECT_EQ(Content(), QStringLiteral("密事"));
  // Revealing one page does not accept the password for the application lock.
  EXPECT_FALSE(lock_.State().passwordAccepted);

  Button("下一页按钮")->click();
  Button("上一页按钮")->click();
  // The reveal lasts for this display only: paging away and back masks the content again.
  EXPECT_FALSE(strip->isHidden());  // asked again
}

TEST_F(ReminderPopupTest, CancellingARepeatThatIsNotThereSaysSo) {
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00");
  r.cfsj = 5;
  const int id = Add(r);
  RunTo("2026-03-02 08:00:00");
  // Even a Once reminder offers cancelling when cfsj is set.
  ASSERT_EQ(Popup()->RepeatButtonState(), RepeatButton::CancelRepeat);
  Button("取消重复按钮")->click();
  EXPECT_EQ(Popup()->RepeatButtonState(), RepeatButton::Disabled);
  EXPECT_EQ(store_.Records()[static_cast<std::size_t>(store_.IndexOf(id))].cftx, 0);
  EXPECT_TRUE(dialogs_.Notices().isEmpty());
  // With the repeat cancelled nothing arrives at 08:05, so the list still holds only the original
  // entry.
  RunTo("2026-03-02 08:06:00");  // the repeat is gone
  EXPECT_EQ(entries_.Count(), 1);

  // Called directly when no repeat is left, CancelRepeat reports this through the dialog service
  // instead of acting.
  Popup()->CancelRepeat();  // the button is disabled now; the rule still holds
  EXPECT_EQ(dialogs_.Notices(),
            QStringList{QStringLiteral("此条提醒没有设置重复时间或者已取消重复提醒！")});
}

TEST_F(ReminderPopupTest, ARememberedPositionIsUsedWhollyOnTheScreenAndMovesAreWritten) {
  EXPECT_TRUE(WriteFlag(*settings_, settingkeys::kPopupOnTop, true));
  EXPECT_TRUE(WriteFlag(*settings_, settingkeys::kPopupRememberPosition, true));
  // An x of 100000 and a y of -50 lie off screen; the popup is placed so it fits wholly, at the
  // right edge minus its 386-pixel width and at the top.
  EXPECT_TRUE(WriteNumber(*settings_, settingkeys::kPopupX, 100000));
  EXPECT_TRUE(WriteNumber(*settings_, settingkeys::kPopupY, -50));
  Add(Reminder(ReminderMode::Once, "2026-03-02 08:00:00"));
  RunTo("2026-03-02 08:00:00");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(Popup()->pos(), QPoint(screen.width() - 386, 0));
  EXPECT_TRUE(Popup()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  Popup()->move(40, 60);
  // Closing writes the moved position at once, so reading it back right after gives 40 and 60.
  Popup()->close();  // a pending write is not lost
  EXPECT_EQ(ReadNumber(*settings_, settingkeys::kPopupX), 40);
  EXPECT_EQ(ReadNumber(*settings_, settingkeys::kPopupY), 60);
}

TEST_F(ReminderPopupTest, AMissedPowerActionIsShownWithItsTime) {
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00");
  r.txrw = ReminderTask::Shutdown;
  Add(r);
  // Jumping 90 minutes past a shutdown reminder makes it missed: it is shown with its task and
  // time, never starts the countdown and plays no sound.
  clock_.Set(At("2026-03-02 09:30:00"));  // woke from a suspend
  tick_->Run();
  ASSERT_NE(Popup(), nullptr);
  EXPECT_TRUE(Content().contains(QStringLiteral("关机")));
  EXPECT_TRUE(Content().contains(QStringLiteral("2026-03-02 08:00:00")));
  EXPECT_EQ(Text("提醒方式标签"), QStringLiteral("[一次][已错过]"));
  EXPECT_TRUE(countdown_.calls.isEmpty());
  EXPECT_TRUE(sound_.Played().isEmpty());
}

// Woken after two hours: both reminders of that time come in one popup of missed reminders, each
// page with its own moment and lateness, and one sound.
TEST_F(ReminderPopupTest, RemindersFoundLateComeInThePopupOfMissedReminders) {
  // At 10:05 the two reminders are 2 hours 5 minutes and 10 minutes late. The popup opens on the
  // later one, and only its sound plays.
  ReminderRecord first =
      Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("交周报"));
  first.txyy = QStringLiteral("/sounds/first.wav");
  ReminderRecord second =
      Reminder(ReminderMode::Once, "2026-03-02 09:55:00", QStringLiteral("取快递"));
  second.txyy = QStringLiteral("/sounds/second.wav");
  Add(first);
  Add(second);
  clock_.Set(At("2026-03-02 10:05:00"));
  tick_->Run();
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->windowTitle(), QStringLiteral("错过的提醒："));
  EXPECT_EQ(Text("显示数目标签"), QStringLiteral("2/2"));
  EXPECT_EQ(Content(), QStringLiteral("应提醒时间：2026-03-02 09:55:00（迟到 10 分）\n\n取快递"));
  EXPECT_EQ(Text("开始时间标签"), QStringLiteral("2026-03-02 09:55:00"));
  EXPECT_EQ(Text("提醒方式标签"), QStringLiteral("[一次][迟到]"));
  Button("上一页按钮")->click();
  EXPECT_EQ(Content(),
            QStringLiteral("应提醒时间：2026-03-02 08:00:00（迟到 2 小时 5 分）\n\n交周报"));
  EXPECT_EQ(sound_.Played(), QStringList{QStringLiteral("/sounds/second.wav")});
}

TEST_F(ReminderPopupTest, AReminderPastItsLateLimitSaysItWasNotCarriedOut) {
  ReminderRecord r = Reminder(ReminderMode::Once, "2026-03-02 08:00:00", QStringLiteral("浇花"));
  // A limit of 15 minutes with a lateness of 20 gives a popup saying the reminder was not carried
  // out, marked [已取消], with no sound.
  r.cqqx = 15;
  r.txyy = QStringLiteral("/sounds/a.wav");
  Add(r);
  clock_.Set(At("2026-03-02 08:20:00"));
  tick_->Run();
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->windowTitle(), QStringLiteral("错过的提醒："));
  EXPECT_EQ(Content(), QStringLiteral("已超过 15 分钟的取消时限，未执行提醒。\n"
                                      "应提醒时间：2026-03-02 08:00:00（迟到 20 分）\n\n浇花"));
  EXPECT_EQ(Text("提醒方式标签"), QStringLiteral("[一次][迟到][已取消]"));
  EXPECT_TRUE(sound_.Played().isEmpty());
}

}  // namespace
}  // namespace quellora
