#include "InterchangeTestSupport.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"

#include "CliRun.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "TestCalendars.h"
#include "interchange/CalendarExport.h"
#include "interchange/ReminderCsv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace quellora {
namespace {

using test::At;

using test::CliRun;

CliRun Cli(const QString &home, QStringList args) { return test::RunCli(home, std::move(args)); }

QString Write(const QString &path, const QByteArray &bytes) {
  test::WriteBytes(path, bytes);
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

// A pipe that gives its bytes in two pieces with a pause between: the import waits for the
// end of the stream, for both formats.
TEST(InterchangeCliTest, ImportFromAPipeReadsToTheEndOfTheStream) {
  std::vector<ReminderRecord> records;
  for (int i = 0; i < 300; ++i) {
    ReminderRecord r;
    r.id = i + 1;
    r.ksdate = r.jsdate = At("2026-03-02 08:00:00").AddSeconds(i * 60);
    r.txnr = QStringLiteral("reminder %1").arg(i);
    r.txbt = r.txnr;
    r.txlx = QStringLiteral("普通提醒");
    r.gjys = 30;
    r.cfdw = LoopUnit::Minutes;
    records.push_back(r);
  }
  const LunarCalendar calendar;
  for (const QByteArray &bytes :
       {ExportReminderCsv(records), ExportCalendar(records, QDateTime::currentDateTimeUtc(),
                                                   QStringLiteral("/a"), CalendarsOf(calendar))}) {
    const QString home = test::FreshFolder(QStringLiteral("pipe"));
    QProcess process;
    process.start(QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"),
                  {QStringLiteral("import"), QStringLiteral("-"), QStringLiteral("--home"), home});
    ASSERT_TRUE(process.waitForStarted());
    process.write(bytes.left(bytes.size() / 3));
    process.waitForBytesWritten();
    QThread::msleep(800);
    process.write(bytes.mid(bytes.size() / 3));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
              QStringLiteral("imported 300, skipped 0"));
  }
}

// A write that fails says why as the system does. A device is written to as it is (never
// replaced by a file); a regular file keeps its old content when the new one cannot be
// written whole.
TEST(InterchangeCliTest, AFailedExportNamesItsCauseAndKeepsTheOldFile) {
  const QString home = test::FreshFolder(QStringLiteral("full"));
  // Enough to write past the limit below.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Cli(home, {"add", "--content", QString(100, QChar(u'a' + i))}).code, 0);
  }
  for (const char *format : {"csv", "ics"}) {
    SCOPED_TRACE(format);
    const CliRun full = Cli(home, {"export", "--format", format, "/dev/full"});
    EXPECT_EQ(full.code, 1);
    EXPECT_TRUE(full.err.contains(QLatin1String("No space left on device")))
        << full.err.toStdString();
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());

    // A file-size limit stands in for a full disk: the write past it fails with EFBIG.
    const QString target = Write(home + QStringLiteral("/out.") + QLatin1String(format), "old");
    QProcess process;
    process.setChildProcessModifier([] {
      const rlimit limit{1024, 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
    });
    process.start(QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"),
                  {QStringLiteral("export"), QStringLiteral("--format"), QLatin1String(format),
                   target, QStringLiteral("--home"), home});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(err.contains(QLatin1String("File too large"))) << err.toStdString();
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
  }
}

// Either every record is saved or none is: a record the table refuses undoes those before it.
TEST(InterchangeCliTest, SaveAllChangesNothingWhenOneRecordIsRefused) {
  const QString path = test::FreshFolder(QStringLiteral("store")) + QStringLiteral("/tx.dat");
  QString error;
  ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, path, QString(), &error));
  ManualClock clock(At("2026-03-02 10:00:00"));
  LunarCalendar calendar;
  ReminderStore store(clock, CalendarsOf(calendar));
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
