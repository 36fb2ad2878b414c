#pragma once

#include "db/SqlSupport.h"

#include <QString>

#include <utility>
#include <vector>

#include <sqlite3.h>

namespace quellora {

class DbConnection;

namespace detail {

// What a connection and the recordsets attached to it share. Recordsets hold it weakly, so a
// destroyed connection leaves them unattached instead of dangling.
struct DbSession {
  sqlite3 *db = nullptr;
  QString path;
  QString lastError;
  int transactionLevel = 0;
  int timeoutSeconds = 10;
  DbConnection *owner = nullptr;

  // Statements Execute prepared lately, by their text: callers run the same few statements
  // over and over (a row per call in a loop), and preparing costs more than running.
  std::vector<std::pair<QString, Statement>> statements;
  static constexpr size_t kCachedStatements = 16;

  DbSession() = default;
  DbSession(const DbSession &) = delete;
  DbSession &operator=(const DbSession &) = delete;
  ~DbSession() { CloseDatabase(); }

  // Takes a prepared statement for sql out of the cache, or prepares it.
  Statement TakeStatement(const QString &sql, QString *error) {
    for (auto it = statements.begin(); it != statements.end(); ++it) {
      if (it->first == sql) {
        Statement statement = std::move(it->second);
        statements.erase(it);
        return statement;
      }
    }
    return Prepare(db, TranslateSql(sql), error);
  }

  // Puts a statement back after use, ready for the next run.
  void ReturnStatement(const QString &sql, Statement statement) {
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    if (statements.size() >= kCachedStatements) statements.erase(statements.begin());
    statements.emplace_back(sql, std::move(statement));
  }

  int CloseDatabase() {
    statements.clear();
    const int rc = db != nullptr ? sqlite3_close_v2(db) : SQLITE_OK;
    db = nullptr;
    return rc;
  }
};

}  // namespace detail
}  // namespace quellora
