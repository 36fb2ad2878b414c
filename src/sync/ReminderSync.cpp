#include "sync/ReminderSync.h"

#include "common/Clock.h"
#include "db/DbConnection.h"
#include "db/SqlSupport.h"
#include "reminders/ReminderColumns.h"
#include "reminders/ReminderStore.h"
#include "sync/ReminderResource.h"
#include "sync/RemoteCollection.h"
#include "sync/SyncAnchor.h"
#include "sync/SyncState.h"
#include "sync/SyncedItems.h"

#include <QHash>
#include <QLockFile>
#include <QMap>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <map>

namespace quellora {
namespace {

// What starts the text of a reminder kept because the server changed it too.
const QString kConflictMark = QStringLiteral("(冲突副本)");
constexpr unsigned kWholeRow = kUseSave | kUseLoad | kUseById;

QString NewUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The local copy of a reminder the server changed as well.
ReminderRecord ConflictCopy(const ReminderRecord &local) {
  ReminderRecord copy = local;
  copy.id = 0;
  const bool titleFollows = copy.txbt == ReminderTitleOf(copy.txnr);
  copy.txnr = kConflictMark + copy.txnr;
  copy.txbt =
      titleFollows ? ReminderTitleOf(copy.txnr) : ReminderTitleOf(kConflictMark + copy.txbt);
  return copy;
}

// One sync of one file: the state between syncs is read once, and each step's result is
// written to it at once, so that a sync cut short is finished by the next.
class SyncRun {
 public:
  SyncRun(const QString &path, RemoteCollection &remote, const SyncOptions &options,
          DayCalendars calendars, const Clock &clock)
      : path_(path),
        remote_(remote),
        options_(options),
        calendars_(calendars),
        clock_(clock),
        store_(clock, calendars),
        state_(store_.Table().Connection()),
        items_(state_, store_.Table().Connection()) {}

  SyncReport Run() {
    // A second push sends the conflict copies the first one made.
    (void)(Open() && LoadState() && Pull() && Push() &&
           (copiesSent_ == report_.conflictCopies.size() || Push()) && Finish());
    ListSkipped();
    store_.Close();
    return report_;
  }

 private:
  DbConnection &Db() { return store_.Table().Connection(); }

  bool Fail(const QString &words) {
    report_.error = words;
    return false;
  }
  bool FailRemote(const RemoteError &error) {
    return Fail(error.words.isEmpty() ? QStringLiteral("日历服务器出错") : error.words);
  }
  bool FailLocal() {
    return Fail(QStringLiteral("写提醒数据库失败：%1")
                    .arg(state_.LastErrorText().isEmpty() ? store_.LastErrorText()
                                                          : state_.LastErrorText()));
  }

  bool Open() {
    if (!store_.Open(QString(), path_) || !store_.HasReminderTable()) {
      return Fail(QStringLiteral("打开提醒数据库失败：%1").arg(store_.LastErrorText()));
    }
    return true;
  }

  // The state of the last sync, and whether the file is the one it left.
  bool LoadState() {
    bool existed = false;
    std::optional<SyncCollectionRow> row;
    std::vector<SyncedItem> items;
    std::vector<SkippedItem> skipped;
    if (!state_.Ensure(&existed) || !state_.ReadCollection(&row) || !state_.ReadItems(&items) ||
        !state_.ReadSkipped(&skipped)) {
      return FailLocal();
    }
    anchorPath_ = options_.anchorPath.isEmpty() ? SyncAnchorPath(path_) : options_.anchorPath;
    const std::optional<SyncAnchor> anchor = ReadSyncAnchor(anchorPath_);
    if (row) {
      collection_ = *row;
      const bool otherCollection =
          !options_.collectionUrl.isEmpty() && options_.collectionUrl != row->url;
      report_.merged =
          otherCollection || !anchor || !(*anchor == SyncAnchor{row->identity, row->counter});
      if (otherCollection) {
        items.clear();
        skipped.clear();
        if (!state_.ForgetCollection()) return FailLocal();
      }
    } else {
      // No state in the file: a first sync, or a file that lost it (a conversion, a
      // replacement) while the home kept its anchor.
      collection_.identity = NewUid();
      report_.merged = anchor.has_value() || !items.empty();
    }
    if (!options_.collectionUrl.isEmpty()) collection_.url = options_.collectionUrl;
    if (report_.merged) collection_.token.clear();
    items_.Load(std::move(items));
    for (const SkippedItem &item : skipped) skipped_.insert(item.href, item);
    return true;
  }

