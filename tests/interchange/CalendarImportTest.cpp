#include "InterchangeTestSupport.h"
#include "interchange/CalendarImport.h"
#include "interchange/ReminderCsv.h"
#include "lunar/LunarCalendar.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quellora {
namespace {

using test::At;

struct Expected {
  const char *uid;
  ReminderMode mode;
  const char *ksdate;
  const char *jsdate;  // nullptr: the same as ksdate
  int tqsj = 0;
  const char *txgl = "";
  int cfsj = 0;
  int xhcs = 0;
  LoopUnit cfdw = LoopUnit::Minutes;
  const char *txnr = nullptr;
};

struct Skipped {
  const char *uid;
  const char *reason;  // a part of the reason
};

class ImportTest : public ::testing::Test {
 protected:
  // The reminders and the skipped items a fixture must give, in file order.
  ImportResult Check(const char *fixture, const std::vector<Expected> &expected,
                     const std::vector<Skipped> &skipped) {
    ImportResult result =
        ImportCalendar(test::Fixture(fixture), calendar_, At("2025-01-01 00:00:00"));
    EXPECT_FALSE(result.Refused()) << result.refusal.toStdString();
    EXPECT_EQ(result.records.size(), expected.size());
    for (std::size_t i = 0; i < std::min(expected.size(), result.records.size()); ++i) {
      const Expected &e = expected[i];
      const ReminderRecord &r = result.records[i];
      SCOPED_TRACE(e.uid);
      EXPECT_EQ(r.txfs, e.mode);
      EXPECT_EQ(FormatDateTime(r.ksdate).toStdString(), FormatDateTime(At(e.ksdate)).toStdString());
      EXPECT_EQ(FormatDateTime(r.jsdate).toStdString(),
                FormatDateTime(At(e.jsdate ? e.jsdate : e.ksdate)).toStdString());
      EXPECT_EQ(r.tqsj, e.tqsj);
      EXPECT_EQ(r.txgl.toStdString(), e.txgl);
      EXPECT_EQ(r.cfsj, e.cfsj);
      EXPECT_EQ(r.xhcs, e.xhcs);
      EXPECT_EQ(r.cfdw, e.cfdw);
      if (e.txnr) {
        EXPECT_EQ(r.txnr.toStdString(), e.txnr);
      }
      EXPECT_EQ(r.txrw, ReminderTask::Remind);
      EXPECT_EQ(r.txlx, QStringLiteral("普通提醒"));
    }
    EXPECT_EQ(result.skipped.size(), skipped.size());
    for (std::size_t i = 0; i < std::min(skipped.size(), result.skipped.size()); ++i) {
      EXPECT_EQ(result.skipped[i].uid.toStdString(), skipped[i].uid);
      EXPECT_TRUE(result.skipped[i].reason.contains(QLatin1String(skipped[i].reason)))
          << skipped[i].uid << ": " << result.skipped[i].reason.toStdString();
    }
    return result;
  }

