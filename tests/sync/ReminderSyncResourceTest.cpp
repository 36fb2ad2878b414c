#include "ReminderSyncFixtures.h"
#include "TestCalendars.h"
#include "TestDates.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderColumns.h"
#include "reminders/ReminderValidator.h"
#include "sync/ReminderResource.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

using test::At;

class ResourceTest : public ::testing::Test {
 protected:
  ResourceForm Form(bool lunarAsDates) const {
    return ResourceForm{CalendarsOf(lunar_), At("2025-03-01 12:00:00"), lunarAsDates};
  }
  LunarCalendar lunar_;
};

// Every mode, loop unit, working-day rule and flag, lunar ones with a leap month, go out as a
// resource each and read back field by field, in both forms of the lunar rule.
TEST_F(ResourceTest, EveryKindOfReminderReadsBackAsItWas) {
  const std::vector<ReminderRecord> table = test::EveryKindOfReminder(lunar_);
  for (const bool lunarAsDates : {true, false}) {
    SCOPED_TRACE(lunarAsDates ? "lunar as dates" : "lunar as rules");
    for (const ReminderRecord &r : table) {
      ASSERT_FALSE(CheckReminder(r, lunar_).has_value()) << r.id << " is not a valid reminder";
      const QString uid = QStringLiteral("uid-%1").arg(r.id);
      const QByteArray body = ReminderResourceBody(r, uid, Form(lunarAsDates));
      ASSERT_EQ(body.count("BEGIN:VEVENT"), 1) << body.constData();
      const ResourceReading back =
          ReadReminderResource(body, CalendarsOf(lunar_), At("2025-03-01 12:00:00"));
      ASSERT_TRUE(back.record.has_value()) << r.id << ": " << back.reason.toStdString() << "\n"
                                           << body.constData();
      EXPECT_EQ(back.uid, uid);
      EXPECT_EQ(test::SavedDifferences(r, *back.record).join(u'\n').toStdString(), "")
          << "reminder " << r.id << "\n"
          << body.constData();
    }
  }
}

// Lunar reminders reach a calendar without lunar rules as plain dates: the Mid-Autumn Festival
// of 2026 is 25 September, and no rule is left for such a calendar to misread.
TEST_F(ResourceTest, LunarReminderGoesOutAsDatesOrAsAChineseRule) {
  const ReminderRecord r = test::LunarReminder(ReminderMode::Yearly, 2025, 8, 15, false, lunar_);
  const QByteArray dates = ReminderResourceBody(r, QStringLiteral("u"), Form(true));
  EXPECT_FALSE(dates.contains("RRULE")) << dates.constData();
  EXPECT_TRUE(dates.contains("DTSTART:20251006T071500")) << dates.constData();
  EXPECT_TRUE(dates.contains("RDATE:20260925T071500")) << dates.constData();
  EXPECT_GE(dates.count("RDATE"), 19);
  // A server that rewrites our property as text, escaping its separators, changes nothing.
  QByteArray escaped = dates;
  const qsizetype at = escaped.indexOf("X-QUELLORA-LUNAR-RULE:");
  ASSERT_GE(at, 0) << dates.constData();
  const qsizetype end = escaped.indexOf("\r\n", at);
  QByteArray line = escaped.mid(at, end - at);
  line.replace(";", "\\;").replace(",", "\\,");
  escaped.replace(at, end - at, line);
  const ResourceReading back =
      ReadReminderResource(escaped, CalendarsOf(lunar_), At("2025-03-01 12:00:00"));
  ASSERT_TRUE(back.record.has_value()) << back.reason.toStdString();
  EXPECT_EQ(test::SavedDifferences(r, *back.record).join(u'\n').toStdString(), "");

  const QByteArray rule = ReminderResourceBody(r, QStringLiteral("u"), Form(false));
  EXPECT_TRUE(rule.contains("RSCALE=CHINESE")) << rule.constData();
  EXPECT_FALSE(rule.contains("RDATE")) << rule.constData();
}

// A server that keeps only the first of the comma-separated values of a property it does not
// know (as Radicale's parser does) still leaves a monthly lunar rule, which lists its months,
// whole.
TEST_F(ResourceTest, AMonthlyLunarRuleSurvivesAServerThatCutsValuesAtCommas) {
  const ReminderRecord r = test::LunarReminder(ReminderMode::Monthly, 2025, 3, 8, false, lunar_);
  QByteArray body = ReminderResourceBody(r, QStringLiteral("u"), Form(true));
  body.replace("\r\n ", "");  // unfolded, so that the line holds the whole value
  const qsizetype at = body.indexOf("X-QUELLORA-LUNAR-RULE:");
  ASSERT_GE(at, 0) << body.constData();
  const qsizetype end = body.indexOf("\r\n", at);
  const qsizetype comma = body.indexOf(',', at);
  if (comma >= 0 && comma < end) body.remove(comma, end - comma);
  const ResourceReading back =
      ReadReminderResource(body, CalendarsOf(lunar_), At("2025-03-01 12:00:00"));
  ASSERT_TRUE(back.record.has_value()) << back.reason.toStdString() << "\n" << body.constData();
  EXPECT_EQ(test::SavedDifferences(r, *back.record).join(u'\n').toStdString(), "");
}

TEST_F(ResourceTest, WhatCannotBeOneReminderGivesItsReason) {
  const auto reading = [this](const QByteArray &body) {
    return ReadReminderResource(body, CalendarsOf(lunar_), At("2025-03-01 12:00:00"));
  };
  const struct {
    const char *name;
    QByteArray body;
    const char *reason;
  } cases[] = {
      {"no uid",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20250101T080000\r\n"
       "SUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "no UID"},
      {"two items",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250101T080000\r\n"
       "RRULE:FREQ=DAILY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:a\r\n"
       "RECURRENCE-ID:20250102T080000\r\nDTSTART:20250102T090000\r\nEND:VEVENT\r\n"
       "END:VCALENDAR\r\n",
       "2 items"},
      {"a rule we skip",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:20250101T080000\r\n"
       "RRULE:FREQ=MONTHLY;BYDAY=2TU\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       "BYDAY"},
      {"a bad date",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:c\r\nDTSTART:20251345T080000\r\n"
       "END:VEVENT\r\nEND:VCALENDAR\r\n",
       ""},
      {"huge", "BEGIN:VCALENDAR\r\n" + QByteArray(5 * 1024 * 1024, 'x') + "\r\nEND:VCALENDAR\r\n",
       ""},
      {"not a calendar", "hello", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ResourceReading read = reading(c.body);
    EXPECT_FALSE(read.record.has_value());
    EXPECT_FALSE(read.reason.isEmpty());
    EXPECT_TRUE(read.reason.contains(QLatin1String(c.reason))) << read.reason.toStdString();
  }
}

}  // namespace
}  // namespace quellora
