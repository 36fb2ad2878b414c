// The once-a-second tick decomposes date-times for every reminder, and every input box counts GBK
// bytes on each key press; these show what one call costs.
#include "common/DateTime.h"
#include "common/Gbk.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using quellora::DateTime;

// Adds all seven parts into one value so that none of the calls can be dropped, and moves the time
// on one second each pass so that every pass asks about a new instant, as the once-a-second tick
// does.
void BM_DateTimeParts(benchmark::State &state) {
  DateTime t = DateTime::FromParts(2024, 5, 17, 9, 30, 15);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.Year() + t.Month() + t.Day() + t.Hour() + t.Minute() + t.Second() +
                             t.Weekday());
    t = t.AddSeconds(1);
  }
}
BENCHMARK(BM_DateTimeParts);

void BM_ElapsedUnitsMonths(benchmark::State &state) {
  // The base falls on the 31st, so the month count runs against months that have no 31st day.
  const DateTime base = DateTime::FromParts(2020, 1, 31, 8);
  DateTime t = DateTime::FromParts(2024, 5, 17, 9, 30, 15);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quellora::ElapsedUnits(t, base, quellora::IntervalUnit::Months));
    t = t.AddSeconds(1);
  }
}
BENCHMARK(BM_ElapsedUnitsMonths);

void BM_FormatDateTime(benchmark::State &state) {
  const DateTime t = DateTime::FromParts(2024, 5, 17, 9, 30, 15);
  for (auto _ : state) benchmark::DoNotOptimize(quellora::FormatDateTime(t));
}
BENCHMARK(BM_FormatDateTime);

void BM_GbkCut(benchmark::State &state) {
  // Arg 70 gives a text just over the limit of 60 passed below, and 10000 shows whether the cost
  // grows with the text's length.
  const QString text = QString(static_cast<qsizetype>(state.range(0)), QChar(0x4E2D));
  for (auto _ : state) benchmark::DoNotOptimize(quellora::GbkCut(text, 60));
}
BENCHMARK(BM_GbkCut)->Arg(70)->Arg(10000);

void BM_ReadSetting(benchmark::State &state) {
  QTemporaryDir dir;
  quellora::SettingsStore store(dir.filePath(QStringLiteral("config.ini")));
  // Forty keys in another section fill the file, and the key read below is not among them, so each
  // read asks for a key the file does not hold.
  for (int i = 0; i < 40; ++i) {
    if (!store.WriteSetting(QStringLiteral("gjsz"), QStringLiteral("key%1").arg(i),
                            QStringLiteral("1"))) {
      state.SkipWithError("config.ini cannot be written");
      return;
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.ReadSetting(QStringLiteral("cx"), QStringLiteral("yyx")));
  }
}
BENCHMARK(BM_ReadSetting);

void BM_WriteSetting(benchmark::State &state) {
  QTemporaryDir dir;
  quellora::SettingsStore store(dir.filePath(QStringLiteral("config.ini")));
  // Alternates "0" and "1" so that each write changes the stored value instead of writing back
  // what is already there.
  int i = 0;
  for (auto _ : state) {
    if (!store.WriteSetting(QStringLiteral("cx"), QStringLiteral("yyx"),
                            QString::number(i++ % 2))) {
      state.SkipWithError("config.ini cannot be written");
      return;
    }
  }
}
BENCHMARK(BM_WriteSetting);

}  // namespace

BENCHMARK_MAIN();
