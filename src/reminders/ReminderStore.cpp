/*
 * Keeps the reminder table and the in-memory timing list in step: a change is written to table_
 * first and only then applied to timings_, so a failed write leaves memory as it was. Loading
 * reads every table row into a ReminderTiming; a reminder handed out is rebuilt by reading its row
 * and overlaying the in-memory state with ApplyTiming (MaterialiseAll, ForEachListed). List rows
 * come through ListRowMaker, either from memory joined with the table or straight from the table.
 * Most table calls begin with ClearError, so LastErrorText speaks of the current call only.
 */
#include "reminders/ReminderStore.h"

#include "common/Clock.h"
#include "reminders/ReminderColumns.h"

#include <QHash>

#include <algorithm>

namespace quellora {

// timings_ is given the same calendars, so its day rules and ScanDate's read the same calendars.
ReminderStore::ReminderStore(const Clock &clock, DayCalendars calendars)
    : clock_(clock), calendars_(calendars), timings_(calendars) {}

DateTime ReminderStore::Now() const {
  // Rebuilds the clock's moment from its total seconds, so the store's now is a whole second.
  return DateTime::FromTotalSeconds(clock_.Now().TotalSeconds());
}

bool ReminderStore::Open(const QString &password, const QString &path) {
  return table_.Open(password, path);
}

bool ReminderStore::OpenForReading(const QString &path) { return table_.OpenForReading(path); }

void ReminderStore::Close() { table_.Close(); }

bool ReminderStore::HasReminderTable() { return table_.HasReminderTable(); }

bool ReminderStore::Load() { return LoadRows(true, kUseLoad); }

bool ReminderStore::LoadWithoutWriting(LoadFields fields) {
  return LoadRows(false, fields == LoadFields::Whole ? kUseLoad : kUseList);
}

// write chooses between a real load, which may change the table, and a look whose resets stay in
// memory; use selects the fields ReadRows fills. The list is replaced only after the whole read
// succeeds, so any failure leaves the previous list in place.
bool ReminderStore::LoadRows(bool write, unsigned use) {
  table_.ClearError();
  if (!table_.IsOpen()) return false;
  QStringList present;
  int count = 0;
  if (!table_.PresentColumns(&present, write) || !table_.CountRows(&count)) return false;
  // An empty table has nothing to reset, so the reset is skipped.
  if (write && count > 0 && !table_.ResetForLoad()) return false;
  std::vector<ReminderTiming> loaded;
  // count is only a capacity hint; a negative one reserves nothing.
  loaded.reserve(static_cast<std::size_t>(std::max(count, 0)));
  if (!table_.ReadRows(present, !write, use, Now(),
                       [&loaded](ReminderRecord &r) { loaded.push_back(TimingOf(r)); })) {
    return false;
  }
  // Rows that vanished between the count and the read leave no idle capacity behind.
  loaded.shrink_to_fit();
  // An emptied table (after a restore of an empty data set) must not leave the old reminders
  // firing from memory.
  timings_.Replace(std::move(loaded));
  // The pages the load read stay in the engine's cache, megabytes on a long list, until the
  // next change, which reads only the pages it changes.
  table_.ReleaseMemory();
  return true;
}

bool ReminderStore::ScanDate(DateTime date,
                             const std::function<void(const ReminderRecord &)> &visit) {
  table_.ClearError();
  return table_.ScanDate(date, calendars_, visit);
}

bool ReminderStore::Save(ReminderRecord &record) {
  table_.ClearError();
  // One now serves both the table write and the fresh-loop check, so both see the same second.
  const DateTime now = Now();
  const std::optional<ReminderTable::Written> written = table_.Write(record, now);
  if (!written) return false;
  const bool change = record.id > 0;

  // After the table write, the record is brought to the state a fresh save starts from: a Loop
  // gets a pending repeat at ksdate, any other mode none, and the firing count starts at 0.
  record.cftx = record.txfs == ReminderMode::Loop ? kRepeatPending : kNoRepeatPending;
  record.txdate = record.ksdate;
  record.freshLoop = false;
  // A FreshMinutes loop whose ksdate has already come starts counting from now instead and is
  // marked freshLoop.
  if (record.cftx == kRepeatPending && record.cfdw == LoopUnit::FreshMinutes &&
      NotBefore(now, record.ksdate)) {
    record.txdate = now;
    record.freshLoop = true;
  }
  record.firings = 0;
  // Memory keeps only the first kMemoryContentBytes of the content; the caller's record is cut
  // too, while the table holds the full text.
  record.txnr = CutReminderContent(record.txnr, kMemoryContentBytes);

  if (!change) {
    // A new record takes the id the table assigned and joins the list at its end, never set aside.
    record.id = static_cast<int>(written->id);
    record.bytx = kNotSetAside;
    timings_.Append(TimingOf(record));
    return true;
  }
  const int index = IndexOf(record.id);
  // A changed record is replaced in the list only when the table reports it stored as not set
  // aside and it is already listed; otherwise the list is left untouched.
  if (written->storedBytx == kNotSetAside && index >= 0) {
    timings_.Change(static_cast<std::size_t>(index), TimingOf(record));
  }
  return true;
}

bool ReminderStore::SaveAll(std::vector<ReminderRecord> &records) {
  table_.ClearError();
  if (!table_.IsOpen()) return table_.Fail(QStringLiteral("the reminder file is not open"));
  // What a failure must put back: added records are appended to the list, changed ones replaced
  // where they stand.
  const std::size_t countBefore = timings_.Count();
  std::vector<std::pair<std::size_t, ReminderTiming>> changedBefore;
  for (const ReminderRecord &record : records) {
    const int index = record.id > 0 ? IndexOf(record.id) : -1;
    if (index < 0) continue;
    const auto at = static_cast<std::size_t>(index);
    changedBefore.emplace_back(at, timings_.At(at));
  }
  // A copy of the records as handed in, since Save rewrites each record it saves.
  const std::vector<ReminderRecord> handedIn = records;
  if (!table_.BeginChange()) return false;
  bool saved = true;
  for (ReminderRecord &record : records) {
    if (!Save(record)) {
      saved = false;
      break;
    }
  }
  // A failed commit is handled like a failed save; the error text is read before the rollback, so
  // the reason returned is that of the failure.
  if (saved && table_.CommitChange()) return true;
  const QString reason = LastErrorText();
  table_.RollbackChange();
  timings_.Restore(countBefore, changedBefore);
  records = handedIn;
  return table_.Fail(reason);
}

bool ReminderStore::Delete(int id, DeleteScope scope) {
  table_.ClearError();
  switch (scope) {
    case DeleteScope::Selected: {
      // The table row goes first; a reminder not in memory, such as one set aside, is removed from
      // the table only.
      if (!table_.DeleteRow(id)) return false;
      const int index = IndexOf(id);
      if (index >= 0) timings_.Erase(static_cast<std::size_t>(index));
      return true;
    }
    case DeleteScope::All:
      if (!table_.DeleteAll()) return false;
      timings_.Clear();
      return true;
  }
  // Reached only for a scope value outside the two named ones.
  return false;
}

void ReminderStore::MarkExpired(int index, int id) {
  // The list marks the reminder only after the table write succeeds.
  if (table_.WriteExpired(id)) timings_.MarkExpired(index);
}

void ReminderStore::Snooze(int id, int minutes) {
  const ReminderTiming *r = timings_.Snooze(id, Now().AddMinutes(minutes));
  // A null result means the id is not in memory; nothing is then written.
  if (!r) return;
  // The snooze holds in memory for this run even when the table keeps the old moment: the
  // reminder comes back as asked, and only a restart would read the old moment again.
  static_cast<void>(table_.WriteRepeat(id, r->txdate));
}

ReminderRecord ReminderStore::LoadById(int id) {
  table_.ClearError();
  // A missing or unreadable row gives a default ReminderRecord.
  return table_.ReadById(id, kUseById).value_or(ReminderRecord());
}

void ReminderStore::FillList(ReminderRows &list) {
  // Rows come from table rows joined with memory through ForEachListed, so a table row with no
  // reminder in memory gets no row.
  ListRowMaker maker(Now(), timings_.Count());
  ForEachListed([&maker](ReminderRecord &r) { maker.Add(r); });
  maker.Finish(list);
}

bool ReminderStore::ListFromTable(ReminderRows &list) {
  table_.ClearError();
  if (!table_.IsOpen()) return false;
  QStringList present;
  // The count comes from the smallest index, a fraction of the table: cheaper than the pages a
  // list growing row by row fills and leaves behind.
  int count = 0;
  if (!table_.PresentColumns(&present) || !table_.CountRows(&count)) return false;
  ListRowMaker maker(Now(), static_cast<std::size_t>(std::max(count, 0)));
  // The true flag matches the look-only reads of LoadRows; rows go to the maker as they are read
  // and no record is kept.
  if (!table_.ReadRows(present, true, kUseList, Now(),
                       [&maker](ReminderRecord &r) { maker.Add(r); })) {
    return false;
  }
  maker.Finish(list);
  return true;
}

int ReminderStore::RefreshIcons(ReminderRows &list) {
  // One lookup table for the whole list keeps a long list from costing a scan per row.
  QHash<int, int> indexById;
  indexById.reserve(static_cast<qsizetype>(timings_.Count()));
  for (std::size_t i = 0; i < timings_.Count(); ++i) {
    indexById.insert(timings_.At(i).id, static_cast<int>(i));
  }
  // A row whose id is not in memory gets StatusIcon(-1). The return value is the number of rows
  // refreshed.
  for (ReminderRow &row : list) row.icon = StatusIcon(indexById.value(row.id, -1));
  return static_cast<int>(list.size());
}

void ReminderStore::WriteRow(ReminderRows &list, bool setIcon, int row, int id) {
  if (row < 0) {
    // A negative row means a reminder just added: its row is built from the last entry in memory,
    // where Save appends new reminders, and pushed to the end of the list.
    if (timings_.Count() == 0) return;
    const ReminderRecord last = Materialise(timings_.Count() - 1);
    ReminderRow fresh;
    FillRowTexts(last, fresh, kMemoryContentBytes);
    if (setIcon) fresh.icon = StatusIcon(static_cast<int>(timings_.Count()) - 1);
    list.push_back(std::move(fresh));
    return;
  }
  // A row index past the list is ignored.
  if (static_cast<std::size_t>(row) >= list.size()) return;
  ReminderRow &target = list[static_cast<std::size_t>(row)];
  // A row set aside is not in memory: draw it from the table, whose row alone holds the base
  // moment a "分~" loop shows.
  const std::optional<ReminderRecord> stored = table_.ReadById(id, kUseLoad);
  if (stored && stored->bytx != kNotSetAside) {
    FillRowTexts(*stored, target, 50);
    if (setIcon) target.icon = RowIcon::SetAside;
    return;
  }
  // Reached when the table row is not set aside or cannot be read; an id that is in neither place
  // leaves the row unchanged.
  const int index = IndexOf(id);
  if (index < 0) return;
  FillRowTexts(Materialise(static_cast<std::size_t>(index)), target, kMemoryContentBytes);
  if (setIcon) target.icon = StatusIcon(index);
}

bool ReminderStore::SetPaused(ReminderRows &list, int id, int row, PauseAction action) {
  table_.ClearError();
  const bool pause = action == PauseAction::Pause;
  // The table is written first and a failure changes nothing; a reminder not in memory is changed
  // in the table only and its row keeps its icon.
  if (!table_.WritePaused(id, pause)) return false;
  const int index = IndexOf(id);
  ReminderRow *target = row >= 0 && static_cast<std::size_t>(row) < list.size()
                            ? &list[static_cast<std::size_t>(row)]
                            : nullptr;
  if (index < 0) return true;
  const auto at = static_cast<std::size_t>(index);
  timings_.SetPaused(at, pause);
  if (pause) {
    // Pausing sets the icon directly, LunarPaused for nltx 1, else Paused, the same pick IconOf
    // makes.
    if (target) target->icon = timings_.At(at).nltx == 1 ? RowIcon::LunarPaused : RowIcon::Paused;
    return true;
  }
  if (target) target->icon = StatusIcon(index);
  // On resume a FreshMinutes loop may restart from now; when RestartFreshLoop reports it did, the
  // row's time cell follows the new txdate.
  if (timings_.RestartFreshLoop(at, Now()) && target) target->timeShown = timings_.At(at).txdate;
  return true;
}

int ReminderStore::RowOf(const ReminderRows &list, int id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == id) return static_cast<int>(i);
  }
  // -2, not -1, is returned when no row carries the id.
  return -2;
}

