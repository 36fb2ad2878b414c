#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliStore.h"
#include "cli/ReminderWriter.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "interchange/CalendarExport.h"
#include "interchange/CalendarImport.h"
#include "interchange/ReminderCsv.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace quellora::cli {
namespace {

// Every reminder of the home as the table holds it; *origin is the reminder file.
bool ReadAll(const CliContext &context, CliStore &cli, std::vector<ReminderRecord> *records,
             QString *origin, int *code) {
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

// Writes straight to a file descriptor and keeps the system's own words for a failure ("No
// space left on device"): a buffered file reports a failed write only at its close, where the
// cause is lost.
class DescriptorWriter : public QIODevice {
 public:
  explicit DescriptorWriter(int descriptor) : descriptor_(descriptor) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }

 protected:
  qint64 readData(char *, qint64) override { return -1; }
  qint64 writeData(const char *data, qint64 size) override {
    qint64 done = 0;
    while (done < size) {
      const ssize_t written =
          ::write(descriptor_, data + done, static_cast<std::size_t>(size - done));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        setErrorString(qt_error_string(errno));
        return -1;
      }
      done += written;
    }
    return done;
  }

 private:
  int descriptor_;
};

// Writes the export to `target` through `write`. A regular file (or a new one) is replaced only
// once the new one is complete, so a failed export leaves the old file as it was; standard
// output, a device or a pipe is written to as it is.
bool WriteOut(const QString &target, const std::function<bool(QIODevice &)> &write, int *code) {
  const auto fail = [&target, code](const QString &cause) {
    *code =
        Fail(QStringLiteral("cannot write %1: %2")
                 .arg(target == QLatin1String("-") ? QStringLiteral("to standard output") : target,
                      cause));
    return false;
  };
  const QFileInfo info(target);
  if (target == QLatin1String("-") || (info.exists() && !info.isFile() && !info.isDir())) {
    QFile file;
    const bool opened = target == QLatin1String("-")
                            ? file.open(STDOUT_FILENO, QIODevice::WriteOnly)
                            : (file.setFileName(target), file.open(QIODevice::WriteOnly));
    if (!opened) return fail(file.errorString());
    DescriptorWriter out(file.handle());
    return write(out) || fail(out.errorString());
  }
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  DescriptorWriter out(file.handle());
  if (!write(out)) {
    file.cancelWriting();
    return fail(out.errorString());
  }
  return file.commit() || fail(file.errorString());
}

// The bytes of the file to import read to their end, or to one byte past the limit (enough to
// refuse it): a pipe gives its bytes as they come, and a read that stops at what has arrived so
// far would judge half a file.
bool ReadIn(const QString &source, qint64 limit, QByteArray *bytes, int *code) {
  QFile file;
  const bool opened =
      source == QLatin1String("-")
          ? file.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered)
          : (file.setFileName(source), file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
  if (!opened) {
    *code = Fail(QStringLiteral("cannot read %1: %2").arg(source, file.errorString()));
    return false;
  }
  bytes->clear();
  constexpr qint64 kChunk = 1 << 20;
  while (bytes->size() <= limit) {
    const qsizetype had = bytes->size();
    const qint64 want = std::min<qint64>(kChunk, limit + 1 - had);
    bytes->resize(had + want);
    const ssize_t got = ::read(file.handle(), bytes->data() + had, static_cast<std::size_t>(want));
    if (got < 0 && errno == EINTR) {
      bytes->resize(had);
      continue;
    }
    if (got < 0) {
      *code = Fail(QStringLiteral("cannot read %1: %2").arg(source, qt_error_string(errno)));
      return false;
    }
    bytes->resize(had + got);
    if (got == 0) break;
  }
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
  SystemClock clock;
  // Its calendars decide the days of the working-day rules, the home's own arrangements included.
  CliStore cli(clock);
  if (!ReadAll(context, cli, &records, &origin, &code)) return code;
  const QDateTime stamp = QDateTime::currentDateTimeUtc();
  const auto write = [&](QIODevice &out) {
    return format == QLatin1String("ics")
               ? WriteCalendar(out, records, stamp, origin, {cli.calendar, cli.workdays})
               : WriteReminderCsv(out, records);
  };
  if (!WriteOut(target, write, &code)) return code;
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
