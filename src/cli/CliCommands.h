#pragma once

#include "cli/CliMain.h"

namespace quellora {
struct HomePaths;
}

namespace quellora::cli {

// Creates whatever the program's start-up would: folders, default settings, the data files
// that are missing. Each problem is added to *problems.
void PrepareHome(const HomePaths &paths, QStringList *problems);

// Whether a database file is whole, for the commands that only read it: its header must agree
// with its size, read as the engine reads it (after a writer's lock is let go and a journal an
// interrupted writer left is rolled back; no write access needed), and the engine's whole-file
// check must have passed on this very file as it stands (same size, modification time and change
// counter) — remembered in the user's cache folder, so the check that costs a multiple of a query
// runs once per change of the file, not once per look. False with the reason.
bool CheckFileIntact(const QString &path, QString *problem);

// Each command: returns the exit code; writes results to stdout (tab-separated), errors to stderr.
int RunHelpCommand(const CliContext &context);
int RunHomeCommand(const CliContext &context);
int RunLunarCommand(const CliContext &context);
int RunListCommand(const CliContext &context);
int RunAddCommand(const CliContext &context);
int RunDeleteCommand(const CliContext &context);
int RunParseCommand(const CliContext &context);
int RunOnCommand(const CliContext &context);
int RunFireCommand(const CliContext &context);
int RunExportCommand(const CliContext &context);
int RunImportCommand(const CliContext &context);
int RunShowCommand(const CliContext &context);
int RunSyncCommand(const CliContext &context);
int RunTodayCommand(const CliContext &context);
int RunWakeCommand(const CliContext &context);
int RunWorkdayCommand(const CliContext &context);
int RunWorkdayImportCommand(const CliContext &context);

}  // namespace quellora::cli
