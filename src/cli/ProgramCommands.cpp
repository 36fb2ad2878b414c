/*
 * Runs the show and today commands by finding the running program on the session bus and calling
 * one of its window methods through a member pointer. Both go through CallProgram, which refuses
 * arguments, then looks the program up and, when none is found, picks one of three messages: the
 * bus problem Find reported, a program that holds the home but does not answer, or no program at
 * all.
 */
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/ReminderWriter.h"
#include "common/Home.h"

#include <memory>

namespace quellora::cli {
namespace {

// The window commands need the running program: there is nothing to open them in otherwise.
int CallProgram(const CliContext &context, const char *command,
                bool (ProgramOnBus::*method)(QString *error)) {
  if (!context.args.isEmpty()) {
    return Usage(QStringLiteral("%1 takes no arguments").arg(QLatin1String(command)));
  }
  QString busProblem;
  const std::unique_ptr<ProgramOnBus> program = ProgramOnBus::Find(context, &busProblem);
  if (program == nullptr) {
    const QString home = ResolveHome(context.homeOption);
    // A non-empty busProblem means Find gave a reason, which takes precedence over the guess from
    // ProgramHoldsHome.
    if (!busProblem.isEmpty()) {
      return Fail(
          QStringLiteral("cannot reach Quellora for the home %1: %2").arg(home, busProblem));
    }
    return Fail((ProgramHoldsHome(home)
                     ? QStringLiteral("Quellora runs for the home %1 but does not answer on this "
                                      "session bus")
                     : QStringLiteral("Quellora is not running for the home %1 (start quellora)"))
                    .arg(home));
  }
  QString error;
  // A false answer passes the method's error text to Fail; success exits with 0.
  if (!((*program).*method)(&error)) return Fail(error);
  return 0;
}

}  // namespace

int RunShowCommand(const CliContext &context) {
  return CallProgram(context, "show", &ProgramOnBus::ShowMainWindow);
}

int RunTodayCommand(const CliContext &context) {
  return CallProgram(context, "today", &ProgramOnBus::OpenTodayWindow);
}

}  // namespace quellora::cli
