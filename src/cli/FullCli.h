#pragma once

#include "cli/CliMain.h"

namespace quellora::cli {

// quellora-cli-full's way with the commands quellora-cli hands on (see RunCli): runs them here.
int RunFullCliCommand(const QString &name, const CliContext &context, char *argv[]);

}  // namespace quellora::cli
