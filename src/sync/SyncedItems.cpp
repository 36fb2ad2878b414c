/*
 * Holds the synced items in a UID map with two hash indexes, one by href and one by reminder id.
 * Each Record or Forget is mirrored into sync_item. The write happens at once, or, while deferring
 * outside a transaction, it is queued and written in batches inside one transaction.
 */
#include "sync/SyncedItems.h"

#include "db/DbConnection.h"

namespace quellora {

void SyncedItems::Load(std::vector<SyncedItem> items) {
  for (SyncedItem &item : items) Track(std::move(item));
}

const SyncedItem *SyncedItems::Find(const QString &uid) const {
  const auto found = items_.find(uid);
  return found == items_.end() ? nullptr : &found->second;
}

const SyncedItem *SyncedItems::AtHref(const QString &href) const {
  const auto uid = byHref_.constFind(href);
  return uid == byHref_.cend() ? nullptr : Find(*uid);
}

const SyncedItem *SyncedItems::OfReminder(int rid) const {
  const auto uid = byRid_.constFind(rid);
  return uid == byRid_.cend() ? nullptr : Find(*uid);
}

void SyncedItems::Track(SyncedItem item) {
  byHref_.insert(item.href, item.uid);
  byRid_.insert(item.rid, item.uid);
  const QString uid = item.uid;
  items_[uid] = std::move(item);
}

void SyncedItems::Untrack(const QString &uid) {
  const auto found = items_.find(uid);
  if (found == items_.end()) return;
  byHref_.remove(found->second.href);
  // Another item may have taken this reminder id since, so the index entry is removed only while
  // it still names this UID.
  if (byRid_.value(found->second.rid) == uid) byRid_.remove(found->second.rid);
  items_.erase(found);
}

bool SyncedItems::Record(const SyncedItem &item) {
  Untrack(item.uid);
  Track(item);
  return Write(false, item);
}

bool SyncedItems::Forget(const QString &uid) {
  const SyncedItem gone{0, uid, {}, {}, {}};
  Untrack(uid);
  return Write(true, gone);
}

bool SyncedItems::Write(bool forget, const SyncedItem &item) {
  // Inside the caller's transaction, writes go straight through and commit with that transaction.
  if (deferring_ && connection_.TransactionLevel() == 0) {
    deferred_.emplace_back(forget, item);
    // Queued writes report success until the 200th, which flushes the whole batch.
    return deferred_.size() < kDeferredSteps || Flush();
  }
  return forget ? state_.RemoveItem(item.uid) : state_.PutItem(item);
}

bool SyncedItems::Flush() {
  if (deferred_.empty()) return true;
  if (connection_.BeginTransaction() == 0) return false;
  for (const auto &[forget, item] : deferred_) {
    if (!(forget ? state_.RemoveItem(item.uid) : state_.PutItem(item))) {
      // A failed step rolls back the batch but keeps the queue, so a later Flush tries all of it
      // again.
      connection_.RollbackTransaction();
      return false;
    }
  }
  deferred_.clear();
  return connection_.CommitTransaction();
}

}  // namespace quellora
