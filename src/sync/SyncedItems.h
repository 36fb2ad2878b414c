#pragma once

#include "sync/SyncState.h"

#include <QHash>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace quellora {

class DbConnection;

// The resources of the last sync in memory, found by UID, href or reminder id, each change
// written to the sync tables as it is made. While deferring, changes made outside a transaction
// are written in batches instead (Flush), a disk flush per batch rather than per change.
class SyncedItems {
 public:
  SyncedItems(SyncStateTable &state, DbConnection &connection)
      : state_(state), connection_(connection) {}

  void Load(std::vector<SyncedItem> items);
  // Nothing when no item has it.
  const SyncedItem *Find(const QString &uid) const;
  const SyncedItem *AtHref(const QString &href) const;
  const SyncedItem *OfReminder(int rid) const;
  const std::map<QString, SyncedItem> &All() const { return items_; }

  bool Record(const SyncedItem &item);
  bool Forget(const QString &uid);

  void Defer(bool on) { deferring_ = on; }
  // Writes what deferring held back in one transaction. A result lost to a crash before its
  // flush is found again by the next sync: the server then answers that the resource already
  // exists or has another ETag, and its content, the same as ours, is recorded without a
  // conflict.
  bool Flush();

 private:
  void Track(SyncedItem item);
  void Untrack(const QString &uid);
  bool Write(bool forget, const SyncedItem &item);

  SyncStateTable &state_;
  DbConnection &connection_;
  std::map<QString, SyncedItem> items_;  // by UID
  QHash<QString, QString> byHref_;       // href → UID
  QHash<int, QString> byRid_;            // reminder id → UID
  bool deferring_ = false;
  std::vector<std::pair<bool, SyncedItem>> deferred_;  // in order; true: forget the UID
  static constexpr std::size_t kDeferredSteps = 200;
};

}  // namespace quellora
