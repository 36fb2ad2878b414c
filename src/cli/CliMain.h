#pragma once

namespace quellora::cli {

// Runs quellora-cli; returns the process exit code (0 ok, 1 error, 2 usage error).
int RunCli(int argc, char *argv[]);

}  // namespace quellora::cli
