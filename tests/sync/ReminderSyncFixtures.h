/*
 * Builds reminder records for the sync tests. Reminder starts from the editor's defaults, sets the
 * mode, moment and text, applies the optional change, then fills txbt from txnr if it is still
 * empty. LunarReminder turns a lunar date into its Gregorian day through the given calendar and
 * records that date in nltx and nlsj. EveryKindOfReminder combines the two into one table: fixed
 * cases, one Loop reminder per loop unit, and one reminder per working-day rule. It then numbers
 * the ids in table order.
 */
#pragma once

#include "ReminderDifferences.h"
#include "TestDates.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderColumns.h"
#include "reminders/ReminderRecord.h"

#include <QStringList>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace quellora::test {

// A reminder as the editor makes one, then changed by `change`.
inline ReminderRecord Reminder(ReminderMode mode, const char *moment,
                               const std::function<void(ReminderRecord &)> &change = {}) {
  ReminderRecord r = NewReminderDefaults();
  r.txfs = mode;
  r.ksdate = At(moment);
  // jsdate starts equal to ksdate; a change may move it later, as the Daily case in the table
  // does.
  r.jsdate = r.ksdate;
  r.txnr = QStringLiteral("content of %1").arg(moment);
  if (change) change(r);
  // The title is derived after the change, so a changed txnr gets a matching title, while a change
  // that sets txbt keeps its own.
  r.txbt = r.txbt.isEmpty() ? ReminderTitleOf(r.txnr) : r.txbt;
  return r;
}

// A lunar reminder on the Gregorian day its lunar date has in that lunar year.
inline ReminderRecord LunarReminder(ReminderMode mode, int year, int month, int day, bool leap,
                                    const LunarCalendar &calendar) {
  const auto solar = calendar.ToSolar(LunarDate{year, month, day, leap});
  // EXPECT rather than ASSERT, so a failed conversion is reported with the lunar date and the
  // helper can still return a record.
  EXPECT_TRUE(solar.has_value()) << year << "-" << month << "-" << day << " leap " << leap;
  ReminderRecord r = Reminder(mode, "2000-01-01 07:15:00");
  // On failure the caller gets the plain 2000-01-01 07:15 reminder, with no lunar fields set.
  if (!solar) return r;
  r.ksdate = DateTime::FromParts(solar->year, solar->month, solar->day, 7, 15, 0);
  r.jsdate = r.ksdate;
  r.nltx = 1;
  // Year, zero-padded month and day, then the leap flag: 2023, 2, 29, leap gives "2023-02-29-1".
  r.nlsj = QStringLiteral("%1-%2-%3-%4")
               .arg(year)
               .arg(month, 2, 10, QLatin1Char('0'))
               .arg(day, 2, 10, QLatin1Char('0'))
               .arg(leap ? 1 : 0);
  r.txnr = QStringLiteral("lunar %1").arg(r.nlsj);
  r.txbt = ReminderTitleOf(r.txnr);
  return r;
}

