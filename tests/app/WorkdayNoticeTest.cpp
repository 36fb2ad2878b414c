#include "RecordingDialogService.h"
#include "TestDates.h"
#include "TestEnvironment.h"
#include "app/ProgramData.h"
#include "app/WorkdayNoticeTimer.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

using test::At;

// December, a reminder that keeps to working days, and no table for next year: the user hears of
// it once a day, also across a restart, and not before December, without rules, or once the
// year is there.
TEST(WorkdayNoticeTest, NextYearsMissingTableIsMentionedOnceADayInDecember) {
  const HomePaths paths = PathsOf(test::FreshFolder(QStringLiteral("notice")));
  QString error;
  ASSERT_TRUE(EnsureHomeFolders(paths, &error)) << error.toStdString();
  ManualClock clock(At("2026-11-30 09:00:00"));
  ProgramData data(clock);
  ASSERT_TRUE(data.Open(paths, QString()).isEmpty());
  SettingsStore settings(paths.configFile);
  RecordingDialogService dialogs;
  const auto timer = [&] {
    return std::make_unique<WorkdayNoticeTimer>(
        WorkdayNoticeTimer::Services{clock, data.Reminders(), data.Workdays(), settings, dialogs});
  };

  ReminderRecord daily = NewReminderDefaults();
  daily.txfs = ReminderMode::Daily;
  daily.ksdate = daily.jsdate = At("2026-11-02 08:30:00");
  daily.txnr = daily.txbt = QStringLiteral("打卡");
  ASSERT_TRUE(data.Reminders().Save(daily));
  EXPECT_FALSE(timer()->CheckNow());  // no rule yet

  daily.jjgz = WorkdayRule::WorkdaysOnly;
  ASSERT_TRUE(data.Reminders().Save(daily));
  EXPECT_FALSE(timer()->CheckNow());  // November

  clock.Set(At("2026-12-01 09:00:00"));
  EXPECT_TRUE(timer()->CheckNow());
  ASSERT_EQ(dialogs.Notices().size(), 1);
  EXPECT_TRUE(dialogs.Notices()[0].contains(QStringLiteral("2027 年的节假日安排")));
  EXPECT_TRUE(dialogs.Notices()[0].contains(QStringLiteral("workday --import")));
  clock.Set(At("2026-12-01 18:00:00"));
  EXPECT_FALSE(timer()->CheckNow());  // a new timer, as after a restart: the day is kept
  clock.Set(At("2026-12-02 08:00:00"));
  EXPECT_TRUE(timer()->CheckNow());

  // Once the year is there, nothing more is said.
  const auto table = ParseHolidayTsv("2027-01-01\t休\t元旦\n");
  ASSERT_TRUE(std::holds_alternative<HolidayTable>(table));
  data.Workdays().SetImported(std::get<HolidayTable>(table));
  clock.Set(At("2026-12-03 08:00:00"));
  EXPECT_FALSE(timer()->CheckNow());
  EXPECT_EQ(dialogs.Notices().size(), 2);
}

}  // namespace
}  // namespace quellora
