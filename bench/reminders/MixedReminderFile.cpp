// Writes a reminder file of the benchmarks' mixed reminders, for the scripts that time the
// command line on it:  bench_reminders_mixed_file PATH COUNT
#include "MixedReminders.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  bool number = false;
  const int count = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt(&number) : 0;
  if (!number || count < 0) {
    std::fputs("usage: bench_reminders_mixed_file PATH COUNT\n", stderr);
    return 2;
  }
  return quellora::WriteMixedReminders(QString::fromLocal8Bit(argv[1]), count) ? 0 : 1;
}
