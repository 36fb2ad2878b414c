/*
 * Both functions reopen the recordset on all of nzwj, then use the first row's mm column; a failed
 * open counts like a wrong row count.
 */
#include "db/LockDigest.h"

#include "db/DbRecordset.h"

namespace quellora {

QString ReadLockDigest(DbRecordset &recordset) {
  if (!recordset.OpenSql(QStringLiteral("select * from nzwj")) || recordset.RecordCount() != 1) {
    return QString();
  }
  recordset.MoveFirst();
  return recordset.GetText("mm");
}

bool WriteLockDigest(DbRecordset &recordset, const QString &digest) {
  if (!recordset.OpenSql(QStringLiteral("select * from nzwj")) || recordset.RecordCount() != 1) {
    return false;
  }
  // Each step runs only if the previous one succeeded, so nothing reaches Update after a failed
  // SetText.
  return recordset.MoveFirst() && recordset.SetText("mm", digest) && recordset.Update();
}

}  // namespace quellora
