/*
 * Tests CheckReminder. Each case starts from Valid(), changes one thing, and checks three things:
 * the column named in the returned problem, whether the problem is a rule problem (IsRule) or a
 * bad value, and that the matching text is not empty. A second test holds each numeric field to
 * the largest value whose span still fits 32-bit seconds. A third checks the opening of
 * ReminderProblemText's wording.
 */
#include "TestDates.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderValidator.h"

#include <gtest/gtest.h>

#include <functional>

namespace quellora {
namespace {

using test::At;

// A record that passes CheckReminder, as the first case shows. It starts and ends at the same
// moment, uses minute units and has 30 in gjys.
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
         // The byte totals in these comments count each of these CJK characters as two bytes: 127
         // × 2 + 1 = 255 and 10 × 2 = 20.
         r.txyy = QString(127, QChar(0x4E2D)) + QLatin1Char('a');  // 255 bytes
         r.txlx = QString(10, QChar(0x4E2D));                      // 20 bytes
         r.txgl = QStringLiteral("1-2-3-4-5-6-1-2-3-4");           // 19 bytes
         r.txnr = QString(5000, QLatin1Char('n'));                 // the content has no limit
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
       [](ReminderRecord &r) { r.txgl = QStringLiteral("1-2-3-4-5-6-1-2-3-4-5"); }, "txgl", false},
      {"every weekday skipped, in any order",
       [](ReminderRecord &r) {
         r.txfs = ReminderMode::Daily;
         r.txgl = QStringLiteral("7-1-2-3-4-5-6");
       },
       "txgl", false},
      {"six weekdays skipped, one twice",
       [](ReminderRecord &r) {
         r.txfs = ReminderMode::Daily;
         r.txgl = QStringLiteral("1-2-3-4-5-6-1");
       },
       "", false},
      {"a protection flag of 5", [](ReminderRecord &r) { r.txjm = 5; }, "txjm", false},
      {"a no-popup flag of -1", [](ReminderRecord &r) { r.txdz = -1; }, "txdz", false},
      {"a paused state of 2", [](ReminderRecord &r) { r.txzt = 2; }, "txzt", false},
      {"a lunar flag of 2", [](ReminderRecord &r) { r.nltx = 2; }, "nltx", false},
      {"an expired flag of 3", [](ReminderRecord &r) { r.gqtx = 3; }, "gqtx", false},
      {"a force flag of 7 on a shutdown",
       [](ReminderRecord &r) {
         r.txrw = ReminderTask::Shutdown;
         r.qzzx = 7;
       },
       "qzzx", false},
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
    // An empty column string marks a case that must pass.
    if (*c.column == '\0') {
      EXPECT_FALSE(problem.has_value())
          << c.name << ": " << (problem ? problem->column.toStdString() : std::string());
      continue;
    }
    ASSERT_TRUE(problem.has_value()) << c.name;
    EXPECT_EQ(problem->column, QLatin1String(c.column)) << c.name;
    EXPECT_EQ(problem->IsRule(), c.rule) << c.name;
    // A rule problem must carry rule text; a value problem must carry expected text.
    EXPECT_FALSE((c.rule ? problem->rule : problem->expected).isEmpty()) << c.name;
  }
}

