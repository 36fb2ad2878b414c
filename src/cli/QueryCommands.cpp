#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliParsing.h"
#include "cli/CliStore.h"
#include "common/CivilDate.h"
#include "common/Clock.h"
#include "common/DateTime.h"
#include "reminders/ReminderStore.h"
#include "reminders/TickReplay.h"

#include <QByteArray>
#include <QStringList>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace quellora::cli {
namespace {

void Write(std::FILE *stream, QByteArray *bytes) {
  std::fwrite(bytes->constData(), 1, static_cast<std::size_t>(bytes->size()), stream);
  bytes->clear();
}

// Appends the text as UTF-8 without a temporary; with oneLine, tabs and line breaks become
// blanks as in OneLine. A text with a surrogate goes through Qt's encoder, which also settles
// how an unpaired one is written.
void AppendUtf8(QByteArray *out, const QString &text, bool oneLine = false) {
  const qsizetype start = out->size();
  out->resize(start + 3 * text.size());
  char *p = out->data() + start;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
      const char b = static_cast<char>(u);
      *p++ = oneLine && (b == '\t' || b == '\n' || b == '\r') ? ' ' : b;
    } else if (u < 0x800) {
      *p++ = static_cast<char>(0xC0 | (u >> 6));
      *p++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0xD800 || u > 0xDFFF) {
      *p++ = static_cast<char>(0xE0 | (u >> 12));
      *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out->resize(start);
      *out += (oneLine ? OneLine(text) : text).toUtf8();
      return;
    }
  }
  out->resize(p - out->constData());
}

void AppendNumber(QByteArray *out, int value) {
  char text[12];
  char *end = text + sizeof text;
  char *p = end;
  // Negative through unsigned, so that the least int has a magnitude too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  out->append(p, end - p);
}

// hh:mm:ss of a second of the day.
void AppendClock(QByteArray *out, int second) {
  const int parts[] = {second / 3600, second / 60 % 60, second % 60};
  char text[9];
  for (int i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + parts[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    if (i < 2) text[3 * i + 2] = ':';
  }
  out->append(text, 8);
}

// yyyy-MM-dd of a moment's day, as FormatDateTime writes it.
void AppendDate(QByteArray *out, DateTime moment) {
  const civil::Date c = civil::CivilFromDays(moment.DayNumber() + civil::kDateTimeDayZero);
  if (c.year < 1000 || c.year > 9999) {
    AppendUtf8(out, FormatDateTime(moment, DateTimeFormat::Date));
    return;
  }
  char text[10] = {static_cast<char>('0' + c.year / 1000),
                   static_cast<char>('0' + c.year / 100 % 10),
                   static_cast<char>('0' + c.year / 10 % 10),
                   static_cast<char>('0' + c.year % 10),
                   '-',
                   static_cast<char>('0' + c.month / 10),
                   static_cast<char>('0' + c.month % 10),
                   '-',
                   static_cast<char>('0' + c.day / 10),
                   static_cast<char>('0' + c.day % 10)};
  out->append(text, 10);
}

// How far a long replay has got, on standard error when that is a terminal (a pipe or a file
// gets nothing): one line redrawn in place a few times a second, erased at the end, and before
// more firings are written when they go to the same terminal.
class FireProgress {
 public:
  FireProgress(DateTime from, DateTime to)
      : shown_(isatty(STDERR_FILENO) == 1),
        sharesTerminal_(shown_ && isatty(STDOUT_FILENO) == 1),
        from_(from.TotalSeconds()),
        span_(to.TotalSeconds() - from.TotalSeconds() + 1) {}
  ~FireProgress() { Erase(); }
  FireProgress(const FireProgress &) = delete;
  FireProgress &operator=(const FireProgress &) = delete;

  void Reached(DateTime moment) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < std::chrono::milliseconds(200)) return;
    lastDrawn_ = now;
    const qint64 done = moment.TotalSeconds() - from_;
    const QByteArray line = QStringLiteral("\rquellora-cli: fire: %1, %2%")
                                .arg(FormatDateTime(moment))
                                .arg(done * 100 / span_)
                                .toUtf8();
    std::fflush(stdout);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    width_ = line.size() - 1;
  }
  void BeforeOutput() {
    if (sharesTerminal_) Erase();
  }
  // Takes the line away, so that what comes next on the terminal starts on a clean one.
  void Erase() {
    if (width_ == 0) return;
    const QByteArray blank = '\r' + QByteArray(width_, ' ') + '\r';
    std::fwrite(blank.constData(), 1, static_cast<std::size_t>(blank.size()), stderr);
    std::fflush(stderr);
    width_ = 0;
  }

 private:
  bool shown_;
  bool sharesTerminal_;
  qint64 from_;
  qint64 span_;
  qsizetype width_ = 0;
  std::chrono::steady_clock::time_point lastDrawn_ = std::chrono::steady_clock::now();
};