  // Every reminder of the file, read whole.
  bool ReadLocal() {
    local_.clear();
    QStringList present;
    if (!store_.Table().PresentColumns(&present)) return FailLocal();
    QString error;
    const detail::Statement statement =
        detail::Prepare(Db().Handle(),
                        QStringLiteral("select %1 from txsj order by id")
                            .arg(ReminderSelectList(kWholeRow, present, false)),
                        &error);
    if (!statement) return Fail(error);
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
      ReminderRecord r;
      ReadReminderRow(statement.get(), kWholeRow, r);
      local_.emplace(r.id, std::move(r));
    }
    return true;
  }

  std::optional<ReminderRecord> ReadRow(int rid) { return store_.Table().ReadById(rid, kWholeRow); }

  ResourceForm Form() const {
    return ResourceForm{calendars_, clock_.Now(), options_.lunarAsDates};
  }

  // a. What changed on the server, applied here.
  bool Pull() {
    const RemoteResult<RemoteChanges> changes = remote_.Changes(collection_.token);
    if (!changes.Ok()) return FailRemote(changes.error);
    std::vector<QString> wanted;
    QSet<QString> listed;
    for (const RemoteItem &item : changes.value.changed) {
      listed.insert(item.href);
      if (const SyncedItem *known = items_.AtHref(item.href);
          known != nullptr && !known->etag.isEmpty() && known->etag == item.etag) {
        continue;
      }
      if (const auto skip = skipped_.constFind(item.href);
          skip != skipped_.cend() && skip->etag == item.etag) {
        continue;
      }
      wanted.push_back(item.href);
    }
    std::vector<QString> removed = changes.value.removed;
    if (changes.value.complete) {
      for (const auto &[uid, item] : items_.All()) {
        if (!item.etag.isEmpty() && !listed.contains(item.href)) removed.push_back(item.href);
      }
      for (const SkippedItem &skip : skipped_) {
        if (!listed.contains(skip.href)) removed.push_back(skip.href);
      }
    }
    if (!FetchAndApply(wanted)) return false;
    for (const QString &href : removed) {
      if (!ApplyRemoval(href)) return false;
    }
    collection_.token = changes.value.token;
    return state_.WriteCollection(collection_) || FailLocal();
  }

  bool FetchAndApply(const std::vector<QString> &hrefs) {
    const std::size_t batch = static_cast<std::size_t>(std::max(1, options_.fetchBatch));
    for (std::size_t at = 0; at < hrefs.size(); at += batch) {
      const std::vector<QString> slice(
          hrefs.begin() + static_cast<std::ptrdiff_t>(at),
          hrefs.begin() + static_cast<std::ptrdiff_t>(std::min(hrefs.size(), at + batch)));
      const RemoteResult<std::vector<RemoteResource>> fetched = remote_.Fetch(slice);
      if (!fetched.Ok()) return FailRemote(fetched.error);
      // One transaction for the batch: one disk flush, and the program's saves wait for a few
      // milliseconds at most, never for the network.
      if (Db().BeginTransaction() == 0) return FailLocal();
      for (const RemoteResource &resource : fetched.value) {
        if (!ApplyResource(resource)) {
          Db().RollbackTransaction();
          return false;
        }
      }
      if (!Db().CommitTransaction()) return FailLocal();
    }
    return true;
  }

