#pragma once

#include "cli/CliMain.h"

namespace quellora::cli {

// Each command: returns the exit code; writes results to stdout (tab-separated), errors to stderr.
int RunHelpCommand(const CliContext &context);
int RunHomeCommand(const CliContext &context);
int RunLunarCommand(const CliContext &context);
int RunListCommand(const CliContext &context);
int RunAddCommand(const CliContext &context);
int RunDeleteCommand(const CliContext &context);
int RunOnCommand(const CliContext &context);
int RunFireCommand(const CliContext &context);

}  // namespace quellora::cli
