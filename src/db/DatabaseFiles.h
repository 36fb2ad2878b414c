#pragma once

#include "db/DbConnection.h"
#include "db/DbRecordset.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quellora {

struct HomePaths;

enum class DataSet { Reminders, AddressBook, Notebook };

// The messages start-up shows for a data file that exists but cannot be opened.
QString ReminderDbFailedMessage();     // "连接提醒数据库失败！"
QString AddressBookDbFailedMessage();  // "连接通讯录数据库失败！"
QString NotebookDbFailedMessage();     // "连接记事本数据库失败！"

// The file of a data set in the home's data folder.
QString DatabasePathOf(const HomePaths &paths, DataSet set);

// Writes the empty database of a data set (its table, the lock table with one row holding the
// digest) to path. The file appears whole or not at all, and an existing file is never
// replaced. The folder is not created: without it the write fails.
[[nodiscard]] bool WriteDatabaseTemplate(DataSet set, const QString &path,
                                         const QString &lockDigest, QString *error);

// Writes the template of each of the three files that is missing. Files that exist, damaged
// or not, are left as they are. Problems are added to *problems when given.
void EnsureDatabaseFiles(const HomePaths &paths, const QString &lockDigest,
                         QStringList *problems = nullptr);

// Opens one of the program's database files: it must exist, be a sound database and hold the
// data set's tables (the message names the first one missing); nothing is created or
// overwritten.
bool OpenDatabaseFile(DbConnection &connection, const QString &path, DataSet set);

// Whether the open file's tables of the data set (its own and the lock table) have every column
// the program reads; a reminder table of an older version may lack the three repeat columns, the
// working-day rule, the lateness limit, the wake flag and the display kind, which a load adds. A
// sound file of another layout is as unusable as a damaged one. False with the first missing table
// or column in *problem.
bool HasDataSetLayout(DbConnection &connection, DataSet set, QString *problem);

// The cheap check for a reader that opened a data file with DbConnection::Open and must refuse
// a damaged file or one of another layout without paying OpenAccessFile's full check:
// DbConnection::CheckStructure and the data set's tables. Its cost does not grow with the
// number of rows. False with the reason in connection.LastErrorText().
bool CheckDataFile(DbConnection &connection, DataSet set);

// Removes what a copy killed in mid-write leaves in the home: the temporary files of the
// settings store (config.ini.new-XXXXXX) and of the database layer (tx.dat.new-…,
// tx.dat.compact-… and their journals, likewise for txl.dat and jsb.dat), in the home, its
// data folder and the folders linked files live in. Nothing else is touched, and a file
// changed within the last minute is spared, for a command-line write may be under way. Call it
// at start-up once the single-instance lock is held. Answers the files removed.
QStringList RemoveLeftoverTempFiles(const HomePaths &paths);

// The address-book and notebook connections and cursors the program keeps open for its whole
// run; the reminder file is kept by the reminder store.
struct SharedDatabases {
  DbConnection addressBookConnection;
  DbRecordset addressBookRecordset;
  DbConnection notebookConnection;
  DbRecordset notebookRecordset;
};

// Start-up: writes the missing files, lets openReminders open the reminder file, then opens
// the address book and the notebook and attaches their cursors. Answers the messages to show,
// in order, for the files that failed; a failed data set stays closed and the rest go on.
QStringList OpenDatabasesAtStartup(const HomePaths &paths, const QString &initialLockDigest,
                                   const std::function<bool(const QString &)> &openReminders,
                                   SharedDatabases &shared);

}  // namespace quellora