  bool Skip(const RemoteResource &resource, const ResourceReading &reading, const QString &reason) {
    const SkippedItem skip{resource.href, resource.etag, reading.uid, reading.summary, reason};
    if (!state_.PutSkipped(skip)) return FailLocal();
    skipped_.insert(skip.href, skip);
    return true;
  }

  // One resource of the server, new or changed there.
  bool ApplyResource(const RemoteResource &resource) {
    if (!items_.Flush()) return FailLocal();
    const ResourceReading reading = ReadReminderResource(resource.body, calendars_, clock_.Now());
    const QString uid = reading.uid;
    const SyncedItem *known = items_.Find(uid);
    const bool ours = known != nullptr && known->href == resource.href;
    if (!reading.record) {
      // What we cannot represent stays on the server as it is; a reminder of ours that became
      // such an item stays here and goes back as a resource of its own.
      if (const SyncedItem *was = items_.AtHref(resource.href);
          was != nullptr && !items_.Forget(QString(was->uid))) {
        return FailLocal();
      }
      return Skip(resource, reading, reading.reason);
    }
    if (!ours && (known != nullptr || items_.AtHref(resource.href) != nullptr)) {
      return Skip(resource, reading, QStringLiteral("another resource has the same UID"));
    }
    if (skipped_.contains(resource.href)) {
      if (!state_.RemoveSkipped(resource.href)) return FailLocal();
      skipped_.remove(resource.href);
    }
    if (Db().BeginTransaction() == 0) return FailLocal();
    const bool applied = ours ? ApplyChange(*known, *reading.record, resource.etag)
                              : ApplyNew(uid, resource, *reading.record);
    if (!applied || !Db().CommitTransaction()) {
      Db().RollbackTransaction();
      return report_.error.isEmpty() ? FailLocal() : false;
    }
    return true;
  }

  // A resource we have no state for: a reminder that matches it exactly (the same reminder
  // synced before the state was lost) is linked to it, anything else is added here.
  bool ApplyNew(const QString &uid, const RemoteResource &resource, ReminderRecord record) {
    const QByteArray digest = DefinitionDigest(record);
    if (!unlinkedRead_) {
      unlinkedRead_ = true;
      if (!ReadLocal()) return false;
      for (const auto &[rid, local] : local_) {
        if (items_.OfReminder(rid) == nullptr) unlinked_.insert(DefinitionDigest(local), rid);
      }
    }
    for (auto match = unlinked_.find(digest); match != unlinked_.end() && match.key() == digest;) {
      const int rid = *match;
      match = unlinked_.erase(match);
      if (items_.OfReminder(rid) == nullptr && ReadRow(rid)) {
        return items_.Record(SyncedItem{rid, uid, resource.href, resource.etag, digest});
      }
    }
    if (!store_.Save(record)) return false;
    ++report_.received;
    return items_.Record(SyncedItem{record.id, uid, resource.href, resource.etag, digest});
  }

  // A resource of ours the server changed. The reminder here is read again inside the write
  // transaction, so a save the program made meanwhile counts as a change here.
  bool ApplyChange(SyncedItem item, ReminderRecord server, const QByteArray &etag) {
    const QByteArray serverDigest = DefinitionDigest(server);
    const std::optional<ReminderRecord> here = ReadRow(item.rid);
    item.etag = etag;
    if (!here) {
      // Deleted here, changed there: the change wins.
      if (!store_.Save(server)) return false;
      ++report_.received;
      item.rid = server.id;
    } else if (const QByteArray hereDigest = DefinitionDigest(*here); hereDigest == serverDigest) {
      // Both sides hold the same reminder: nothing to move.
    } else {
      if (hereDigest != item.digest) {
        ReminderRecord copy = ConflictCopy(*here);
        if (!store_.Save(copy)) return false;
        report_.conflictCopies << copy.txnr;
      }
      server.id = item.rid;
      if (!store_.Save(server)) return false;
      ++report_.received;
    }
    item.digest = serverDigest;
    return items_.Record(item);
  }

