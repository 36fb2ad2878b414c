#include "db/DbConnection.h"

#include "common/FileDurability.h"
#include "db/DbSession.h"
#include "db/SqlSupport.h"

#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace quellora {
namespace {

using detail::ErrorOf;
using detail::Prepare;
using detail::Statement;

// Runs a statement to its end; false with the error text on failure.
bool RunStatement(sqlite3 *db, const QString &sql, const QVariantList &params, QString *error) {
  Statement statement = Prepare(db, sql, error);
  if (!statement) return false;
  if (!detail::BindAll(statement.get(), params, error)) return false;
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) continue;
    if (rc == SQLITE_DONE) return true;
    *error = ErrorOf(db);
    return false;
  }
}

// The first column of the first row of a query as text ("" when there is none).
QString QueryText(sqlite3 *db, const char *sql, QString *error) {
  Statement statement = Prepare(db, QString::fromUtf8(sql), error);
  if (!statement) return QString();
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) {
    return QString::fromUtf8(
        reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0)));
  }
  if (rc != SQLITE_DONE) *error = ErrorOf(db);
  return QString();
}

// A commit must be on the disk, journal unlink included, before it is reported: EXTRA syncs the
// folder after the journal is removed. The rollback journal keeps the database file whole
// between transactions, which byte-copy backups rely on.
bool Configure(sqlite3 *db, int timeoutSeconds, QString *error) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, timeoutSeconds * 1000);
  const QString mode = QueryText(db, "PRAGMA journal_mode=DELETE", error);
  if (!error->isEmpty()) return false;
  if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0 &&
      mode.compare(QLatin1String("memory"), Qt::CaseInsensitive) != 0) {
    *error = QStringLiteral("cannot switch the journal to rollback mode (%1)").arg(mode);
    return false;
  }
  return RunStatement(db, QStringLiteral("PRAGMA synchronous=EXTRA"), {}, error);
}

// A database file of ours: SQLite recognises it, its structure checks out and it has tables
// (an empty file would otherwise pass as a new, empty database).
bool CheckDatabase(sqlite3 *db, QString *error) {
  const QString check = QueryText(db, "PRAGMA quick_check", error);
  if (!error->isEmpty()) return false;
  if (check != QLatin1String("ok")) {
    *error = QStringLiteral("the database file is damaged: %1").arg(check);
    return false;
  }
  const QString tables =
      QueryText(db, "SELECT count(*) FROM sqlite_master WHERE type='table'", error);
  if (!error->isEmpty()) return false;
  if (tables.toInt() < 1) {
    *error = QStringLiteral("the file holds no tables");
    return false;
  }
  return true;
}

// Opens an existing file without creating it; nullptr with the reason on failure. Links in the
// path are followed (a home or data folder moved to another disk is common). The busy timeout
// is set before anything reads the file: the checks at open must wait for another process's
// commit like every later statement.
sqlite3 *OpenExisting(const QString &path, int timeoutSeconds, QString *error) {
  if (!QFileInfo(path).isFile()) {
    *error = QStringLiteral("no database file at %1").arg(path);
    return nullptr;
  }
  sqlite3 *db = nullptr;
  const int rc =
      sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    *error = ErrorOf(db);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, timeoutSeconds * 1000);
  return db;
}

// The file a path names once links are followed; the path itself when it does not exist.
QString RealFilePath(const QString &path) {
  const QString real = QFileInfo(path).canonicalFilePath();
  return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

}  // namespace

DbConnection::DbConnection() : session_(std::make_shared<detail::DbSession>()) {
  session_->owner = this;
}

DbConnection::~DbConnection() {
  Close();
  session_->owner = nullptr;
}

