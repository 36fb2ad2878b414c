#pragma once

#include <QString>

namespace quellora {

class DbRecordset;

// The lock-password digest kept in the one row of `nzwj` in the cursor's file. Reading gives
// "" unless the table holds exactly one row; writing fails then, writing nothing.
QString ReadLockDigest(DbRecordset &recordset);
[[nodiscard]] bool WriteLockDigest(DbRecordset &recordset, const QString &digest);

}  // namespace quellora