  LunarCalendar calendar_;
};

// Times below are in the test's zone, Asia/Shanghai (UTC+8, no summer time).
TEST_F(ImportTest, ThunderbirdEventsAndToDos) {
  const ImportResult result = Check(
      "thunderbird.ics",
      {
          // 09:30 in Berlin in winter; three weekdays a week become a daily reminder that
          // skips the others.
          {"tb-weekly-standup", ReminderMode::Daily, "2025-01-13 16:30:00", "2025-12-31 16:30:00",
           15, "1-3-5-7", 0, 0, LoopUnit::Minutes, "Standup"},
          // All day, alarm at 09:00 the day before: reminded that day and on the day itself;
          // a series that starts later gets a range so that it does not fire before.
          {"tb-birthday", ReminderMode::Yearly, "2025-03-17 09:00:00", "2049-12-31 23:59:59", 1440},
          {"tb-todo-taxes", ReminderMode::Once, "2025-05-31 23:00:00", nullptr},
      },
      {{"tb-todo-done", "completed"}, {"tb-second-tuesday", "BYDAY with a position"}});
}

TEST_F(ImportTest, EvolutionEventsWithPrefixedZonesAndRepeatingAlarms) {
  Check("evolution.ics",
        {
            {"20250105T101010Z-1234-1000-1-0@evolution-host", ReminderMode::Monthly,
             "2025-02-01 09:00:00", "2026-01-01 09:00:00", 1440, "", 10, 2, LoopUnit::Minutes,
             "Rent\nTransfer the rent\nto the landlord"},
            {"evo-daily-meds", ReminderMode::Loop, "2025-01-06 08:00:00", nullptr, 0, "", 2, 0,
             LoopUnit::Days, "Medicine"},
        },
        {{"evo-hourly", "BYHOUR"}, {"evo-journal", "VJOURNAL"}});
}

TEST_F(ImportTest, GoogleEventsInUtcAndZonesWithExcludedDates) {
  Check("google.ics",
        {
            {"0a1b2c3d4e5f@google.com", ReminderMode::Once, "2025-01-20 09:30:00", nullptr, 30, "",
             0, 0, LoopUnit::Minutes, "Call with NY"},
            // Monday 20:00 in New York is Tuesday 09:00 here; the excluded date has passed.
            {"weekly-ny@google.com", ReminderMode::Weekly, "2024-11-05 09:00:00",
             "2025-07-01 07:59:59"},
        },
        {{"future-exdate@google.com", "EXDATE"},
         {"weekly-ny@google.com", "RECURRENCE-ID"},
         {"cancelled@google.com", "cancelled"},
         {"rdate@google.com", "RDATE"}});
}

TEST_F(ImportTest, LunarRulesOfOtherProgramsBecomeLunarReminders) {
  const QByteArray file =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250129T080000\r\n"
      "SUMMARY:spring\r\nRRULE:RSCALE=CHINESE;FREQ=YEARLY\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250227T080000\r\n"
      "SUMMARY:month end\r\nRRULE:RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=-1\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:c\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250227T080000\r\n"
      "SUMMARY:hebrew\r\nRRULE:RSCALE=HEBREW;FREQ=YEARLY\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  const ImportResult result = ImportCalendar(file, calendar_, At("2025-01-01 00:00:00"));
  ASSERT_FALSE(result.Refused()) << result.refusal.toStdString();
  ASSERT_EQ(result.records.size(), 2u);
  // 2025-01-29 is the first day of the first lunar month of 2025.
  EXPECT_EQ(result.records[0].txfs, ReminderMode::Yearly);
  EXPECT_EQ(result.records[0].nltx, 1);
  EXPECT_EQ(result.records[0].nlsj, QStringLiteral("2025-01-01-0"));
  // The last day of every lunar month that is not a leap month: the 30th, or the 29th.
  EXPECT_EQ(result.records[1].txfs, ReminderMode::Monthly);
  EXPECT_EQ(result.records[1].nlsj, QStringLiteral("2025-01-30-0"));
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_TRUE(result.skipped[0].reason.contains(QLatin1String("HEBREW")));
}

// A zone the file does not define comes from the system's zone data; one nobody knows skips
// its item only.
TEST_F(ImportTest, ZonesWithoutDefinitionsComeFromTheSystem) {
  const ImportResult result = ImportCalendar(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n"
      "BEGIN:VEVENT\r\nUID:p\r\nDTSTAMP:20250101T000000Z\r\n"
      "DTSTART;TZID=Europe/Paris:20250301T080000\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:q\r\nDTSTAMP:20250101T000000Z\r\n"
      "DTSTART;TZID=Mars/Olympus:20250301T080000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
      calendar_, At("2025-01-01 00:00:00"));
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(FormatDateTime(result.records[0].ksdate), FormatDateTime(At("2025-03-01 15:00:00")));
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_TRUE(result.skipped[0].reason.contains(QLatin1String("Mars/Olympus")));
}

// A damaged or hostile file is refused whole, whatever good items it also holds.
TEST_F(ImportTest, DamagedFilesAreRefusedWithTheirCauseAndGiveNothing) {
  const QByteArray good =
      "BEGIN:VEVENT\r\nUID:good\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250301T080000\r\n"
      "SUMMARY:fine\r\nEND:VEVENT\r\n";
  const auto calendar = [&good](const QByteArray &inside) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n" + good + inside +
           "END:VCALENDAR\r\n";
  };
  QByteArray nested;
  for (int i = 0; i < 20; ++i) nested += "BEGIN:VEVENT\r\n";
  for (int i = 0; i < 20; ++i) nested += "END:VEVENT\r\n";
  QByteArray many;
  for (int i = 0; i < 30; ++i) many += "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\n";
  QByteArray garbage(4096, '\0');
  std::mt19937 random(7);
  for (char &c : garbage) c = static_cast<char>(random() & 0xFF);
  QByteArray series;
  for (int i = 0; i < 5; ++i) {
    series +=
        "BEGIN:VEVENT\r\nUID:s\r\nDTSTART:20250301T080000\r\n"
        "RRULE:FREQ=DAILY;COUNT=400\r\nEND:VEVENT\r\n";
  }
  QByteArray folded = "X-LONG:a\r\n";
  for (int i = 0; i < 40; ++i) folded += " " + QByteArray(1000, 'b') + "\r\n";
  InputLimits small;
  small.maxComponents = 20;
  small.maxUnfoldedBytes = 32 * 1024;