bool DbConnection::Open(const QString &connectionText) {
  Close();
  sqlite3 *db = nullptr;
  const int rc =
      sqlite3_open_v2(connectionText.toUtf8().constData(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
  QString error;
  if (rc != SQLITE_OK) {
    session_->lastError = ErrorOf(db);
    sqlite3_close_v2(db);
    return false;
  }
  if (!Configure(db, session_->timeoutSeconds, &error)) {
    session_->lastError = error;
    sqlite3_close_v2(db);
    return false;
  }
  session_->db = db;
  const char *file = sqlite3_db_filename(db, "main");
  session_->path = file != nullptr ? QString::fromUtf8(file) : QString();
  return true;
}

bool DbConnection::OpenAccessFile(const QString &path, const QString &password) {
  Q_UNUSED(password);
  Close();
  QString error;
  sqlite3 *db = OpenExisting(path, session_->timeoutSeconds, &error);
  if (db != nullptr && error.isEmpty() && sqlite3_db_readonly(db, "main") == 1) {
    // Every save would fail later; report it where the file is opened.
    error = QStringLiteral("the database file %1 cannot be written").arg(path);
  }
  if (db == nullptr || !error.isEmpty() || !CheckDatabase(db, &error) ||
      !Configure(db, session_->timeoutSeconds, &error)) {
    session_->lastError = error;
    if (db != nullptr) sqlite3_close_v2(db);
    return false;
  }
  session_->db = db;
  session_->path = QFileInfo(path).absoluteFilePath();
  return true;
}

bool DbConnection::OpenToRead(const QString &path) {
  Close();
  QString error;
  // Asked for reading and writing, the engine opens a file it may not write for reading only;
  // one it may write lets it roll back a journal an interrupted writer left.
  sqlite3 *db = OpenExisting(path, session_->timeoutSeconds, &error);
  if (db == nullptr) {
    session_->lastError = error;
    return false;
  }
  session_->db = db;
  session_->path = QFileInfo(path).absoluteFilePath();
  return true;
}

bool DbConnection::CheckWholeFile() {
  if (session_->db == nullptr) {
    session_->lastError = QStringLiteral("no database is open");
    return false;
  }
  QString error;
  if (CheckDatabase(session_->db, &error)) return true;
  session_->lastError = error;
  return false;
}

bool DbConnection::CheckStructure() {
  sqlite3 *db = session_->db;
  if (db == nullptr) {
    session_->lastError = QStringLiteral("no database is open");
    return false;
  }
  QString error;
  // Inside one read transaction: no writer can change the file under the page reads below, and
  // a journal left by a crash has been rolled back before them.
  const bool ownTransaction = sqlite3_get_autocommit(db) != 0;
  if (ownTransaction && !RunStatement(db, QStringLiteral("BEGIN"), {}, &error)) {
    session_->lastError = error;
    return false;
  }
  const auto fail = [&](QString message) {  // by value: it may be `error` itself
    if (ownTransaction) RunStatement(db, QStringLiteral("ROLLBACK"), {}, &error);
    session_->lastError = std::move(message);
    return false;
  };
  std::vector<std::pair<QString, qint64>> roots;
  {
    Statement statement = Prepare(
        db, QStringLiteral("SELECT name, rootpage FROM sqlite_master WHERE rootpage > 0"), &error);
    if (!statement) return fail(error);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
      roots.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(
                             sqlite3_column_text(statement.get(), 0))),
                         sqlite3_column_int64(statement.get(), 1));
    }
    if (rc != SQLITE_DONE) return fail(ErrorOf(db));
  }
  const qint64 pageSize = QueryText(db, "PRAGMA page_size", &error).toLongLong();
  const qint64 pageCount = QueryText(db, "PRAGMA page_count", &error).toLongLong();
  if (!error.isEmpty()) return fail(error);
  const char *name = sqlite3_db_filename(db, "main");
  if (name == nullptr || *name == 0) {  // in memory: nothing on disk to look at
    if (ownTransaction) RunStatement(db, QStringLiteral("COMMIT"), {}, &error);
    return true;
  }
  QFile file(QString::fromUtf8(name));
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  if (file.size() < pageSize * pageCount) {
    return fail(QStringLiteral("the database file is damaged: it is shorter than its pages"));
  }
  for (const auto &[table, root] : roots) {
    // The first byte of a b-tree page gives its kind; page 1 starts after the file header.
    char kind = 0;
    const qint64 at = (root - 1) * pageSize + (root == 1 ? 100 : 0);
    if (root > pageCount || !file.seek(at) || !file.getChar(&kind) ||
        (kind != 2 && kind != 5 && kind != 10 && kind != 13)) {
      return fail(
          QStringLiteral("the database file is damaged: the pages of %1 are lost").arg(table));
    }
  }
  if (ownTransaction && !RunStatement(db, QStringLiteral("COMMIT"), {}, &error)) return fail(error);
  return true;
}

bool DbConnection::HasTables(const QStringList &tables) {
  if (session_->db == nullptr) {
    session_->lastError = QStringLiteral("no database is open");
    return false;
  }
  for (const QString &table : tables) {
    if (sqlite3_table_column_metadata(session_->db, "main", table.toUtf8().constData(), nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr) != SQLITE_OK) {
      session_->lastError = QStringLiteral("the file %1 has another layout: it holds no table %2")
                                .arg(session_->path, table);
      return false;
    }
  }
  return true;
}

bool DbConnection::Close() {
  if (session_->db == nullptr) return true;
  // Any transaction still open is rolled back by the close.
  const int rc = session_->CloseDatabase();
  session_->path.clear();
  session_->transactionLevel = 0;
  return rc == SQLITE_OK;
}

bool DbConnection::IsOpen() const { return session_->db != nullptr; }

QString DbConnection::FilePath() const { return session_->path; }

bool DbConnection::Execute(const QString &sql) { return Execute(sql, QVariantList()); }

bool DbConnection::Execute(const QString &sql, const QVariantList &params) {
  QString error;
  bool ok = false;
  if (Statement statement = session_->TakeStatement(sql, &error)) {
    ok = detail::BindAll(statement.get(), params, &error);
    int rc = SQLITE_ROW;
    while (ok && rc == SQLITE_ROW) rc = sqlite3_step(statement.get());
    if (ok && rc != SQLITE_DONE) {
      error = ErrorOf(session_->db);
      ok = false;
    }
    session_->ReturnStatement(sql, std::move(statement));
  }
  if (!ok) session_->lastError = error;
  // A failed statement may have ended the transaction (SQLite rolls back on some errors).
  if (session_->db != nullptr && sqlite3_get_autocommit(session_->db) != 0) {
    session_->transactionLevel = 0;
  }
  return ok;
}

