#pragma once

#include "reminders/ReminderRecord.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace quellora {

class DbConnection;

// A reminder as it stood at the last sync: which row is which resource, the resource's ETag and
// a digest of the definition both sides then had. An empty ETag marks a resource we were
// creating when the last sync stopped: it may or may not exist on the server.
struct SyncedItem {
  int rid = 0;  // the reminder's id in txsj
  QString uid;
  QString href;
  QByteArray etag;
  QByteArray digest;
};

// A resource of the collection that we cannot represent, kept as it is on the server.
struct SkippedItem {
  QString href;
  QByteArray etag;
  QString uid;
  QString summary;
  QString reason;
};

// The collection the file syncs with, its sync token, and the pair that tells whether the file
// is the one the last sync left: an identity made once for the file and a counter of completed
// syncs, both also kept outside the file.
struct SyncCollectionRow {
  QString url;
  QByteArray token;
  QString identity;
  qint64 counter = 0;
};

// A digest of what a reminder's resource carries: every column a save writes but the expiry the
// periodic check sets. The running state (the next firing, a snooze, the counters) is left out,
// so that a reminder firing is no change to send.
QByteArray DefinitionDigest(const ReminderRecord &record);

// The sync tables of the reminder file: sync_item, sync_skipped and sync_collection. Each call
// runs on the given connection, inside whatever transaction the caller holds.
class SyncStateTable {
 public:
  explicit SyncStateTable(DbConnection &connection) : connection_(connection) {}

  // Creates the tables a file lacks. `existed` tells whether the file had them all already.
  bool Ensure(bool *existed);

  bool ReadItems(std::vector<SyncedItem> *items);
  bool PutItem(const SyncedItem &item);  // by UID
  bool RemoveItem(const QString &uid);
  // Forgets every resource and every skipped item: the state of another collection.
  bool ForgetCollection();
  bool ReadSkipped(std::vector<SkippedItem> *items);
  bool PutSkipped(const SkippedItem &item);  // by href
  bool RemoveSkipped(const QString &href);
  // The collection row; nothing when the file has none yet.
  bool ReadCollection(std::optional<SyncCollectionRow> *row);
  bool WriteCollection(const SyncCollectionRow &row);

  QString LastErrorText() const { return error_; }

 private:
  bool Run(const QString &sql, const QVariantList &values = {});
  bool Select(const QString &sql, const std::function<void(sqlite3_stmt *)> &take);

  DbConnection &connection_;
  QString error_;
};

}  // namespace quellora