  // A resource gone from the server.
  bool ApplyRemoval(const QString &href) {
    if (!items_.Flush()) return FailLocal();
    if (skipped_.contains(href)) {
      skipped_.remove(href);
      return state_.RemoveSkipped(href) || FailLocal();
    }
    const SyncedItem *found = items_.AtHref(href);
    if (found == nullptr) return true;
    SyncedItem item = *found;
    const QString uid = item.uid;
    if (Db().BeginTransaction() == 0) return FailLocal();
    bool done = true;
    const std::optional<ReminderRecord> here = ReadRow(item.rid);
    if (!here) {
      done = items_.Forget(uid);
    } else if (report_.merged || DefinitionDigest(*here) != item.digest) {
      // Kept here: changed since the last sync, or a merge, which deletes nothing. It goes back
      // to the server under its UID.
      item.etag.clear();
      done = items_.Record(item);
    } else {
      done = store_.Delete(item.rid) && items_.Forget(uid);
      if (done) ++report_.deletedHere;
    }
    if (!done || !Db().CommitTransaction()) {
      Db().RollbackTransaction();
      return FailLocal();
    }
    return true;
  }

  // b. What changed here, sent to the server. A second pass sends the conflict copies the
  // first made.
  bool Push() {
    copiesSent_ = report_.conflictCopies.size();
    if (!ReadLocal()) return false;
    items_.Defer(true);
    // The UIDs of new reminders are on the disk before any request: an answer lost on the way
    // leaves a resource that the next sync finds under its href, instead of a second copy.
    for (const auto &[rid, record] : local_) {
      if (items_.OfReminder(rid) != nullptr) continue;
      const QString uid = NewUid();
      if (!items_.Record(SyncedItem{rid, uid, remote_.HrefFor(uid), {}, {}})) return FailLocal();
    }
    const bool pushed = items_.Flush() ? SendAll() && PushDeletions() : FailLocal();
    const bool flushed = items_.Flush();
    items_.Defer(false);
    if (pushed && !flushed) return FailLocal();
    return pushed;
  }

  bool SendAll() {
    for (const auto &[rid, record] : local_) {
      const SyncedItem *known = items_.OfReminder(rid);
      if (known == nullptr) continue;  // no longer ours: sent by the next sync
      const SyncedItem item = *known;
      if (item.etag.isEmpty()) {
        if (!Send(item, record, true)) return false;
      } else if (DefinitionDigest(record) != item.digest) {
        if (!Send(item, record, false)) return false;
      }
    }
    return true;
  }

  bool Send(SyncedItem item, const ReminderRecord &record, bool create) {
    const QByteArray body = ReminderResourceBody(record, item.uid, Form());
    RemoteResult<QByteArray> sent =
        create ? remote_.Create(item.href, body) : remote_.Replace(item.href, body, item.etag);
    if (!create && sent.error.status == RemoteStatus::NotFound) {
      // Deleted there, changed here: the change wins.
      sent = remote_.Create(item.href, body);
    }
    if (sent.error.status == RemoteStatus::PreconditionFailed) return Refetch(item.href);
    if (sent.error.status == RemoteStatus::Refused) {
      // One reminder the server will not store (a rule it cannot read) must not hold back the
      // others: it stays here as it is, is named in the report and is tried again next time.
      report_.skipped << QStringLiteral("%1：服务器不接受这个提醒（%2）")
                             .arg(ReminderTitleOf(record.txnr), sent.error.words);
      return true;
    }
    if (!sent.Ok()) return FailRemote(sent.error);
    item.etag = sent.value;
    item.digest = DefinitionDigest(record);
    if (item.etag.isEmpty()) {
      // A server that gives no ETag: the resource as it stands tells it.
      const RemoteResult<std::vector<RemoteResource>> fetched = remote_.Fetch({item.href});
      if (fetched.Ok() && !fetched.value.empty()) item.etag = fetched.value.front().etag;
    }
    ++report_.sent;
    return items_.Record(item) || FailLocal();
  }

