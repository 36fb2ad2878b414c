/*
 * Stores the sync bookkeeping in three SQLite tables inside the reminder file, created when
 * missing. It also computes the definition digest that shows whether a reminder's content changed
 * since the last sync. Writes go through Run and reads through Select; both keep the last error
 * text for LastErrorText. Every call uses the caller's connection and transaction.
 */
#include "sync/SyncState.h"

#include "db/DbConnection.h"
#include "db/SqlSupport.h"
#include "reminders/ReminderColumns.h"

#include <QCryptographicHash>
#include <QVariant>

#include <cstring>

namespace quellora {
namespace {

// sync_item is keyed by UID and sync_skipped by href. sync_collection has no key; it holds one row
// because WriteCollection deletes before it inserts.
const char *const kCreate[] = {
    "create table if not exists sync_item (uid text primary key, rid integer not null, "
    "href text not null, etag blob, digest blob)",
    "create table if not exists sync_skipped (href text primary key, etag blob, uid text, "
    "summary text, reason text)",
    "create table if not exists sync_collection (url text, token blob, identity text, "
    "counter integer)",
};

}  // namespace

QByteArray DefinitionDigest(const ReminderRecord &record) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const ReminderColumn &column : ReminderColumns()) {
    // Only columns a save writes are hashed, and gqtx is left out by name, so changing it alone
    // keeps the digest unchanged.
    if ((column.uses & kUseSave) == 0 || std::strcmp(column.name, "gqtx") == 0) continue;
    // Each column is hashed as its name, '=', its value and a NUL. Text moved between columns
    // therefore changes the digest: a=xy with b empty hashes differently from a=x with b=y.
    hash.addData(QByteArray(column.name));
    hash.addData(QByteArrayView("=", 1));
    hash.addData(ReminderColumnValue(record, column).toString().toUtf8());
    hash.addData(QByteArrayView("\0", 1));
  }
  // The result is 64 hex characters, which go into the digest blob.
  return hash.result().toHex();
}

bool SyncStateTable::Ensure(bool *existed) {
  *existed = connection_.HasTables({QStringLiteral("sync_item"), QStringLiteral("sync_skipped"),
                                    QStringLiteral("sync_collection")});
  if (*existed) return true;
  for (const char *sql : kCreate) {
    if (!Run(QString::fromUtf8(sql))) return false;
  }
  return true;
}

bool SyncStateTable::Run(const QString &sql, const QVariantList &values) {
  if (connection_.Execute(sql, values)) return true;
  error_ = connection_.LastErrorText();
  return false;
}

bool SyncStateTable::Select(const QString &sql, const std::function<void(sqlite3_stmt *)> &take) {
  const detail::Statement statement = detail::Prepare(connection_.Handle(), sql, &error_);
  if (!statement) return false;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) take(statement.get());
  if (rc != SQLITE_DONE) {
    error_ = detail::ErrorOf(connection_.Handle());
    return false;
  }
  return true;
}

bool SyncStateTable::ReadItems(std::vector<SyncedItem> *items) {
  items->clear();
  return Select(
      QStringLiteral("select uid, rid, href, etag, digest from sync_item"),
      [items](sqlite3_stmt *st) {
        // The select lists uid before rid, so the indexes are reordered here to follow the
        // struct's field order.
        items->push_back(SyncedItem{ColumnInt(st, 1), ColumnText(st, 0), ColumnText(st, 2),
                                    ColumnBytes(st, 3), ColumnBytes(st, 4)});
      });
}

bool SyncStateTable::PutItem(const SyncedItem &item) {
  return Run(QStringLiteral("insert or replace into sync_item (uid, rid, href, etag, digest) "
                            "values (?, ?, ?, ?, ?)"),
             {item.uid, item.rid, item.href, item.etag, item.digest});
}

bool SyncStateTable::RemoveItem(const QString &uid) {
  return Run(QStringLiteral("delete from sync_item where uid=?"), {uid});
}

bool SyncStateTable::ForgetCollection() {
  // The second delete runs only if the first succeeded. The collection row stays, for the caller
  // to rewrite.
  return Run(QStringLiteral("delete from sync_item")) &&
         Run(QStringLiteral("delete from sync_skipped"));
}

bool SyncStateTable::ReadSkipped(std::vector<SkippedItem> *items) {
  items->clear();
  return Select(
      QStringLiteral("select href, etag, uid, summary, reason from sync_skipped order by href"),
      [items](sqlite3_stmt *st) {
        items->push_back(SkippedItem{ColumnText(st, 0), ColumnBytes(st, 1), ColumnText(st, 2),
                                     ColumnText(st, 3), ColumnText(st, 4)});
      });
}

bool SyncStateTable::PutSkipped(const SkippedItem &item) {
  return Run(QStringLiteral("insert or replace into sync_skipped (href, etag, uid, summary, "
                            "reason) values (?, ?, ?, ?, ?)"),
             {item.href, item.etag, item.uid, item.summary, item.reason});
}

bool SyncStateTable::RemoveSkipped(const QString &href) {
  return Run(QStringLiteral("delete from sync_skipped where href=?"), {href});
}

bool SyncStateTable::ReadCollection(std::optional<SyncCollectionRow> *row) {
  row->reset();
  return Select(QStringLiteral("select url, token, identity, counter from sync_collection"),
                [row](sqlite3_stmt *st) {
                  *row = SyncCollectionRow{ColumnText(st, 0), ColumnBytes(st, 1), ColumnText(st, 2),
                                           ColumnInt64(st, 3)};
                });
}

bool SyncStateTable::WriteCollection(const SyncCollectionRow &row) {
  // Deleting then inserting keeps a single row. Without a surrounding transaction, a failed insert
  // leaves the table empty.
  return Run(QStringLiteral("delete from sync_collection")) &&
         Run(QStringLiteral("insert into sync_collection (url, token, identity, counter) "
                            "values (?, ?, ?, ?)"),
             {row.url, row.token, row.identity, row.counter});
}

}  // namespace quellora
