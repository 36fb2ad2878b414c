#include "InterchangeTestSupport.h"
#include "calendar/LunarCalendar.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "reminders/ReminderStore.h"

#include "CliRun.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quellora {
namespace {

using test::At;

using test::CliRun;

CliRun Cli(const QString &home, QStringList args) { return test::RunCli(home, std::move(args)); }

QString Write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// The CSV rows of a home without the header and the ids.
QStringList Rows(const QString &home) {
  const CliRun run = Cli(home, {"export", "--format", "csv", "-"});
  EXPECT_EQ(run.code, 0) << run.err.toStdString();
  QStringList rows = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  if (!rows.isEmpty()) rows.removeFirst();  // the header
  for (QString &row : rows) row = row.section(u',', 1);
  return rows;
}

TEST(InterchangeCliTest, ExportedRemindersImportIntoAnotherHomeAsTheyWere) {
  const QString from = test::FreshFolder(QStringLiteral("from"));
  const QString to = test::FreshFolder(QStringLiteral("to"));
  ASSERT_EQ(Cli(from, {"add", "--date", "2027-01-31", "--time", "08:30:00", "--mode", "monthly",
                       "--content", "月底\nsecond line", "--repeat", "5", "--count", "2",
                       "--advance", "10", "--sound", "/tmp/a,b.wav"})
                .code,
            0);
  ASSERT_EQ(Cli(from, {"add", "--lunar", "2025-06-30-0", "--time", "07:00:00", "--mode", "yearly",
                       "--task", "lock"})
                .code,
            0);
  const QString file = from + QStringLiteral("/out.ics");
  const CliRun exported = Cli(from, {"export", "--format", "ics", file});
  ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
  const CliRun imported = Cli(to, {"import", file});
  EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
  EXPECT_EQ(imported.out.trimmed(), QStringLiteral("imported 2, skipped 0"));
  EXPECT_EQ(Rows(to), Rows(from));
  // Kind and title travel too, though the loaded list does not keep them.
  EXPECT_TRUE(Rows(from).first().contains(QStringLiteral("普通提醒")))
      << Rows(from).first().toStdString();
  // A CSV export reads back too, and an export replaces the file it is given.
  Write(file, "old");
  ASSERT_EQ(Cli(from, {"export", "--format=csv", file}).code, 0);
  EXPECT_EQ(Cli(to, {"import", file}).out.trimmed(), QStringLiteral("imported 2, skipped 0"));
  EXPECT_EQ(Rows(to).size(), 4);
}

TEST(InterchangeCliTest, RefusedFilesAndSkippedItemsAreReported) {
  const QString home = test::FreshFolder(QStringLiteral("home"));
  ASSERT_EQ(Cli(home, {"add", "--content", "kept"}).code, 0);
  const QString bad =
      Write(home + QStringLiteral("/bad.ics"),
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20250301T080000\r\n"
            "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:20250231T080000\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n");
  const CliRun refused = Cli(home, {"import", bad});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(refused.err.contains(QLatin1String("nothing imported"))) << refused.err.toStdString();
  EXPECT_TRUE(refused.err.contains(QLatin1String("invalid date"))) << refused.err.toStdString();
  EXPECT_EQ(Rows(home).size(), 1);

  const QString google = Write(home + QStringLiteral("/google.ics"), test::Fixture("google.ics"));
  const CliRun mixed = Cli(home, {"import", google});
  EXPECT_EQ(mixed.code, 0);
  // The command's clock is the real one: the excluded date of 2025 has passed.
  EXPECT_TRUE(mixed.out.contains(QLatin1String("imported 3, skipped 3")))
      << mixed.out.toStdString();
  EXPECT_TRUE(mixed.err.contains(QLatin1String("skipped\trdate@google.com\tOdd dates\t")))
      << mixed.err.toStdString();

  EXPECT_EQ(Cli(home, {"import", home + QStringLiteral("/missing.ics")}).code, 1);
  EXPECT_EQ(Cli(home, {"export", "--format", "xml", "-"}).code, 2);
  EXPECT_EQ(Cli(home, {"export", "--format", "ics", home}).code, 1);  // a folder
}

// Either every record is saved or none is: a record the table refuses undoes those before it.
TEST(InterchangeCliTest, SaveAllChangesNothingWhenOneRecordIsRefused) {
  const QString path = test::FreshFolder(QStringLiteral("store")) + QStringLiteral("/tx.dat");
  QString error;
  ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, path, QString(), &error));
  ManualClock clock(At("2026-03-02 10:00:00"));
  LunarCalendar calendar;
  ReminderStore store(clock, calendar);
  ASSERT_TRUE(store.Open(QString(), path));
  ASSERT_TRUE(store.Load());
  ReminderRecord first;
  first.ksdate = first.jsdate = At("2026-03-03 08:00:00");
  first.txnr = QStringLiteral("first");
  ASSERT_TRUE(store.Save(first));

  std::vector<ReminderRecord> batch(3, first);
  for (ReminderRecord &r : batch) r.id = 0;
  batch[2].txyy = QString(300, u'a');  // longer than the column holds
  EXPECT_FALSE(store.SaveAll(batch));
  EXPECT_FALSE(store.LastErrorText().isEmpty());
  EXPECT_EQ(store.Records().size(), 1u);
  for (const ReminderRecord &r : batch) EXPECT_EQ(r.id, 0);
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.Records().size(), 1u);

  batch[2].txyy.clear();
  EXPECT_TRUE(store.SaveAll(batch));
  EXPECT_GT(batch[2].id, batch[0].id);
  ASSERT_TRUE(store.Load());
  EXPECT_EQ(store.Records().size(), 4u);
}

}  // namespace
}  // namespace quellora