std::vector<ReminderRecord> ReminderStore::DueNow() { return DueAt(Now()); }

std::vector<ReminderRecord> ReminderStore::DueAt(DateTime moment) {
  return MaterialiseAll(timings_.DueAt(moment));
}

void ReminderStore::DueIndexesAt(qint64 second, std::vector<std::uint32_t> &due) {
  timings_.DueIndexesAt(second, due);
}

std::vector<ReminderRecord> ReminderStore::RemindersOnDate(DateTime date) {
  return MaterialiseAll(timings_.IndexesOnDate(date));
}

std::optional<qint64> ReminderStore::NextFiringToWakeFor(qint64 from, int *id) const {
  std::optional<qint64> earliest;
  for (std::size_t i = 0; i < timings_.Count(); ++i) {
    const ReminderTiming &timing = timings_.At(i);
    // Only reminders with hxdn set can wake the computer. Once one firing is found, the horizon
    // shrinks to the gap from `from` to it, so each later search covers only what could come
    // sooner; e.g. a find 3600 s after `from` limits the rest to 3600 s. The strict less-than
    // leaves a tie with the earlier reminder in the list.
    if (!timing.hxdn) continue;
    const qint64 horizon = earliest ? *earliest - from : kWakeHorizonSeconds;
    if (const auto next = NextFiring(timing, from, horizon, calendars_)) {
      if (!earliest || *next < *earliest) {
        earliest = next;
        if (id != nullptr) *id = timing.id;
      }
    }
  }
  return earliest;
}

