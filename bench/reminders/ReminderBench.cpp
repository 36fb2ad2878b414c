// Figures for the reminder store and the schedule: loading, memory per reminder, one due check,
// a whole day of due checks, the tick catching up on a night, the reminders of one day.
#include "MixedReminders.h"
#include "TestCalendars.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "lunar/LunarCalendar.h"
#include "platform/PowerControl.h"
#include "platform/ShellOpener.h"
#include "platform/SoundPlayer.h"
#include "reminders/CountdownControl.h"
#include "reminders/QuickAdd.h"
#include "reminders/ReminderStore.h"
#include "reminders/ReminderTick.h"
#include "reminders/Schedule.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>
#include <vector>

namespace quellora {
namespace {

const LunarCalendar &Calendar() {
  static const LunarCalendar calendar;
  return calendar;
}

std::vector<ReminderTiming> MixedTimings(int count) {
  std::vector<ReminderTiming> timings;
  for (const ReminderRecord &r : MixedReminders(count)) timings.push_back(TimingOf(r));
  return timings;
}

// A reminder file holding `count` mixed reminders.
class ReminderFile {
 public:
  explicit ReminderFile(int count, bool withRules = false) {
    path_ = dir_.path() + QStringLiteral("/tx.dat");
    if (!WriteMixedReminders(path_, count, withRules)) qFatal("cannot write the reminder file");
  }
  const QString &path() const { return path_; }

 private:
  QTemporaryDir dir_;
  QString path_;
};

void BM_Load(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  const ReminderFile file(count);
  ManualClock clock(kMixedStart);
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ReminderStore store(clock, CalendarsOf(Calendar()));
    store.Open(QString(), file.path());
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    store.Load();
    state.PauseTiming();
    bytes = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(store.Count());
    state.ResumeTiming();
  }
  state.counters["bytes_per_reminder"] = static_cast<double>(bytes) / count;
  state.counters["sizeof_record"] = sizeof(ReminderTiming);
}
BENCHMARK(BM_Load)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One due check as the rules state it: every record looked at.
void BM_DueNowEveryRecord(benchmark::State &state) {
  std::vector<ReminderTiming> records = MixedTimings(static_cast<int>(state.range(0)));
  DateTime now = kMixedStart.AddSeconds(8 * 3600);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DueScanner::DueNowPlain(records, now, CalendarsOf(Calendar())));
    now = now.AddSeconds(1);
  }
}
BENCHMARK(BM_DueNowEveryRecord)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One due check through the wake queue, once the queue is built (the first check builds it).
void BM_DueNowQueued(benchmark::State &state) {
  std::vector<ReminderTiming> records = MixedTimings(static_cast<int>(state.range(0)));
  DueScanner scanner(CalendarsOf(Calendar()));
  DateTime now = kMixedStart.AddSeconds(8 * 3600);
  scanner.DueNow(records, now);
  std::size_t fired = 0;
  for (auto _ : state) {
    now = now.AddSeconds(1);
    fired += scanner.DueNow(records, now).size();
  }
  state.counters["fired"] = static_cast<double>(fired);
}
BENCHMARK(BM_DueNowQueued)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The first check after a load or a change of the list: building the queue.
void BM_DueNowFirstCheck(benchmark::State &state) {
  std::vector<ReminderTiming> records = MixedTimings(static_cast<int>(state.range(0)));
  DateTime now = kMixedStart.AddSeconds(8 * 3600);
  for (auto _ : state) {
    DueScanner scanner(CalendarsOf(Calendar()));
    benchmark::DoNotOptimize(scanner.DueNow(records, now));
  }
}
BENCHMARK(BM_DueNowFirstCheck)->Arg(100000)->Unit(benchmark::kMillisecond);

// A whole day replayed second by second (as after a suspend).
void BM_DueNowWholeDay(benchmark::State &state) {
  const std::vector<ReminderTiming> original = MixedTimings(static_cast<int>(state.range(0)));
  std::size_t fired = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<ReminderTiming> records = original;
    DueScanner scanner(CalendarsOf(Calendar()));
    fired = 0;
    state.ResumeTiming();
    for (int second = 0; second < 86400; ++second) {
      fired += scanner.DueNow(records, kMixedStart.AddSeconds(second)).size();
    }
  }
  state.counters["fired"] = static_cast<double>(fired);
}
BENCHMARK(BM_DueNowWholeDay)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the fired reminders would do, done by nobody.
struct Nowhere final : ReminderPopupControl,
                       ReminderRowIcons,
                       CountdownControl,
                       PowerControl,
                       SoundPlayer,
                       ShellOpener {
  bool IsOpen() const override { return false; }
  void ShowArrivals() override {}
  void SetRowIcon(int, RowIcon) override {}
  ReminderTask Action() const override { return ReminderTask::Remind; }
  void Start(ReminderTask, int, bool) override {}
  void Restart(ReminderTask, int, bool) override {}
  void ExitSystem(ExitKind, bool) override {}
  void LockComputer() override {}
  void MonitorOff() override {}
  void PlaySound(const QString &) override {}
  void StopSound() override {}
  bool OpenUrl(const QUrl &) override { return true; }
  bool StartProgram(const QString &, const QString &) override { return true; }
};