// Every mode, task, loop unit, working-day rule and flag; lunar ones with a leap month.
inline std::vector<ReminderRecord> EveryKindOfReminder(const LunarCalendar &lunar) {
  std::vector<ReminderRecord> t = {
      Reminder(ReminderMode::Once, "2025-05-04 08:00:00"),
      Reminder(ReminderMode::Once, "2025-05-04 08:00:01",
               [](ReminderRecord &r) {
                 r.txnr = QStringLiteral("两行, with; commas\nand \"quotes\" \\ back  ");
                 r.tqsj = 15;
                 r.cfsj = 5;
                 r.xhcs = 3;
                 r.txyy = QStringLiteral("/home/u/Music/a,b;c.mp3");
                 r.txcx = QStringLiteral("/usr/bin/true --flag");
                 r.txwy = QStringLiteral("https://example.com/?a=1;b=2");
                 r.txjm = 1;
                 r.txdz = 1;
                 r.gbsj = 20;
                 r.txzt = 1;
                 r.gqtx = 1;
                 r.txjh = 4;
                 r.jmtx = 1;
                 r.gzjd = 7;
                 r.cqqx = 30;
                 r.hxdn = 1;
                 r.tzfs = kShowAsNotification;
                 r.txlx = QStringLiteral("其它");
                 r.txbt = QStringLiteral("a title of its own");
               }),
      Reminder(ReminderMode::Daily, "2025-05-05 22:00:00",
               [](ReminderRecord &r) {
                 r.txrw = ReminderTask::Shutdown;
                 r.qzzx = 1;
                 r.gjys = 60;
                 r.txgl = QStringLiteral("1-7");
                 r.jsdate = At("2025-12-31 23:00:00");
               }),
      Reminder(ReminderMode::Weekly, "2025-05-07 12:00:00",
               [](ReminderRecord &r) { r.txrw = ReminderTask::Lock; }),
      Reminder(ReminderMode::Monthly, "2025-01-31 08:00:00"),
      Reminder(ReminderMode::Yearly, "2024-02-29 08:00:00", [](ReminderRecord &r) { r.cfsj = 10; }),
      LunarReminder(ReminderMode::Monthly, 2025, 3, 30, false, lunar),
      LunarReminder(ReminderMode::Yearly, 2023, 2, 29, true, lunar),
      LunarReminder(ReminderMode::Yearly, 2025, 8, 15, false, lunar),
      LunarReminder(ReminderMode::Once, 2025, 8, 15, false, lunar),
  };
  const LoopUnit units[] = {LoopUnit::Minutes,  LoopUnit::Hours,       LoopUnit::Days,
                            LoopUnit::Weeks,    LoopUnit::Months,      LoopUnit::Years,
                            LoopUnit::DayCycle, LoopUnit::FreshMinutes};
  // n counts from 1 in unit order and drives each loop's settings. For example, n = 3 (Days) gives
  // cfsj 3, xhcs 0 and an empty txgl. n = 4 (Weeks) gives xhcs 4, txgl "1-7" and jsdate 2025-06-30
  // 18:00.
  int n = 0;
  for (const LoopUnit unit : units) {
    ++n;
    t.push_back(Reminder(ReminderMode::Loop, "2025-01-31 09:00:00", [unit, n](ReminderRecord &r) {
      r.cfdw = unit;
      r.cfsj = n;
      r.xhcs = n % 3 == 0 ? 0 : n;
      r.txgl = n % 2 == 0 ? QStringLiteral("1-7") : QString();
      if (n % 4 == 0) r.jsdate = At("2025-06-30 18:00:00");
      r.txnr = QStringLiteral("loop %1").arg(n);
    }));
  }
  // Takes the record by value and returns the changed copy, so a freshly built reminder can be
  // given a rule inline.
  const auto ruled = [](ReminderRecord r, WorkdayRule rule) {
    r.jjgz = rule;
    return r;
  };
  t.push_back(
      ruled(Reminder(ReminderMode::Daily, "2025-01-04 08:30:00"), WorkdayRule::WorkdaysOnly));
  t.push_back(
      ruled(Reminder(ReminderMode::Daily, "2025-01-06 08:30:00"), WorkdayRule::SkipDaysOff));
  t.push_back(
      ruled(Reminder(ReminderMode::Weekly, "2025-01-04 10:00:00"), WorkdayRule::PreviousWorkday));
  t.push_back(
      ruled(Reminder(ReminderMode::Monthly, "2025-01-31 10:00:00"), WorkdayRule::NextWorkday));
  t.push_back(ruled(LunarReminder(ReminderMode::Yearly, 2025, 8, 15, false, lunar),
                    WorkdayRule::PreviousWorkday));
  t.push_back(ruled(Reminder(ReminderMode::Loop, "2025-01-31 09:00:00",
                             [](ReminderRecord &r) {
                               r.cfdw = LoopUnit::Days;
                               r.cfsj = 3;
                             }),
                    WorkdayRule::WorkdaysOnly));
  // Ids are assigned only after every record is added, so the entry at index i gets id i + 1, from
  // 1 up to the table's size.
  for (std::size_t i = 0; i < t.size(); ++i) t[i].id = static_cast<int>(i + 1);
  return t;
}

}  // namespace quellora::test
