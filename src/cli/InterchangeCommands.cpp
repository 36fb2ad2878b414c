#include "calendar/LunarCalendar.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliStore.h"
#include "cli/ReminderWriter.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "interchange/CalendarExport.h"
#include "interchange/CalendarImport.h"
#include "interchange/ReminderCsv.h"
#include "reminders/ReminderStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace quellora::cli {
namespace {

// Every reminder of the home as the table holds it; *origin is the reminder file.
bool ReadAll(const CliContext &context, std::vector<ReminderRecord> *records, QString *origin,
             int *code) {
  SystemClock clock;
  CliStore cli(clock);
  if (!cli.OpenToRead(context, code) || !cli.Load(code)) return false;
  *origin = QFileInfo(cli.Path()).canonicalFilePath();
  *records = cli.store.Records();
  // The list in memory keeps neither the kind, the title nor the whole content: those come
  // from the table.
  for (ReminderRecord &record : *records) {
    const ReminderRecord whole = cli.store.LoadById(record.id);
    record.txlx = whole.txlx;
    record.txbt = whole.txbt;
    record.txnr = whole.txnr;
  }
  return true;
}

bool WriteOut(const QString &target, const QByteArray &bytes, int *code) {
  if (target == QLatin1String("-")) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      *code = Fail(QStringLiteral("cannot write to standard output"));
      return false;
    }
    return true;
  }
  // The file is replaced only once the new one is complete: a failed export leaves the old
  // file as it was.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *code = Fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    return false;
  }
  return true;
}

// The bytes of the file to import, at most one past the limit (enough to refuse it).
bool ReadIn(const QString &source, qint64 limit, QByteArray *bytes, int *code) {
  QFile file;
  const bool opened = source == QLatin1String("-")
                          ? file.open(stdin, QIODevice::ReadOnly)
                          : (file.setFileName(source), file.open(QIODevice::ReadOnly));
  if (!opened) {
    *code = Fail(QStringLiteral("cannot read %1: %2").arg(source, file.errorString()));
    return false;
  }
  *bytes = file.read(limit + 1);
  return true;
}

}  // namespace

int RunExportCommand(const CliContext &context) {
  QString format, target;
  const QStringList &args = context.args;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--format") && i + 1 < args.size()) {
      format = args[++i];
    } else if (args[i].startsWith(QLatin1String("--format="))) {
      format = args[i].mid(9);
    } else if (target.isEmpty() && (args[i] == QLatin1String("-") || !args[i].startsWith(u'-'))) {
      target = args[i];
    } else {
      return Usage(
          QStringLiteral("usage: export --format ics|csv FILE (FILE - is standard output)"));
    }
  }
  if (target.isEmpty() || (format != QLatin1String("ics") && format != QLatin1String("csv"))) {
    return Usage(QStringLiteral("usage: export --format ics|csv FILE (FILE - is standard output)"));
  }
  std::vector<ReminderRecord> records;
  QString origin;
  int code = 0;
  if (!ReadAll(context, &records, &origin, &code)) return code;
  const QByteArray bytes = format == QLatin1String("ics")
                               ? ExportCalendar(records, QDateTime::currentDateTimeUtc(), origin)
                               : ExportReminderCsv(records);
  if (!WriteOut(target, bytes, &code)) return code;
  if (target != QLatin1String("-")) {
    Print(stdout, QStringLiteral("exported %1 reminders to %2").arg(records.size()).arg(target));
  }
  return 0;
}

int RunImportCommand(const CliContext &context) {
  if (context.args.size() != 1 ||
      (context.args[0].startsWith(u'-') && context.args[0] != QLatin1String("-"))) {
    return Usage(
        QStringLiteral("usage: import FILE (an .ics file, or a CSV file of export; - is "
                       "standard input)"));
  }
  const QString source = context.args[0];
  const InputLimits limits;
  QByteArray bytes;
  int code = 0;
  if (!ReadIn(source, limits.maxBytes, &bytes, &code)) return code;

  SystemClock clock;
  LunarCalendar calendar;
  const ImportResult result =
      LooksLikeReminderCsv(bytes)
          ? ImportReminderCsv(bytes, calendar, limits)
          : ImportCalendar(bytes, calendar, DateTime::FromTotalSeconds(clock.Now().TotalSeconds()),
                           limits);
  if (result.Refused()) {
    return Fail(QStringLiteral("%1 refused, nothing imported: %2").arg(source, result.refusal));
  }
  std::vector<ReminderRecord> records = result.records;
  if (!records.empty()) {
    const std::unique_ptr<ReminderWriter> writer = OpenReminderWriter(context, &code);
    if (!writer) return code;
    QString error;
    if (!writer->Add(records, &error)) {
      return Fail(QStringLiteral("nothing imported: %1").arg(error));
    }
  }
  for (const ImportNotice &notice : result.skipped) {
    Print(stderr, QStringLiteral("skipped\t%1\t%2\t%3")
                      .arg(OneLine(notice.uid), OneLine(notice.summary), notice.reason));
  }
  for (const ImportNotice &notice : result.notes) {
    Print(stderr, QStringLiteral("note\t%1\t%2\t%3")
                      .arg(OneLine(notice.uid), OneLine(notice.summary), notice.reason));
  }
  Print(stdout,
        QStringLiteral("imported %1, skipped %2").arg(records.size()).arg(result.skipped.size()));
  return 0;
}

}  // namespace quellora::cli
