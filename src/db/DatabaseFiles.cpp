/*
 * Creates, finds, opens and checks the three SQLite files of the reminders, address book and
 * notebook. Each data set has its own table plus a shared lock table. A missing file is built as a
 * template in a temporary sibling file, synced and then moved into place, so the real path only
 * ever holds a complete file. At startup the missing files are created first, then each connection
 * is opened and its recordset attached. Temporary files left over from earlier writes are removed
 * once they are a minute old.
 */
#include "db/DatabaseFiles.h"

#include "common/FileDurability.h"
#include "common/Home.h"
#include "db/TableLayouts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace quellora {
namespace {

// Notebook breaks out to the final return, so every value, even one outside the enum, yields a
// layout.
const TableLayout &DataTableOf(DataSet set) {
  switch (set) {
    case DataSet::Reminders:
      return ReminderTableLayout();
    case DataSet::AddressBook:
      return AddressBookTableLayout();
    case DataSet::Notebook:
      break;
  }
  return NotebookTableLayout();
}

// The tables every file of the data set holds: its own and the lock table.
QStringList TableNamesOf(DataSet set) {
  return {QString::fromUtf8(DataTableOf(set).name), QString::fromUtf8(LockTableLayout().name)};
}

// All tables and the lock row are written in one transaction, so a failure rolls everything back
// and leaves the error text in `error`. A result of 0 from BeginTransaction counts as failure.
bool FillTemplate(DbConnection &connection, DataSet set, const QString &lockDigest,
                  QString *error) {
  QStringList statements = CreateStatements(DataTableOf(set));
  statements << CreateStatements(LockTableLayout());
  if (connection.BeginTransaction() == 0) {
    *error = connection.LastErrorText();
    return false;
  }
  for (const QString &statement : statements) {
    if (!connection.Execute(statement)) {
      *error = connection.LastErrorText();
      connection.RollbackTransaction();
      return false;
    }
  }
  // The lock table gets a single row, id 1, holding the digest; a failed insert or commit also
  // rolls back.
  if (!connection.Execute(QStringLiteral("INSERT INTO nzwj (id, mm) VALUES (1, ?)"),
                          {lockDigest}) ||
      !connection.CommitTransaction()) {
    *error = connection.LastErrorText();
    connection.RollbackTransaction();
    return false;
  }
  return true;
}

// SQLite may leave a rollback journal beside the file; it goes too.
void RemoveWithJournal(const QString &path) {
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-journal"));
}

}  // namespace

QString ReminderDbFailedMessage() { return QStringLiteral("连接提醒数据库失败！"); }
QString AddressBookDbFailedMessage() { return QStringLiteral("连接通讯录数据库失败！"); }
QString NotebookDbFailedMessage() { return QStringLiteral("连接记事本数据库失败！"); }

QString DatabasePathOf(const HomePaths &paths, DataSet set) {
  switch (set) {
    case DataSet::Reminders:
      return paths.reminderDb;
    case DataSet::AddressBook:
      return paths.addressBookDb;
    case DataSet::Notebook:
      break;
  }
  return paths.notebookDb;
}

bool WriteDatabaseTemplate(DataSet set, const QString &path, const QString &lockDigest,
                           QString *error) {
  const QFileInfo target(path);
  // isSymLink also catches a link whose target is missing, which exists() reports as absent, so
  // the template never writes through a link.
  if (target.exists() || target.isSymLink()) {
    *error = QStringLiteral("%1 exists already").arg(path);
    return false;
  }
  if (!target.absoluteDir().exists()) {
    *error = QStringLiteral("the folder %1 does not exist").arg(target.absolutePath());
    return false;
  }
  const QString temp = SiblingTempName(target.absoluteFilePath(), QStringLiteral("new"));
  bool ok = false;
  {
    DbConnection connection;
    ok = connection.Open(temp);
    if (!ok) *error = connection.LastErrorText();
    ok = ok && FillTemplate(connection, set, lockDigest, error);
    if (ok && !connection.Close()) {
      *error = QStringLiteral("cannot close %1").arg(temp);
      ok = false;
    }
  }
  ok = ok && SyncFile(temp, error) && PlaceFileAtomically(temp, target.absoluteFilePath(), error);
  // On any failure only the temporary file and its journal are removed; the target path stays
  // untouched.
  if (!ok) RemoveWithJournal(temp);
  return ok;
}

void EnsureDatabaseFiles(const HomePaths &paths, const QString &lockDigest, QStringList *problems) {
  for (const DataSet set : {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook}) {
    const QString path = DatabasePathOf(paths, set);
    const QFileInfo info(path);
    // A file that is already there is kept as it is, even if it later fails the checks.
    if (info.exists() || info.isSymLink()) continue;
    QString error;
    // With a null `problems` the errors are dropped.
    if (!WriteDatabaseTemplate(set, path, lockDigest, &error) && problems != nullptr) {
      *problems << error;
    }
  }
}

