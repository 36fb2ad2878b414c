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

// Runs quellora-cli; returns the process exit code (0 ok, 1 error, 2 usage error).
int RunCli(int argc, char *argv[]);

}  // namespace quellora::cli
