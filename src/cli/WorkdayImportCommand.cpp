#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "common/Home.h"
#include "interchange/HolidayCalendarFile.h"
#include "interchange/HolidayImport.h"
#include "workdays/WorkCalendar.h"

#include <QFile>

#include <unistd.h>

namespace quellora::cli {

// Writes the home's holidays.tsv alone. A running program watches that file and takes the new
// years itself, so the command works the same with one and without.
int RunWorkdayImportCommand(const CliContext &context) {
  const QStringList &args = context.args;
  if (args.size() != 2 || args[0] != QLatin1String("--import") ||
      (args[1].startsWith(u'-') && args[1] != QLatin1String("-"))) {
    return Usage(QStringLiteral(
        "usage: workday --import FILE (a holiday table, .tsv or .ics; - is standard input)"));
  }
  const HomePaths paths = PathsOf(ResolveHome(context.homeOption));
  QString problem;
  if (!EnsureHomeFolders(paths, &problem)) return Fail(problem);
  WorkCalendar workdays;
  HolidayImporter importer(paths.holidaysFile, workdays);
  const QString source = args[1];
  HolidayImportOutcome outcome;
  if (source == QLatin1String("-")) {
    QFile in;
    if (!in.open(STDIN_FILENO, QIODevice::ReadOnly)) {
      return Fail(QStringLiteral("cannot read standard input: %1").arg(in.errorString()));
    }
    QByteArray bytes;
    // A pipe gives its bytes as they come: read to its end, or to one byte past the bound.
    while (bytes.size() <= HolidayInputLimits().maxBytes) {
      const QByteArray chunk = in.read(HolidayInputLimits().maxBytes + 1 - bytes.size());
      if (chunk.isEmpty()) break;
      bytes += chunk;
    }
    outcome = importer.FromBytes(bytes);
  } else {
    outcome = importer.FromFile(source);
  }
  if (!outcome.Imported()) {
    return Fail(QStringLiteral("%1 refused, nothing imported: %2")
                    .arg(source, EnglishProblemText(*outcome.refusal)));
  }
  if (!outcome.keptAside.isEmpty()) {
    Print(stderr, QStringLiteral("quellora-cli: the damaged %1 was kept as %2")
                      .arg(paths.holidaysFile, outcome.keptAside));
  }
  for (const QString &line : outcome.EnglishLines()) Print(stdout, line);
  return 0;
}

}  // namespace quellora::cli