  const struct {
    const char *name;
    QByteArray bytes;
    const char *cause;
  } cases[] = {
      {"empty file", "", "empty"},
      {"blank lines only", "\r\n\r\n  \r\n", "empty"},
      {"huge line", calendar("X-HUGE:" + QByteArray(200 * 1024, 'a') + "\r\n"), "longer than"},
      {"deep nesting", calendar(nested), "nested deeper"},
      {"many components", calendar(many), "more than 20"},
      {"30 February",
       calendar("BEGIN:VEVENT\r\nUID:bad\r\nDTSTAMP:20250101T000000Z\r\n"
                "DTSTART:20250230T080000\r\nEND:VEVENT\r\n"),
       "invalid date"},
      {"hour 25",
       calendar("BEGIN:VEVENT\r\nUID:bad\r\nDTSTAMP:20250101T000000Z\r\n"
                "DTSTART:20250301T250000\r\nEND:VEVENT\r\n"),
       "invalid date"},
      {"month 13 in UNTIL",
       calendar("BEGIN:VEVENT\r\nUID:bad\r\nDTSTAMP:20250101T000000Z\r\n"
                "DTSTART:20250301T080000\r\n"
                "RRULE:FREQ=DAILY;UNTIL=20251301T000000\r\nEND:VEVENT\r\n"),
       "invalid date"},
      {"long folded line", calendar(folded), "once unfolded"},
      {"folded END", calendar("BEGIN:VTODO\r\nUID:t\r\nEND:VTO\r\n DO\r\nEND:VEVENT\r\n"),
       "does not close"},
      {"binary garbage", garbage, "binary"},
      {"not UTF-8",
       calendar("BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:\xC4\xE3\xBA\xC3\xA3\r\nEND:VEVENT\r\n"),
       "UTF-8"},
      {"not a calendar", "hello, world\r\n", "not an iCalendar"},
      {"cut short", calendar("").chopped(15), "cut short"},
      {"END without BEGIN", calendar("END:VTODO\r\n"), "does not close"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult result =
        ImportCalendar(c.bytes, calendar_, At("2025-01-01 00:00:00"), small);
    EXPECT_TRUE(result.Refused());
    EXPECT_TRUE(result.records.empty());
    EXPECT_TRUE(result.refusal.contains(QLatin1String(c.cause))) << result.refusal.toStdString();
  }
  // The same shell around the good item alone is read, with BEGIN and END folded as a
  // program may fold any line.
  EXPECT_EQ(ImportCalendar(calendar(""), calendar_, At("2025-01-01 00:00:00")).records.size(), 1u);
  EXPECT_EQ(ImportCalendar(
                calendar("BEGIN:VTO\r\n DO\r\nUID:t\r\nDUE:20250301T080000\r\nEND:\r\n\tVTODO\r\n"),
                calendar_, At("2025-01-01 00:00:00"))
                .records.size(),
            2u);
  // Long series cost steps from one budget for the file: the series it cannot pay for are
  // skipped, named, and the rest is read.
  small.maxSeriesSteps = 1000;
  const ImportResult budget =
      ImportCalendar(calendar(series), calendar_, At("2025-01-01 00:00:00"), small);
  EXPECT_EQ(budget.records.size(), 3u);
  ASSERT_EQ(budget.skipped.size(), 3u);
  EXPECT_TRUE(budget.skipped[2].reason.contains(QLatin1String("too long")));
}

// RFC 5545 asks a reader to ignore what it does not know: the items are read and what was left
// out is named, for the file and for each item.
TEST_F(ImportTest, UnknownPropertiesAreLeftOutAndNamed) {
  const ImportResult result = ImportCalendar(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\nFOO-BAR:x\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250301T080000\r\n"
      "SUMMARY:linked\r\nLINK;LINKREL=related;VALUE=URI:https://example.com/x\r\n"
      "STYLED-DESCRIPTION;FMTTYPE=text/html:<b>bold</b>\r\nSUBCALENDAR-ID:1234-abcd\r\n"
      "END:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:g\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:20250302T080000\r\n"
      "SUMMARY:odd date\r\nRDATE:20131210Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
      "TRIGGER:-PT10M\r\nFOO-BAR:y\r\nEND:VALARM\r\nEND:VEVENT\r\n"
      // A repeat the reader cannot hold does not make the event a one-off.
      "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20250303T080000\r\nSUMMARY:often\r\n"
      "RRULE:FREQ=DAILY;INTERVAL=99999\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
      calendar_, At("2025-01-01 00:00:00"));
  ASSERT_FALSE(result.Refused()) << result.refusal.toStdString();
  ASSERT_EQ(result.records.size(), 2u);
  EXPECT_EQ(result.records[0].txnr, QStringLiteral("linked"));
  EXPECT_EQ(result.records[1].tqsj, 10);
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0].uid, QStringLiteral("r"));
  EXPECT_TRUE(result.skipped[0].reason.contains(QLatin1String("recurrence does not read")))
      << result.skipped[0].reason.toStdString();
  QStringList notes;
  for (const ImportNotice &note : result.notes) notes << note.uid + u'\t' + note.reason;
  const QStringList expected = {
      "\tignored the unknown property FOO-BAR",
      "a\tignored the unknown property LINK",
      "a\tignored the unknown property STYLED-DESCRIPTION",
      "a\tignored the unknown property SUBCALENDAR-ID",
  };
  for (const QString &note : expected) EXPECT_TRUE(notes.contains(note)) << note.toStdString();
  EXPECT_TRUE(notes.contains(QStringLiteral("g\tignored the unknown property FOO-BAR")));
  EXPECT_EQ(
      notes.filter(QRegularExpression(QStringLiteral("^g\tignored .*RDATE.*20131210Z"))).size(), 1)
      << notes.join(u'\n').toStdString();
}

