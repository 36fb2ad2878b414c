#include "cli/CliMain.h"

#include <cstdio>

namespace quellora::cli {

int RunCli(int argc, char *argv[]) {
  (void)argc;
  (void)argv;
  std::fputs("usage: quellora-cli [--home DIR] COMMAND\n", stderr);
  return 2;
}

}  // namespace quellora::cli