// Every span a record holds fits 32-bit seconds, and the repeat count the editor's box: what the
// tick, the list and an iCalendar file compute from them cannot overflow. Each bound is taken,
// and one past it refused, for every unit a repeat interval can be counted in.
TEST(ReminderValidator, RefusesNumbersPastWhatTheProgramCanCountWith) {
  const LunarCalendar calendar;
  const auto loop = [](LoopUnit unit) {
    return [unit](ReminderRecord &r) {
      r.txfs = ReminderMode::Loop;
      r.cfdw = unit;
    };
  };
  const struct {
    const char *name;
    std::function<void(ReminderRecord &)> setUp;
    // Pointer to the int member under test, so one table covers several fields.
    int ReminderRecord::*field;
    int most;
    // Seconds per unit of the field; 0 means no span limit, only the box limit.
    qint64 secondsEach;
  } cases[] = {
      {"advance", [](ReminderRecord &) {}, &ReminderRecord::tqsj, 35791394, 60},
      {"repeat of a once reminder", [](ReminderRecord &) {}, &ReminderRecord::cfsj, 35791394, 60},
      {"loop in minutes", loop(LoopUnit::Minutes), &ReminderRecord::cfsj, 35791394, 60},
      {"loop in fresh minutes", loop(LoopUnit::FreshMinutes), &ReminderRecord::cfsj, 35791394, 60},
      {"loop in hours", loop(LoopUnit::Hours), &ReminderRecord::cfsj, 596523, 3600},
      {"loop in days", loop(LoopUnit::Days), &ReminderRecord::cfsj, 24855, 86400},
      {"loop in weeks", loop(LoopUnit::Weeks), &ReminderRecord::cfsj, 3550, 7 * 86400},
      {"loop in months", loop(LoopUnit::Months), &ReminderRecord::cfsj, 801, 31 * 86400},
      {"loop in years", loop(LoopUnit::Years), &ReminderRecord::cfsj, 67, 366 * 86400},
      {"repeat count", [](ReminderRecord &) {}, &ReminderRecord::xhcs, 999999999, 0},
  };
  for (const auto &c : cases) {
    if (c.secondsEach > 0) {
      // For example, 35791394 × 60 = 2147483640 fits, while 35791395 × 60 = 2147483700 is past
      // 2147483647. So the bound is the largest value that fits.
      EXPECT_LE(c.most * c.secondsEach, qint64{2147483647}) << c.name;
      EXPECT_GT((c.most + qint64{1}) * c.secondsEach, qint64{2147483647}) << c.name;
    }
    // Each field is tried at its bound, one past it, and at the largest int.
    for (const qint64 value : {qint64{c.most}, qint64{c.most} + 1, qint64{2147483647}}) {
      ReminderRecord r = Valid();
      c.setUp(r);
      // The cast is exact for all three values, since each is at most 2147483647.
      r.*c.field = static_cast<int>(value);
      const auto problem = CheckReminder(r, calendar);
      if (value == c.most) {
        EXPECT_FALSE(problem.has_value())
            << c.name << " " << value << ": " << ReminderProblemText(*problem).toStdString();
      } else {
        ASSERT_TRUE(problem.has_value()) << c.name << " " << value;
        // A refusal's expected text must end with the bound itself.
        EXPECT_TRUE(problem->expected.endsWith(QString::number(c.most)))
            << c.name << ": " << problem->expected.toStdString();
      }
    }
  }
}

// A refusal reads in words a user knows; the column follows for those who send columns (the bus).
TEST(ReminderValidator, TheMessageNamesTheValueInWords) {
  const LunarCalendar calendar;
  const struct {
    std::function<void(ReminderRecord &)> change;
    const char *text;
  } cases[] = {
      {[](ReminderRecord &r) { r.jsdate = At("2050-01-01 00:00:00"); },
       "invalid end date (jsdate): expected a date in the years from 1901 to 2049"},
      {[](ReminderRecord &r) {
         r.nltx = 1;
         r.nlsj = QStringLiteral("2050-1-1-0");
       },
       "invalid lunar date (nlsj): expected a lunar year from 1901 to 2049"},
      {[](ReminderRecord &r) { r.tqsj = 2147483647; },
       "invalid advance (tqsj): expected a whole number from 0 to 35791394"},
  };
  // Only the start of the message is matched, so text after it may change freely.
  for (const auto &c : cases) {
    ReminderRecord r = Valid();
    c.change(r);
    const auto problem = CheckReminder(r, calendar);
    ASSERT_TRUE(problem.has_value()) << c.text;
    EXPECT_TRUE(ReminderProblemText(*problem).startsWith(QString::fromUtf8(c.text)))
        << ReminderProblemText(*problem).toStdString();
  }
}

}  // namespace
}  // namespace quellora
