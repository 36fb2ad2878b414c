#include "cli/CliCommands.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "db/DatabaseFiles.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace quellora::cli {
namespace {

void WriteLine(std::FILE *stream, const QByteArray &bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fputc('\n', stream);
}

}  // namespace

// Creates whatever the program's start-up would (folders, default settings, the data files)
// and prints where everything is. A data file that exists but does not open is an error.
int RunHomeCommand(const CliContext &context) {
  if (!context.args.isEmpty()) {
    std::fputs("quellora-cli: home takes no arguments\n", stderr);
    return 2;
  }
  const HomePaths paths = PathsOf(ResolveHome(context.homeOption));
  QStringList problems;
  QString error;
  if (!EnsureHomeFolders(paths, &error)) {
    WriteLine(stderr, ("quellora-cli: " + error).toUtf8());
    return 1;
  }
  SettingsStore settings(paths.configFile);
  if (!WriteStartupDefaults(settings)) {
    problems << QStringLiteral("cannot write %1: %2").arg(paths.configFile, settings.LastError());
  }
  const QString digest = PasswordDigest(ReadText(settings, settingkeys::kInitialPassword));
  EnsureDatabaseFiles(paths, digest, &problems);
  for (const DataSet set : {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook}) {
    const QString path = DatabasePathOf(paths, set);
    DbConnection connection;
    if (!OpenDatabaseFile(connection, path, set)) {
      problems << QStringLiteral("%1: %2").arg(path, connection.LastErrorText());
    }
  }
  if (!problems.isEmpty()) {
    for (const QString &problem : problems)
      WriteLine(stderr, ("quellora-cli: " + problem).toUtf8());
    return 1;
  }
  for (const QString &path :
       {paths.home, paths.configFile, paths.reminderDb, paths.addressBookDb, paths.notebookDb}) {
    WriteLine(stdout, QFile::encodeName(path));
  }
  return 0;
}

}  // namespace quellora::cli
