#pragma once

#include <QString>
#include <QStringList>

namespace quellora::cli {

// What every command gets: the --home option (empty when not given; resolve it with
// common/Home.h) and the words after the command name.
struct CliContext {
  QString homeOption;
  QStringList args;
};

// Runs one of the commands that change reminders, exchange files or reach the running program,
// given its name, its context and the process's own arguments; returns the exit code.
using OtherCommand = int (*)(const QString &name, const CliContext &context, char *argv[]);

// Runs quellora-cli; returns the process exit code (0 ok, 1 error, 2 usage error). The commands
// that only look (help, home, lunar, list, on, fire) run here; the others go to `other`. They
// need the session bus and the calendar formats, whose libraries a look should not pay to load:
// quellora-cli hands them to quellora-cli-full (HandOnToFullCli), which runs them
// (RunFullCliCommand).
int RunCli(int argc, char *argv[], OtherCommand other);

// quellora-cli's way with the other commands: the same arguments to quellora-cli-full, found at
// its installed place relative to the running program. A helper that is missing is reported as an
// error of the command (exit code 1).
int HandOnToFullCli(const QString &name, const CliContext &context, char *argv[]);

}  // namespace quellora::cli
