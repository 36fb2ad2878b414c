#include "cli/CliStore.h"

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "common/Home.h"
#include "workdays/HolidayFile.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace quellora::cli {

void LoadHomeHolidays(const CliContext &context, WorkCalendar &workdays) {
  const HolidayFile file(PathsOf(ResolveHome(context.homeOption)).holidaysFile);
  auto loaded = file.Load();
  if (const auto *problem = std::get_if<HolidayTableProblem>(&loaded)) {
    Print(stderr, QStringLiteral("quellora-cli: cannot use %1: %2; the built-in holiday table "
                                 "alone is used")
                      .arg(file.Path(), EnglishProblemText(*problem)));
    return;
  }
  // Most homes have imported nothing: the calendar is not built a second time for them.
  if (!std::get<HolidayTable>(loaded).Empty()) workdays.SetImported(std::get<HolidayTable>(loaded));
}

bool CliStore::OpenToRead(const CliContext &context, int *code) {
  // This process has one thread: the engine need not take its locks on every call. Possible
  // only before the engine's first use; later it keeps its default and still works.
  sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  // Nor need it count every allocation for statistics nobody reads.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  path_ = PathsOf(ResolveHome(context.homeOption)).reminderDb;
  if (!QFileInfo(path_).isFile()) {
    *code = Fail(QStringLiteral("reminder database not found: %1 (quellora-cli home creates it)")
                     .arg(path_));
    return false;
  }
  QString problem;
  if (!CheckFileIntact(path_, &problem)) {
    return Failed(code, QStringLiteral("cannot open %1: %2").arg(path_, problem));
  }
  if (!store.OpenForReading(path_)) {
    return Failed(code, QStringLiteral("cannot open %1: %2").arg(path_, store.LastErrorText()));
  }
  if (!store.HasReminderTable()) {
    return Failed(code, QStringLiteral("cannot use %1: %2").arg(path_, store.LastErrorText()));
  }
  LoadHomeHolidays(context, workdays);
  return true;
}

bool CliStore::Load(int *code, LoadFields fields) {
  if (store.LoadWithoutWriting(fields)) return true;
  return Failed(code, QStringLiteral("cannot read the reminders: %1").arg(store.LastErrorText()));
}

bool CliStore::Failed(int *code, const QString &problem) {
  *code = Fail(problem);
  return false;
}

}  // namespace quellora::cli
