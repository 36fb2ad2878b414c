/*
 * Creates a home's folders, configuration and database files, checks that each of the three
 * databases opens and has its data set's layout, and prints the paths when all is well.
 * PrepareHome collects problems rather than stopping, except when the folders cannot be made.
 * RunHomeCommand reports every collected problem and exits with 1 before printing any path.
 */
#include "cli/CliCommands.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "db/DatabaseFiles.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace quellora::cli {
namespace {

void WriteLine(std::FILE *stream, const QByteArray &bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fputc('\n', stream);
}

}  // namespace

void PrepareHome(const HomePaths &paths, QStringList *problems) {
  QString error;
  // Without the folders nothing else can be created, so the remaining steps are skipped.
  if (!EnsureHomeFolders(paths, &error)) {
    *problems << error;
    return;
  }
  SettingsStore settings(paths.configFile);
  if (!WriteStartupDefaults(settings)) {
    *problems << QStringLiteral("cannot write %1: %2").arg(paths.configFile, settings.LastError());
  }
  // The initial password is read only after the startup defaults have been written to the
  // settings.
  const QString digest = PasswordDigest(ReadText(settings, settingkeys::kInitialPassword));
  EnsureDatabaseFiles(paths, digest, problems);
}

// Creates what is missing and prints where everything is. A data file that exists but does not
// open is an error.
int RunHomeCommand(const CliContext &context) {
  // Any argument is a usage error (code 2), found before anything is created.
  if (!context.args.isEmpty()) {
    std::fputs("quellora-cli: home takes no arguments\n", stderr);
    return 2;
  }
  const HomePaths paths = PathsOf(ResolveHome(context.homeOption));
  QStringList problems;
  PrepareHome(paths, &problems);
  for (const DataSet set : {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook}) {
    const QString path = DatabasePathOf(paths, set);
    DbConnection connection;
    if (!OpenDatabaseFile(connection, path, set)) {
      problems << QStringLiteral("%1: %2").arg(path, connection.LastErrorText());
    }
  }
  // A sound database of another layout is as unusable as a damaged one.
  for (const DataSet set : {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook}) {
    // Layouts are checked only when no earlier step has reported a problem, and the loop stops at
    // the first layout problem, so at most one of them is reported.
    if (!problems.isEmpty()) break;
    const QString path = DatabasePathOf(paths, set);
    DbConnection connection;
    QString problem;
    if (connection.Open(path) && !HasDataSetLayout(connection, set, &problem)) {
      problems << QStringLiteral("%1: %2").arg(path, problem);
    }
  }
  if (!problems.isEmpty()) {
    for (const QString &problem : problems)
      WriteLine(stderr, ("quellora-cli: " + problem).toUtf8());
    return 1;
  }
  for (const QString &path :
       {paths.home, paths.configFile, paths.reminderDb, paths.addressBookDb, paths.notebookDb}) {
    // Paths are written in the local file-name encoding rather than UTF-8, so the bytes match the
    // names on disk.
    WriteLine(stdout, QFile::encodeName(path));
  }
  return 0;
}

}  // namespace quellora::cli