// A reader keeps each field of a duration in 32 bits and sums them in an int: an advance of
// 9999 weeks wrapped around to another one. Durations are counted wide; one a reminder cannot
// hold skips its item with the reason, one past 32 bits refuses the file.
TEST_F(ImportTest, LongDurationsAreCountedExactlyOrRefused) {
  const auto event = [this](const QByteArray &alarm) {
    return ImportCalendar(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n"
        "BEGIN:VEVENT\r\nUID:d\r\nDTSTART:20250301T080000\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\n" +
            alarm + "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        calendar_, At("2025-01-01 00:00:00"));
  };
  const ImportResult weeks = event("TRIGGER:-P3000W\r\n");
  ASSERT_EQ(weeks.records.size(), 1u);
  EXPECT_EQ(weeks.records[0].tqsj, 3000 * 7 * 1440);
  // 9999 weeks of minutes fit an int, but not every reminder may hold them: exact, or skipped.
  const ImportResult longer = event("TRIGGER:-P9999W\r\n");
  EXPECT_EQ(longer.records.size() + longer.skipped.size(), 1u);
  if (!longer.records.empty()) {
    EXPECT_EQ(longer.records[0].tqsj, 9999 * 7 * 1440);
  }
  for (const QByteArray &alarm :
       {QByteArray("TRIGGER:-P1500000D\r\n"),
        QByteArray("TRIGGER:-PT5M\r\nREPEAT:2\r\nDURATION:P1500000D\r\n")}) {
    SCOPED_TRACE(alarm.toStdString());
    const ImportResult result = event(alarm);
    EXPECT_TRUE(result.records.empty());
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_FALSE(result.skipped[0].reason.isEmpty());
  }
  const ImportResult wrapped = event("TRIGGER:-P99999999999W\r\n");
  EXPECT_TRUE(wrapped.Refused());
  EXPECT_TRUE(wrapped.refusal.contains(QLatin1String("duration"))) << wrapped.refusal.toStdString();
}

// A time zone is expanded from its observances' start to the year converted: one that changes
// every second or minute from the year 1 would keep the import busy for hours. Its items are
// skipped at once, named; a zone that changes yearly is used.
TEST_F(ImportTest, TimeZonesThatChangeTooOftenAreRefused) {
  const auto zone = [](const char *id, const char *rule) {
    return QByteArray("BEGIN:VTIMEZONE\r\nTZID:") + id +
           "\r\nBEGIN:STANDARD\r\nDTSTART:00010101T000000\r\nRRULE:" + rule +
           "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  };
  const auto event = [](const char *uid, const char *id) {
    return QByteArray("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTART;TZID=" + id +
           ":20250301T080000\r\nSUMMARY:x\r\nEND:VEVENT\r\n";
  };
  const ImportResult result = ImportCalendar(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n" +
          zone("Every/Second", "FREQ=SECONDLY") + zone("Every/Minute", "FREQ=MINUTELY") +
          zone("Every/Year", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU") + event("s", "Every/Second") +
          event("m", "Every/Minute") + event("y", "Every/Year") + "END:VCALENDAR\r\n",
      calendar_, At("2025-01-01 00:00:00"));
  ASSERT_FALSE(result.Refused()) << result.refusal.toStdString();
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(FormatDateTime(result.records[0].ksdate), FormatDateTime(At("2025-03-01 14:00:00")));
  ASSERT_EQ(result.skipped.size(), 2u);
  for (const ImportNotice &skipped : result.skipped) {
    EXPECT_TRUE(skipped.reason.contains(QLatin1String("changes too often")))
        << skipped.reason.toStdString();
  }
}

TEST_F(ImportTest, CsvFilesThatAreNotOursAreRefused) {
  const QByteArray header =
      "ksdate,jsdate,nlsj,qzzx,gjys,tqsj,cfsj,txfs,txrw,txzt,txjh,txlx,txbt,txjm,txnr,txyy,txwy,"
      "txcx,txgl,nltx,txdz,jmtx,gzjd,gbsj,cfdw,xhcs,gqtx\r\n";
  const QByteArray row =
      "2025-03-01 08:00:00,2025-03-01 08:00:00,,0,30,0,0,0,0,0,0,k,t,0,t,,,,,0,0,0,0,0,1,0,0\r\n";
  const struct {
    const char *name;
    QByteArray bytes;
    const char *cause;
  } cases[] = {
      {"unknown column", "id,ksdate,colour\r\n", "unknown column"},
      {"missing column", "id,ksdate\r\n1,2025-03-01 08:00:00\r\n", "lacks the column"},
      {"short row", header + row + "2025-03-01 08:00:00\r\n", "fields"},
      {"open quote", header + row + "\"2025-03-01 08:00:00,", "never closed"},
      {"30 February", header + QByteArray(row).replace("2025-03-01", "2025-02-30"),
       "not a valid moment"},
      {"not a number", header + QByteArray(row).replace(",30,", ",thirty,"), "not a whole number"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult result = ImportReminderCsv(c.bytes, calendar_);
    EXPECT_TRUE(result.Refused());
    EXPECT_TRUE(result.records.empty());
    EXPECT_TRUE(result.refusal.contains(QLatin1String(c.cause))) << result.refusal.toStdString();
  }
  // A row the editor would refuse is skipped; the rest is read.
  const ImportResult mixed = ImportReminderCsv(
      header + row + QByteArray(row).replace(",0,0,0,0,0,1,0,0\r\n", ",0,0,0,0,0,9,0,0\r\n"),
      calendar_);
  ASSERT_FALSE(mixed.Refused()) << mixed.refusal.toStdString();
  EXPECT_EQ(mixed.records.size(), 1u);
  ASSERT_EQ(mixed.skipped.size(), 1u);
  EXPECT_EQ(mixed.skipped[0].uid, QStringLiteral("row 2"));
}

}  // namespace
}  // namespace quellora