qint64 DbConnection::LastInsertId() const {
  return session_->db != nullptr ? sqlite3_last_insert_rowid(session_->db) : 0;
}

int DbConnection::BeginTransaction() {
  const int level = session_->transactionLevel;
  const QString sql = level == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                 : QStringLiteral("SAVEPOINT q_level_%1").arg(level + 1);
  QString error;
  if (!RunStatement(session_->db, sql, {}, &error)) {
    session_->lastError = error;
    return 0;
  }
  session_->transactionLevel = level + 1;
  return session_->transactionLevel;
}

bool DbConnection::CommitTransaction() {
  const int level = session_->transactionLevel;
  if (level == 0) {
    session_->lastError = QStringLiteral("no transaction is open");
    return false;
  }
  const QString sql =
      level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE q_level_%1").arg(level);
  QString error;
  if (!RunStatement(session_->db, sql, {}, &error)) {
    session_->lastError = error;
    if (sqlite3_get_autocommit(session_->db) != 0) session_->transactionLevel = 0;
    return false;
  }
  session_->transactionLevel = level - 1;
  return true;
}

bool DbConnection::RollbackTransaction() {
  const int level = session_->transactionLevel;
  if (level == 0) {
    session_->lastError = QStringLiteral("no transaction is open");
    return false;
  }
  QString error;
  bool ok = false;
  if (level == 1) {
    ok = RunStatement(session_->db, QStringLiteral("ROLLBACK"), {}, &error);
  } else {
    ok = RunStatement(session_->db, QStringLiteral("ROLLBACK TO q_level_%1").arg(level), {},
                      &error) &&
         RunStatement(session_->db, QStringLiteral("RELEASE q_level_%1").arg(level), {}, &error);
  }
  if (!ok) session_->lastError = error;
  if (ok || sqlite3_get_autocommit(session_->db) != 0) {
    session_->transactionLevel = ok ? level - 1 : 0;
  }
  return ok;
}

int DbConnection::TransactionLevel() const { return session_->transactionLevel; }

QString DbConnection::LastErrorText() const { return session_->lastError; }

int DbConnection::GetTimeout() const { return session_->timeoutSeconds; }

bool DbConnection::SetTimeout(int seconds) {
  if (seconds < 0) return false;
  session_->timeoutSeconds = seconds;
  if (session_->db != nullptr) sqlite3_busy_timeout(session_->db, seconds * 1000);
  return true;
}

QString DbConnection::ProviderName() const { return QStringLiteral("SQLite"); }

QString DbConnection::ProviderVersion() const { return QString::fromUtf8(sqlite3_libversion()); }

sqlite3 *DbConnection::Handle() const { return session_->db; }

CompactResult DbConnection::CompactFile(const QString &path, const QString &password) {
  Q_UNUSED(password);
  // A linked file is rewritten where it really lives and the link stays.
  const QString real = RealFilePath(path);
  // This connection's own file is closed for the rewrite and opened again on the new file.
  const QString ownPath = session_->path;
  const bool reopen = IsOpen() && !ownPath.isEmpty() && RealFilePath(ownPath) == real;
  if (reopen) Close();
  const auto finish = [&](CompactResult result) {
    if (reopen) OpenAccessFile(ownPath);
    return result;
  };

  const int timeout = session_->timeoutSeconds;
  QString error;
  sqlite3 *source = OpenExisting(real, timeout, &error);
  if (source == nullptr || !CheckDatabase(source, &error)) {
    if (source != nullptr) sqlite3_close_v2(source);
    session_->lastError = error;
    return finish(CompactResult::CannotOpen);
  }
  // A second connection holds the write lock from the copy to the rename, so no other writer
  // can commit a change that the copy would miss.
  sqlite3 *guard = OpenExisting(real, timeout, &error);
  if (guard == nullptr) {
    sqlite3_close_v2(source);
    session_->lastError = error;
    return finish(CompactResult::CannotOpen);
  }
  const auto closeBoth = [&]() {
    sqlite3_close_v2(guard);  // rolls back the empty guard transaction
    sqlite3_close_v2(source);
  };
  if (!RunStatement(guard, QStringLiteral("BEGIN IMMEDIATE"), {}, &error)) {
    closeBoth();
    session_->lastError = error;
    return finish(CompactResult::EngineError);
  }

  const QString temp = SiblingTempName(real, QStringLiteral("compact"));
  if (!RunStatement(source, QStringLiteral("VACUUM INTO ?"), {temp}, &error) ||
      !SyncFile(temp, &error)) {
    closeBoth();
    QFile::remove(temp);
    session_->lastError = error;
    return finish(CompactResult::EngineError);
  }
  const bool replaced = ReplaceFileAtomically(temp, real, &error);
  closeBoth();
  if (!replaced) {
    QFile::remove(temp);
    session_->lastError = error;
    return finish(CompactResult::ReplaceFailed);
  }
  return finish(CompactResult::Done);
}

}  // namespace quellora
