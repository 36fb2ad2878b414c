#include "TestDates.h"
#include "calendar/LunarCalendar.h"
#include "reminders/ReminderValidator.h"

#include <gtest/gtest.h>

#include <functional>

namespace quellora {
namespace {

using test::At;

ReminderRecord Valid() {
  ReminderRecord r;
  r.ksdate = At("2026-03-02 08:00:00");
  r.jsdate = r.ksdate;
  r.cfdw = LoopUnit::Minutes;
  r.txlx = QStringLiteral("普通提醒");
  r.gjys = 30;
  return r;
}

TEST(ReminderValidator, NamesTheFirstFieldOrRuleAtFault) {
  const LunarCalendar calendar;
  const struct {
    const char *name;
    std::function<void(ReminderRecord &)> change;
    const char *column;  // "" when the record is valid
    bool rule;
  } cases[] = {
      {"a plain reminder", [](ReminderRecord &) {}, "", false},
      {"a loop every 5 fresh minutes",
       [](ReminderRecord &r) {
         r.txfs = ReminderMode::Loop;
         r.cfsj = 5;
         r.cfdw = LoopUnit::FreshMinutes;
       },
       "", false},
      {"a lunar yearly reminder on a leap month",
       [](ReminderRecord &r) {
         r.txfs = ReminderMode::Yearly;
         r.nltx = 1;
         r.nlsj = QStringLiteral("2025-06-01-1");
       },
       "", false},
      {"texts at their byte limits",
       [](ReminderRecord &r) {
         r.txyy = QString(127, QChar(0x4E2D)) + QLatin1Char('a');  // 255 bytes
         r.txlx = QString(10, QChar(0x4E2D));                      // 20 bytes
         r.txgl = QStringLiteral("1-2-3-4-5-6-7");
         r.txnr = QString(5000, QLatin1Char('n'));  // the content has no limit
       },
       "", false},
      {"a mode code outside the table", [](ReminderRecord &r) { r.txfs = ReminderMode{6}; }, "txfs",
       false},
      {"a task code outside the table", [](ReminderRecord &r) { r.txrw = ReminderTask{-1}; },
       "txrw", false},
      {"a unit code outside the table",
       [](ReminderRecord &r) {
         r.txfs = ReminderMode::Loop;
         r.cfsj = 1;
         r.cfdw = LoopUnit{9};
       },
       "cfdw", false},
      {"a negative repeat count", [](ReminderRecord &r) { r.xhcs = -1; }, "xhcs", false},
      {"a close-after beyond its box", [](ReminderRecord &r) { r.gbsj = 10000; }, "gbsj", false},
      {"a year before the calendar",
       [](ReminderRecord &r) { r.ksdate = r.jsdate = At("1900-12-31 08:00:00"); }, "ksdate", false},
      {"an end after the calendar", [](ReminderRecord &r) { r.jsdate = At("2050-01-01 00:00:00"); },
       "jsdate", false},
      {"an end before the start", [](ReminderRecord &r) { r.jsdate = At("2026-03-01 08:00:00"); },
       "jsdate", false},
      {"a lunar day the month lacks",
       [](ReminderRecord &r) {
         r.nltx = 1;
         r.nlsj = QStringLiteral("2026-1-31-0");
       },
       "nlsj", false},
      {"a leap month the year lacks",
       [](ReminderRecord &r) {
         r.nltx = 1;
         r.nlsj = QStringLiteral("2026-1-1-1");
       },
       "nlsj", false},
      {"a weekday 8", [](ReminderRecord &r) { r.txgl = QStringLiteral("1-8"); }, "txgl", false},
      {"a 21-byte weekday filter",
       [](ReminderRecord &r) { r.txgl = QStringLiteral("1-2-3-4-5-6-7-1-2-3-4"); }, "txgl", false},
      {"a sound path of 256 bytes", [](ReminderRecord &r) { r.txyy = QString(128, QChar(0x4E2D)); },
       "txyy", false},
      {"a title of 256 bytes", [](ReminderRecord &r) { r.txbt = QString(256, u'a'); }, "txbt",
       false},
      {"a loop without an interval", [](ReminderRecord &r) { r.txfs = ReminderMode::Loop; }, "cfsj",
       true},
      {"a lunar loop",
       [](ReminderRecord &r) {
         r.txfs = ReminderMode::Loop;
         r.cfsj = 1;
         r.nltx = 1;
         r.nlsj = QStringLiteral("2026-1-1-0");
       },
       "nlsj", true},
      {"a loop that shuts down",
       [](ReminderRecord &r) {
         r.txfs = ReminderMode::Loop;
         r.cfsj = 1;
         r.txrw = ReminderTask::Shutdown;
       },
       "txrw", true},
      {"a daily reminder counting hours",
       [](ReminderRecord &r) {
         r.txfs = ReminderMode::Daily;
         r.cfdw = LoopUnit::Hours;
       },
       "cfdw", true},
      {"forced execution of a reminder", [](ReminderRecord &r) { r.qzzx = 1; }, "qzzx", true},
  };
  for (const auto &c : cases) {
    ReminderRecord r = Valid();
    c.change(r);
    const auto problem = CheckReminder(r, calendar);
    if (*c.column == '\0') {
      EXPECT_FALSE(problem.has_value())
          << c.name << ": " << (problem ? problem->column.toStdString() : std::string());
      continue;
    }
    ASSERT_TRUE(problem.has_value()) << c.name;
    EXPECT_EQ(problem->column, QLatin1String(c.column)) << c.name;
    EXPECT_EQ(problem->IsRule(), c.rule) << c.name;
    EXPECT_FALSE((c.rule ? problem->rule : problem->expected).isEmpty()) << c.name;
  }
}

}  // namespace
}  // namespace quellora