  // The server holds another version than we thought: it is read as a change made there.
  bool Refetch(const QString &href) {
    const RemoteResult<std::vector<RemoteResource>> fetched = remote_.Fetch({href});
    if (!fetched.Ok()) return FailRemote(fetched.error);
    for (const RemoteResource &resource : fetched.value) {
      if (!ApplyResource(resource)) return false;
    }
    return true;
  }

  // Resources whose reminder was deleted here. A merge deletes nothing: it takes them back.
  bool PushDeletions() {
    std::vector<SyncedItem> gone;
    for (const auto &[uid, item] : items_.All()) {
      if (!local_.contains(item.rid)) gone.push_back(item);
    }
    for (const SyncedItem &item : gone) {
      if (item.etag.isEmpty() && !report_.merged) {
        if (!items_.Forget(item.uid)) return FailLocal();
        continue;
      }
      if (report_.merged) {
        if (!Refetch(item.href)) return false;
        // Gone from both sides.
        if (const SyncedItem *still = items_.Find(item.uid);
            still != nullptr && !ReadRow(still->rid) && !items_.Forget(item.uid)) {
          return FailLocal();
        }
        continue;
      }
      const RemoteError removed = remote_.Remove(item.href, item.etag);
      if (removed.status == RemoteStatus::PreconditionFailed) {
        if (!Refetch(item.href)) return false;
        continue;
      }
      if (!removed.Ok() && removed.status != RemoteStatus::NotFound) return FailRemote(removed);
      ++report_.deletedThere;
      if (!items_.Forget(item.uid)) return FailLocal();
    }
    return true;
  }

  bool Finish() {
    ++collection_.counter;
    if (!state_.WriteCollection(collection_)) return FailLocal();
    if (!WriteSyncAnchor(anchorPath_, SyncAnchor{collection_.identity, collection_.counter})) {
      return Fail(QStringLiteral("写同步记录失败：%1").arg(anchorPath_));
    }
    return true;
  }

  void ListSkipped() {
    for (const SkippedItem &skip : skipped_) {
      report_.skipped << QStringLiteral("%1 %2：%3").arg(skip.uid, skip.summary, skip.reason);
    }
  }

  QString path_;
  RemoteCollection &remote_;
  SyncOptions options_;
  DayCalendars calendars_;
  const Clock &clock_;
  ReminderStore store_;
  SyncStateTable state_;
  SyncReport report_;
  QString anchorPath_;
  SyncCollectionRow collection_;
  SyncedItems items_;
  QMap<QString, SkippedItem> skipped_;   // by href
  std::map<int, ReminderRecord> local_;  // the reminders of the file, by id
  // The reminders no resource was known for when the sync began, by digest: a resource with
  // no state that is one of them is that reminder, synced before the state was lost.
  QMultiHash<QByteArray, int> unlinked_;
  bool unlinkedRead_ = false;
  qsizetype copiesSent_ = 0;  // the conflict copies made before the last push began
};

}  // namespace

SyncReport SyncReminderFile(const QString &reminderDbPath, RemoteCollection &remote,
                            const SyncOptions &options, DayCalendars calendars,
                            const Clock &clock) {
  // Two syncs of one file at once (the command line beside another) would each give a new
  // reminder a UID of its own and send it twice: the second waits for the next time.
  const QString anchorPath =
      options.anchorPath.isEmpty() ? SyncAnchorPath(reminderDbPath) : options.anchorPath;
  QLockFile lock(anchorPath + QStringLiteral(".lock"));
  if (!lock.tryLock(0)) {
    SyncReport busy;
    busy.error = lock.error() == QLockFile::LockFailedError
                     ? QStringLiteral("这个提醒文件的另一次同步正在进行，稍后再试。")
                     : QStringLiteral("无法建立同步锁文件：%1.lock").arg(anchorPath);
    return busy;
  }
  SyncRun run(reminderDbPath, remote, options, calendars, clock);
  return run.Run();
}

}  // namespace quellora