// Writes each firing as "date time<TAB>id<TAB>task<TAB>content" (the content on one line). A
// long span fires tens of millions of times: what follows the moment is encoded once per
// reminder, the date once per day, and each line is copied together into a large block that
// goes out in one write.
class FiringPrinter {
 public:
  explicit FiringPrinter(FireProgress &progress) : progress_(progress), block_(kBlock) {}
  ~FiringPrinter() { Flush(); }
  FiringPrinter(const FiringPrinter &) = delete;
  FiringPrinter &operator=(const FiringPrinter &) = delete;

  void Print(const Firing &firing) {
    // Several reminders often fire in one second: its whole second is worked out once.
    if (firing.moment.Value() != moment_.Value()) {
      moment_ = firing.moment;
      second_ = moment_.TotalSeconds();
    }
    const qint64 second = second_;
    const qint64 day = civil::FloorDiv(second, 86400);
    if (day != day_) {
      day_ = day;
      date_ = (FormatDateTime(firing.moment, DateTimeFormat::Date) + QLatin1Char(' '))
                  .toUtf8()
                  .toStdString();
    }
    const std::string &tail = TailOf(firing);
    const std::size_t length = date_.size() + 8 + tail.size();
    if (used_ + length > block_.size()) {
      Flush();
      if (length > block_.size()) block_.resize(length);
    }
    char *p = block_.data() + used_;
    std::memcpy(p, date_.data(), date_.size());
    p += date_.size();
    PutClock(p, static_cast<int>(second - day * 86400));
    p += 8;
    // Lines of bytes, not C strings: the block is written out by its length.
    std::memcpy(p, tail.data(), tail.size());  // NOLINT(bugprone-not-null-terminated-result)
    used_ += length;
  }
  void Flush() {
    if (used_ == 0) return;
    progress_.BeforeOutput();
    std::fwrite(block_.data(), 1, used_, stdout);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 18;
  // Ids are small numbers given out one after another: most are found by position.
  static constexpr int kDirectIds = 1 << 20;

  // hh:mm:ss of a second of the day.
  static void PutClock(char *p, int second) {
    const int parts[] = {second / 3600, second / 60 % 60, second % 60};
    for (int i = 0; i < 3; ++i) {
      p[3 * i] = static_cast<char>('0' + parts[i] / 10);
      p[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
      if (i < 2) p[3 * i + 2] = ':';
    }
  }
  static std::string TailText(const Firing &firing) {
    const QString text =
        QStringLiteral("\t%1\t%2\t").arg(firing.id).arg(static_cast<int>(firing.task)) +
        OneLine(firing.content) + QLatin1Char('\n');
    return text.toUtf8().toStdString();
  }
  const std::string &TailOf(const Firing &firing) {
    if (firing.id >= 0 && firing.id < kDirectIds) {
      const auto at = static_cast<std::size_t>(firing.id);
      if (at >= slotOfId_.size()) slotOfId_.resize(at + 1, -1);
      std::int32_t &slot = slotOfId_[at];
      if (slot < 0) {
        slot = static_cast<std::int32_t>(tails_.size());
        tails_.push_back(TailText(firing));
      }
      return tails_[static_cast<std::size_t>(slot)];
    }
    auto found = otherIds_.find(firing.id);
    if (found == otherIds_.end()) found = otherIds_.emplace(firing.id, TailText(firing)).first;
    return found->second;
  }

  FireProgress &progress_;
  std::vector<char> block_;
  std::size_t used_ = 0;
  DateTime moment_{std::numeric_limits<double>::quiet_NaN()};  // equal to no moment
  qint64 second_ = 0;
  std::string date_;
  qint64 day_ = std::numeric_limits<qint64>::min();
  std::vector<std::int32_t> slotOfId_;  // into tails_, -1 before the id's first firing
  std::deque<std::string> tails_;       // a deque: a tail handed out never moves
  std::unordered_map<int, std::string> otherIds_;
};

// The row's text with its working-day rule and how it is delivered in brackets after the mode,
// as the mode is shown: "(每天)(仅工作日提醒)站会", "(一次)(超时30分取消)(唤醒)(桌面通知)开会".
void AppendRowTextWithNotes(const ReminderRow &row, QString &text) {
  row.AppendText(text);
  if (row.starred) return;
  QString notes;
  const auto note = [&notes](const QString &what) {
    notes += QLatin1Char('(') + what + QLatin1Char(')');
  };
  if (row.rule != WorkdayRule::None) {
    if (const QString rule = WorkdayRuleText(row.rule); !rule.isEmpty()) note(rule);
  }
  if (row.lateLimit > 0) note(QStringLiteral("超时%1分取消").arg(row.lateLimit));
  if (row.wake) note(QStringLiteral("唤醒"));
  if (row.notify) note(QStringLiteral("桌面通知"));
  if (notes.isEmpty()) return;
  const qsizetype tail =
      row.task != ReminderTask::Remind ? TaskText(row.task).size() : row.content.size();
  text.insert(text.size() - tail, notes);
}

}  // namespace

int RunListCommand(const CliContext &context) {
  if (!context.args.isEmpty()) return Usage(QStringLiteral("list takes no arguments"));
  SystemClock clock;
  CliStore cli(clock);
  int code = 0;
  if (!cli.OpenToRead(context, &code)) return code;
  ReminderRows rows;
  if (!cli.store.ListFromTable(rows)) {
    return Fail(QStringLiteral("cannot read the reminders: %1").arg(cli.store.LastErrorText()));
  }
  QByteArray out;
  out.reserve(1 << 17);
  QString text;
  for (const ReminderRow &row : rows) {
    AppendNumber(&out, row.id);
    out += '\t';
    AppendNumber(&out, static_cast<int>(row.icon));
    out += '\t';
    // The cells as the row's texts would read, written straight into the output.
    if (row.starred || row.lunarDate) {
      AppendUtf8(&out, row.DateText());
    } else {
      AppendDate(&out, row.dateShown);
    }
    out += '\t';
    if (row.starred) {
      AppendUtf8(&out, row.TimeText());
    } else {
      AppendClock(&out, row.timeShown.SecondOfDay());
    }
    out += '\t';
    text.resize(0);  // keeps the buffer, unlike clear()
    AppendRowTextWithNotes(row, text);
    AppendUtf8(&out, text, true);
    out += '\n';
    if (out.size() > (1 << 16)) Write(stdout, &out);
  }
  Write(stdout, &out);
  std::fflush(stdout);
  // Nothing is left to write or close: ending here spares taking apart every record and row
  // one by one, which costs as much as the listing itself on a long list.
  std::_Exit(std::ferror(stdout) ? 1 : 0);
}

int RunOnCommand(const CliContext &context) {
  if (context.args.size() != 1) return Usage(QStringLiteral("usage: on YYYY-MM-DD"));
  const auto date = ParseDate(context.args[0]);
  if (!date) {
    return Usage(QStringLiteral("invalid date '%1': expected YYYY-MM-DD %2")
                     .arg(context.args[0], YearsText()));
  }
  SystemClock clock;
  CliStore cli(clock);
  int code = 0;
  if (!cli.OpenToRead(context, &code)) return code;
  // The day's reminders are written as the table is read; nothing is kept in memory.
  QByteArray out;
  ReminderRow row;
  QString text;
  const bool read = cli.store.ScanDate(*date, [&](const ReminderRecord &r) {
    AppendNumber(&out, r.id);
    out += '\t';
    if (r.txjm == 1) {
      out += "**:**:**";
    } else {
      AppendClock(&out, r.ksdate.SecondOfDay());
    }
    out += '\t';
    row = ReminderRow();
    FillRowTexts(r, row, kMemoryContentBytes);
    text.resize(0);
    AppendRowTextWithNotes(row, text);
    AppendUtf8(&out, text, true);
    out += '\n';
    if (out.size() > (1 << 16)) Write(stdout, &out);
  });
  Write(stdout, &out);
  if (!read) {
    return Fail(QStringLiteral("cannot read the reminders: %1").arg(cli.store.LastErrorText()));
  }
  return 0;
}

int RunFireCommand(const CliContext &context) {
  const Options options =
      ParseOptions(context.args, {QStringLiteral("--from"), QStringLiteral("--to")}, {});
  if (!options.error.isEmpty()) return Usage(options.error);
  if (!options.positional.isEmpty() || !Value(options, "--from") || !Value(options, "--to")) {
    return Usage(
        QStringLiteral("usage: fire --from \"YYYY-MM-DD hh:mm:ss\" --to \"YYYY-MM-DD hh:mm:ss\""));
  }
  const auto from = ParseMoment(*Value(options, "--from"));
  const auto to = ParseMoment(*Value(options, "--to"));
  if (!from)
    return Usage(QStringLiteral("invalid --from value '%1'").arg(*Value(options, "--from")));
  if (!to) return Usage(QStringLiteral("invalid --to value '%1'").arg(*Value(options, "--to")));
  if (IsEarlier(*to, *from)) return Usage(QStringLiteral("--to is earlier than --from"));

  ManualClock clock(*from);
  CliStore cli(clock);
  int code = 0;
  if (!cli.OpenToRead(context, &code) || !cli.Load(&code)) return code;
  FireProgress progress(*from, *to);
  FiringPrinter printer(progress);
  ReplayTick(
      cli.store, clock, *from, *to, [&printer](const Firing &f) { printer.Print(f); },
      [&progress](DateTime reached) { progress.Reached(reached); });
  printer.Flush();
  return 0;
}

}  // namespace quellora::cli
