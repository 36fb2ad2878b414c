#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

struct sqlite3;

namespace quellora {

class DbRecordset;

namespace detail {
struct DbSession;
}

// Codes of CompactFile.
enum class CompactResult : int {
  Done = 0,
  CannotOpen = 1,     // the file could not be opened as a database
  EngineError = 2,    // the compacted copy could not be written
  ReplaceFailed = 3,  // the copy could not replace the file (the file is unchanged)
};

// One open connection to one SQLite database file. Every operation answers its failure as a
// value (false, -1, empty text); the reason is kept for LastErrorText().
//
// Files are kept in rollback-journal mode with synchronous=EXTRA: a commit is on disk, journal
// unlink included, before Execute/CommitTransaction return, and the database file alone is
// always complete between transactions, so a byte copy of it is a whole database.
class DbConnection {
 public:
  DbConnection();
  ~DbConnection();
  DbConnection(const DbConnection &) = delete;
  DbConnection &operator=(const DbConnection &) = delete;

  // Opens a database by its SQLite file name (":memory:" for a private in-memory database),
  // creating the file when missing. For the program's own files use OpenAccessFile.
  bool Open(const QString &connectionText);
  // Opens an existing database file read-write; never creates one. The file is checked (a
  // damaged file or one that is not a database gives false and is left untouched). The files
  // carry no engine password: the argument is accepted for the callers' sake and ignored.
  bool OpenAccessFile(const QString &path, const QString &password = QString());
  // Opens an existing database file to read it; never creates one, checks nothing and needs no
  // write access (a home on a read-only mount can be looked at). Where the file may be written,
  // the engine rolls back a journal left by an interrupted write at the first read.
  bool OpenToRead(const QString &path);
  bool Close();
  bool IsOpen() const;

  // A cheap look that the open file is a whole database, for reads that cannot pay the full
  // check of OpenAccessFile on every open (it walks every page: four times a day's query at
  // 100 000 reminders). Checked: the engine's header checks, a schema that reads, and a b-tree
  // root page inside the file for every table and index. It reads the schema and one page per
  // table or index, whatever the file's size; damage further in fails the query that reaches it
  // (the engine checks every page it reads). False with the reason in LastErrorText().
  bool CheckStructure();
  // The whole-file check OpenAccessFile makes: the engine reads every page, and the file must
  // hold tables. False with the reason in LastErrorText().
  bool CheckWholeFile();
  // Whether the open file holds every one of the tables; false with a message naming the first
  // one missing.
  bool HasTables(const QStringList &tables);
  // The file the connection is open on ("" when closed or in memory).
  QString FilePath() const;

  // Runs exactly one statement; trailing text after it is refused. Values are bound to the
  // "?" placeholders in order: QString, integers, bool, double, QByteArray, DateTime, QDate,
  // QDateTime; an invalid QVariant binds Null.
  bool Execute(const QString &sql);
  bool Execute(const QString &sql, const QVariantList &params);

  // The rowid given to the last row inserted through this connection (0 when none).
  qint64 LastInsertId() const;

  // Nested transactions: the outer one is BEGIN IMMEDIATE, inner ones are savepoints. Answers
  // the nesting level after the call (0 when it failed).
  int BeginTransaction();
  bool CommitTransaction();
  bool RollbackTransaction();
  int TransactionLevel() const;

  QString LastErrorText() const;

  // How long a statement waits for a lock another process holds, in seconds.
  int GetTimeout() const;
  bool SetTimeout(int seconds);

  QString ProviderName() const;
  QString ProviderVersion() const;

  // Rewrites the file compactly and replaces it atomically (the old file stays whole until the
  // new one is on disk). The file must not be open on another connection while this runs.
  CompactResult CompactFile(const QString &path, const QString &password = QString());

  sqlite3 *Handle() const;

 private:
  friend class DbRecordset;
  std::shared_ptr<detail::DbSession> session_;
};

}  // namespace quellora
