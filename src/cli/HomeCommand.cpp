#include "cli/CliCommands.h"
#include "common/Home.h"
#include "common/PasswordDigest.h"
#include "db/DatabaseFiles.h"
#include "db/TableLayouts.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

namespace quellora::cli {
namespace {

void WriteLine(std::FILE *stream, const QByteArray &bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fputc('\n', stream);
}

// Whether the file holds the table with the layout's columns and the lock table. A reminder
// table of an older version lacks the three repeat columns that a load adds.
bool HasLayout(DbConnection &connection, const TableLayout &layout, QString *problem) {
  for (const TableLayout *table : {&layout, &LockTableLayout()}) {
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QByteArray("select * from ") + table->name;
    if (sqlite3_prepare_v2(connection.Handle(), sql.constData(), -1, &statement, nullptr) !=
        SQLITE_OK) {
      sqlite3_finalize(statement);
      *problem = QStringLiteral("the file holds no table %1").arg(QLatin1String(table->name));
      return false;
    }
    QStringList present;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      present << QString::fromUtf8(sqlite3_column_name(statement, c)).toLower();
    }
    sqlite3_finalize(statement);
    const std::size_t optional = table == &ReminderTableLayout() ? 3 : 0;
    for (std::size_t i = 0; i + optional < table->columns.size(); ++i) {
      const QString name = QString::fromLatin1(table->columns[i].name).toLower();
      if (!present.contains(name)) {
        *problem =
            QStringLiteral("the table %1 has no column %2").arg(QLatin1String(table->name), name);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void PrepareHome(const HomePaths &paths, QStringList *problems) {
  QString error;
  if (!EnsureHomeFolders(paths, &error)) {
    *problems << error;
    return;
  }
  SettingsStore settings(paths.configFile);
  if (!WriteStartupDefaults(settings)) {
    *problems << QStringLiteral("cannot write %1: %2").arg(paths.configFile, settings.LastError());
  }
  const QString digest = PasswordDigest(ReadText(settings, settingkeys::kInitialPassword));
  EnsureDatabaseFiles(paths, digest, problems);
}

// Creates what is missing and prints where everything is. A data file that exists but does not
// open is an error.
int RunHomeCommand(const CliContext &context) {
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
  const std::pair<QString, const TableLayout *> layouts[] = {
      {paths.reminderDb, &ReminderTableLayout()},
      {paths.addressBookDb, &AddressBookTableLayout()},
      {paths.notebookDb, &NotebookTableLayout()}};
  for (const auto &[path, layout] : layouts) {
    if (!problems.isEmpty()) break;
    DbConnection connection;
    QString problem;
    if (connection.Open(path) && !HasLayout(connection, *layout, &problem)) {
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
    WriteLine(stdout, QFile::encodeName(path));
  }
  return 0;
}

}  // namespace quellora::cli