bool CheckDataFile(DbConnection &connection, DataSet set) {
  return connection.CheckStructure() && connection.HasTables(TableNamesOf(set));
}

bool OpenDatabaseFile(DbConnection &connection, const QString &path, DataSet set) {
  if (!connection.OpenAccessFile(path)) return false;
  if (connection.HasTables(TableNamesOf(set))) return true;
  // A file without the data set's tables is not left open on the connection.
  connection.Close();  // the reason stays in LastErrorText()
  return false;
}

// Reads a table's columns by preparing "select *" and taking the result's column names, then
// compares them case-insensitively with the layout. Extra columns in the file are allowed.
bool HasDataSetLayout(DbConnection &connection, DataSet set, QString *problem) {
  const TableLayout &own = DataTableOf(set);
  for (const TableLayout *table : {&own, &LockTableLayout()}) {
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QByteArray("select * from \"") + table->name + '"';
    if (connection.Handle() == nullptr ||
        sqlite3_prepare_v2(connection.Handle(), sql.constData(), -1, &statement, nullptr) !=
            SQLITE_OK) {
      // sqlite3_finalize accepts a null statement, so this also covers a failed prepare.
      sqlite3_finalize(statement);
      *problem = QStringLiteral("the file holds no table %1").arg(QLatin1String(table->name));
      return false;
    }
    QStringList present;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      present << QString::fromUtf8(sqlite3_column_name(statement, c)).toLower();
    }
    sqlite3_finalize(statement);
    // The reminder table's last columns came later: the repeat state, the working-day rule, the
    // lateness limit, waking the computer and how a reminder shows.
    const std::size_t optional = table == &ReminderTableLayout() ? 7 : 0;
    // Only the first size minus `optional` layout columns must be present: a reminder layout of 20
    // columns checks 13.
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

QStringList RemoveLeftoverTempFiles(const HomePaths &paths) {
  // The names SettingsStore's mkstemp template and SiblingTempName make.
  struct Place {
    QString file;
    const char *tempPattern;
  };
  const Place places[] = {
      {paths.configFile, R"(\.new-[A-Za-z0-9]{6})"},
      {paths.reminderDb, R"(\.(new|compact)-[0-9a-f]{8}(-journal)?)"},
      {paths.addressBookDb, R"(\.(new|compact)-[0-9a-f]{8}(-journal)?)"},
      {paths.notebookDb, R"(\.(new|compact)-[0-9a-f]{8}(-journal)?)"},
  };
  // Files modified within the last 60 seconds are kept.
  const QDateTime spareAfter = QDateTime::currentDateTime().addSecs(-60);
  QStringList removed;
  for (const Place &place : places) {
    // Temporary files sit beside the file a write replaces, which for a link is its target.
    QStringList files = {place.file};
    const QString real = QFileInfo(place.file).canonicalFilePath();
    if (!real.isEmpty() && real != place.file) files << real;
    for (const QString &file : files) {
      const QFileInfo info(file);
      // The pattern is anchored at both ends with the file name escaped. For "a.db",
      // "a.db.compact-0123abcd-journal" matches, but "a.db.new-0123abcd.bak" does not.
      const QRegularExpression pattern(QStringLiteral("^%1%2$").arg(
          QRegularExpression::escape(info.fileName()), QString::fromLatin1(place.tempPattern)));
      const QDir folder = info.absoluteDir();
      for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        // Links are never removed, even when their name matches.
        if (entry.isSymLink() || !pattern.match(entry.fileName()).hasMatch() ||
            entry.lastModified() > spareAfter) {
          continue;
        }
        if (QFile::remove(entry.absoluteFilePath())) removed << entry.absoluteFilePath();
      }
    }
  }
  return removed;
}

QStringList OpenDatabasesAtStartup(const HomePaths &paths, const QString &initialLockDigest,
                                   const std::function<bool(const QString &)> &openReminders,
                                   SharedDatabases &shared) {
  // Missing files are created first with the initial digest. Problems are not collected here; a
  // file that could not be made shows up below as a failed open.
  EnsureDatabaseFiles(paths, initialLockDigest);
  QStringList messages;
  // The reminders are opened through the caller's function; having no function counts as a
  // failure.
  if (!openReminders || !openReminders(paths.reminderDb)) {
    messages << ReminderDbFailedMessage();
  }
  // The recordset is attached only after the file opened with its tables.
  if (OpenDatabaseFile(shared.addressBookConnection, paths.addressBookDb, DataSet::AddressBook)) {
    shared.addressBookRecordset.Attach(shared.addressBookConnection);
  } else {
    messages << AddressBookDbFailedMessage();
  }
  if (OpenDatabaseFile(shared.notebookConnection, paths.notebookDb, DataSet::Notebook)) {
    shared.notebookRecordset.Attach(shared.notebookConnection);
  } else {
    messages << NotebookDbFailedMessage();
  }
  // One message for each data set that failed to open, or none when all three opened.
  return messages;
}

}  // namespace quellora
