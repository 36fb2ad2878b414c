/*
 * Runs, in quellora-cli-full, a command handed on by quellora-cli by looking its name up in a
 * fixed table and calling that command's function with the context; argv is not used.
 */
#include "cli/FullCli.h"

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"

#include <string_view>

namespace quellora::cli {

int RunFullCliCommand(const QString &name, const CliContext &context, char *[]) {
  static constexpr std::pair<std::string_view, int (*)(const CliContext &)> kCommands[] = {
      {"add", &RunAddCommand},       {"delete", &RunDeleteCommand},
      {"export", &RunExportCommand}, {"import", &RunImportCommand},
      {"show", &RunShowCommand},     {"sync", &RunSyncCommand},
      {"today", &RunTodayCommand},   {"workday", &RunWorkdayImportCommand},
  };
  for (const auto &[commandName, run] : kCommands) {
    // Names must match exactly; a name missing from the table is an error (exit code 1), not a
    // usage error.
    if (name == QLatin1String(commandName.data(), static_cast<qsizetype>(commandName.size()))) {
      return run(context);
    }
  }
  return Fail(QStringLiteral("the command %1 is not known here").arg(name));
}

}  // namespace quellora::cli
