#include "cli/CliCommands.h"
#include "cli/ReminderWriter.h"
#include "common/Home.h"

#include <cstdio>

namespace quellora::cli {
namespace {

// The window commands need the running program: there is nothing to open them in otherwise.
int CallProgram(const CliContext &context, const char *command, const char *method) {
  if (!context.args.isEmpty()) {
    std::fprintf(stderr, "quellora-cli: %s takes no arguments\n", command);
    return 2;
  }
  const std::unique_ptr<ProgramOnBus> program = ProgramOnBus::Find(context);
  if (program == nullptr) {
    const QString home = ResolveHome(context.homeOption);
    std::fprintf(stderr,
                 ProgramHoldsHome(home) ? "quellora-cli: Quellora runs for the home %s but does "
                                          "not answer on this session bus\n"
                                        : "quellora-cli: Quellora is not running for the home %s "
                                          "(start quellora)\n",
                 home.toUtf8().constData());
    return 1;
  }
  QString error;
  if (!program->Call(method, &error)) {
    std::fprintf(stderr, "quellora-cli: %s\n", error.toUtf8().constData());
    return 1;
  }
  return 0;
}

}  // namespace

int RunShowCommand(const CliContext &context) {
  return CallProgram(context, "show", "ShowMainWindow");
}

int RunTodayCommand(const CliContext &context) {
  return CallProgram(context, "today", "OpenTodayWindow");
}

}  // namespace quellora::cli