int ReminderStore::CountWithWorkdayRule() const {
  int count = 0;
  for (std::size_t i = 0; i < timings_.Count(); ++i) {
    if (timings_.At(i).jjgz != WorkdayRule::None) ++count;
  }
  return count;
}

int ReminderStore::CountOnDate(DateTime date) const {
  return static_cast<int>(timings_.IndexesOnDate(date).size());
}

ReminderRecord ReminderStore::Materialise(std::size_t index) {
  // Goes through MaterialiseAll with one index; an empty result gives a default record.
  std::vector<ReminderRecord> one = MaterialiseAll({static_cast<std::uint32_t>(index)});
  return one.empty() ? ReminderRecord() : std::move(one.front());
}

std::vector<ReminderRecord> ReminderStore::MaterialiseAll(
    const std::vector<std::uint32_t> &indexes) {
  std::vector<ReminderRecord> result(indexes.size());
  for (std::size_t k = 0; k < indexes.size(); ++k) {
    // Each result starts as a default record holding only its id from memory, the key for both
    // lookups below.
    if (indexes[k] < timings_.Count()) result[k].id = timings_.At(indexes[k]).id;
  }
  // Should a row have gone or the file fail, the reminder still comes with its time and task.
  // A few reminders are looked up by id; many in one pass over the table.
  constexpr std::size_t kLookups = 64;
  // Above 64 wanted reminders one pass over the table replaces reads by id: 10 indexes mean 10
  // ReadById calls, 100 mean a single ForEachListed pass.
  if (indexes.size() > kLookups) {
    QHash<int, std::size_t> wanted;
    wanted.reserve(static_cast<qsizetype>(indexes.size()));
    // QHash::insert keeps the last position for a repeated id, so only that copy is filled from
    // the table; earlier copies keep just their id and, below, their timing.
    for (std::size_t k = 0; k < indexes.size(); ++k) wanted.insert(result[k].id, k);
    ForEachListed([&](ReminderRecord &row) {
      const auto found = wanted.constFind(row.id);
      if (found != wanted.constEnd()) result[found.value()] = std::move(row);
    });
  } else {
    for (ReminderRecord &record : result) {
      if (std::optional<ReminderRecord> row = table_.ReadById(record.id, kUseLoad)) {
        record = std::move(*row);
      }
    }
  }
  for (std::size_t k = 0; k < indexes.size(); ++k) {
    if (indexes[k] >= timings_.Count()) continue;
    // Whichever path read the row, the content is cut to the memory length and the in-memory
    // timing is laid over the table's fields.
    result[k].txnr = CutReminderContent(result[k].txnr, kMemoryContentBytes);
    ApplyTiming(timings_.At(indexes[k]), result[k]);
  }
  return result;
}

bool ReminderStore::ForEachListed(const std::function<void(ReminderRecord &)> &take) {
  return table_.ForEachRow([&](ReminderRecord &r) {
    const int index = IndexOf(r.id);
    // Table rows with no reminder in memory are skipped.
    if (index < 0) return;
    r.txnr = CutReminderContent(r.txnr, kMemoryContentBytes);
    ApplyTiming(timings_.At(static_cast<std::size_t>(index)), r);
    take(r);
  });
}

std::vector<ReminderRecord> ReminderStore::Records() {
  std::vector<ReminderRecord> all;
  all.reserve(timings_.Count());
  ForEachListed([&all](ReminderRecord &r) { all.push_back(std::move(r)); });
  return all;
}

bool ReminderStore::WriteLockDigest(const QString &digest) {
  return table_.WriteLockDigest(digest);
}

}  // namespace quellora
