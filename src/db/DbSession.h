#pragma once

#include <QString>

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

  DbSession() = default;
  DbSession(const DbSession &) = delete;
  DbSession &operator=(const DbSession &) = delete;
  ~DbSession() {
    if (db != nullptr) sqlite3_close_v2(db);
  }
};

}  // namespace detail
}  // namespace quellora
