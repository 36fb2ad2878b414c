#pragma once

#include "reminders/ReminderRecord.h"

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quellora::cli {

struct CliContext;

// Where the commands that change reminders send them: to the running program, whose reminder
// store must stay the only owner of the file while it runs, or into the database itself.
class ReminderWriter {
 public:
  virtual ~ReminderWriter() = default;
  // Stores every record or none; on success each record carries its new id.
  virtual bool Add(std::vector<ReminderRecord> &records, QString *error) = 0;
  virtual bool Delete(int id, QString *error) = 0;
  // "program" or "database": where the changes go.
  virtual QString Route() const = 0;
};

// The one place that chooses: the program when it runs for the same home (it answers on the
// session bus with its home folder), else the database of the home, set up as the program's
// start-up would. Null with the exit code in *code when neither can be used.
std::unique_ptr<ReminderWriter> OpenReminderWriter(const CliContext &context, int *code);

// Whether a copy of the program holds the home (its single-instance lock), reachable or not.
bool ProgramHoldsHome(const QString &home);

// The running program's bus connection, for the commands that act on its windows: nothing when
// no copy runs for the home of the context. Every call on the bus has a time limit.
class ProgramOnBus {
 public:
  // Null when none answers; *busProblem then says why when the bus itself could not be asked
  // (it does not answer in time), and stays empty when it was asked.
  static std::unique_ptr<ProgramOnBus> Find(const CliContext &context, QString *busProblem);
  virtual ~ProgramOnBus() = default;
  // The program's window methods; false with the program's or the bus's reason.
  virtual bool ShowMainWindow(QString *error) = 0;
  virtual bool OpenTodayWindow(QString *error) = 0;
  // Has the program sync with its calendar account and waits for the end (a first sync of many
  // reminders may take minutes): false with the bus's reason when there was no answer, else
  // whether the sync completed in *completed and its report in *report.
  virtual bool Sync(bool *completed, QString *report, QString *error) = 0;
};

}  // namespace quellora::cli
