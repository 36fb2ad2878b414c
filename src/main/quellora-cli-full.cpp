/*
 * Passes the arguments and RunFullCliCommand to RunCli and returns the exit status it answers.
 */
#include "cli/FullCli.h"

int main(int argc, char *argv[]) {
  return quellora::cli::RunCli(argc, argv, &quellora::cli::RunFullCliCommand);
}