// One tick after the computer slept through a night of eight hours: every second of it
// evaluated, each due reminder delivered once (expired ones marked in the table).
void BM_TickCatchUpNight(benchmark::State &state) {
  const ReminderFile file(static_cast<int>(state.range(0)));
  std::size_t delivered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ManualClock clock(kMixedStart.AddSeconds(22 * 3600));
    ReminderStore store(clock, CalendarsOf(Calendar()));
    store.Open(QString(), file.path());
    store.Load();
    Nowhere nowhere;
    PopupReminders entries;
    ReminderTick::Wiring w{.store = store,
                           .popupReminders = entries,
                           .popup = nowhere,
                           .rowIcons = nowhere,
                           .countdown = nowhere,
                           .power = nowhere,
                           .sound = nowhere,
                           .shell = nowhere,
                           .clock = clock};
    ReminderTick tick(w);
    tick.Run();
    clock.AdvanceSeconds(8 * 3600);
    state.ResumeTiming();
    tick.Run();
    state.PauseTiming();
    delivered = static_cast<std::size_t>(entries.Count());
    state.ResumeTiming();
  }
  state.counters["delivered_to_popup"] = static_cast<double>(delivered);
}
BENCHMARK(BM_TickCatchUpNight)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RemindersOnDate(benchmark::State &state) {
  const std::vector<ReminderTiming> records = MixedTimings(static_cast<int>(state.range(0)));
  DateTime day = kMixedStart;
  std::size_t found = 0;
  for (auto _ : state) {
    found = RemindersOnDate(records, day, CalendarsOf(Calendar())).size();
    day = day.AddDays(1);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_RemindersOnDate)->Arg(100000)->Unit(benchmark::kMillisecond);

// The working-day rules against the same reminders without them (second argument 1 and 0), on
// the days they cost most: 8 October 2026 follows the seven days of the National Day holiday,
// which a rule that moves an occurrence to the next working day looks back over.
const DateTime kAfterHoliday = DateTime::FromParts(2026, 10, 8);

// quellora-cli on: every reminder of the file judged for one day straight from the table.
void BM_OnDateWithRules(benchmark::State &state) {
  const ReminderFile file(static_cast<int>(state.range(0)), state.range(1) != 0);
  ManualClock clock(kMixedStart);
  ReminderStore store(clock, CalendarsOf(Calendar()));
  store.Open(QString(), file.path());
  std::size_t found = 0;
  bool read = false;
  for (auto _ : state) {
    found = 0;
    read = store.ScanDate(kAfterHoliday, [&found](const ReminderRecord &) { ++found; });
  }
  if (!read) state.SkipWithError(qPrintable(store.LastErrorText()));
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_OnDateWithRules)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// The calendar's month: the reminders of each day of October 2026 counted from the list.
void BM_CalendarMonthWithRules(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<ReminderRecord> mixed =
      state.range(1) != 0 ? WithWorkdayRules(MixedReminders(count)) : MixedReminders(count);
  std::vector<ReminderTiming> records;
  records.reserve(mixed.size());
  for (const ReminderRecord &r : mixed) records.push_back(TimingOf(r));
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (int day = 1; day <= 31; ++day) {
      found += RemindersOnDate(records, DateTime::FromParts(2026, 10, day), CalendarsOf(Calendar()))
                   .size();
    }
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_CalendarMonthWithRules)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// Quick add: 10 000 phrases of every kind (a mix of days, times, repeats, lunar days and
// refusals), each read at its own moment; the figure to watch is the time per phrase.
void BM_QuickAddPhrases(benchmark::State &state) {
  static const char *const kPhrases[] = {"30分钟后提醒我关火",
                                         "后天下午3点半看牙医，提前1小时",
                                         "明天早上7点跑步",
                                         "每周一、三、五跑步",
                                         "每个工作日9点打卡",
                                         "每年腊月廿三祭灶",
                                         "每月初一上香",
                                         "每隔15分钟喝水",
                                         "下周三开会",
                                         "3月5日体检",
                                         "15号交水费",
                                         "晚上八点一刻看电视",
                                         "2027年1月2日下午4点续费",
                                         "开会",
                                         "2月30日交报告"};
  std::vector<QString> phrases;
  for (const char *phrase : kPhrases) phrases.push_back(QString::fromUtf8(phrase));
  const int count = static_cast<int>(state.range(0));
  std::size_t understood = 0;
  for (auto _ : state) {
    understood = 0;
    for (int i = 0; i < count; ++i) {
      const DateTime now = kMixedStart.AddMinutes(qint64{i} * 37);
      const QuickAddResult result =
          ParseQuickAdd(phrases[static_cast<std::size_t>(i) % phrases.size()], now, Calendar());
      if (result.record) ++understood;
    }
  }
  state.counters["understood"] = static_cast<double>(understood);
  // Seconds per phrase (printed with its unit, e.g. "12.3u"); the aim is under 50 µs.
  state.counters["per_phrase"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QuickAddPhrases)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quellora

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
