/*
 * Turns reminders into the rows of the list page. IconOf judges a reminder's status icon from its
 * timing fields at a given moment. FillRowTexts and FillRowCell copy what a row's cells are made
 * of, and the ReminderRow methods build the cell texts only when asked, with stars for a protected
 * reminder. ListRowMaker collects rows in the order they are added, each with a sort key, and
 * Finish puts them in key order in place before handing the vector over; every Add must come
 * before the single Finish.
 */
#include "reminders/ReminderRows.h"

#include <QLatin1Char>
#include <QLatin1String>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace quellora {
namespace {

// Masks that replace the date, time and content cells of a protected (txjm 1) row; every protected
// row shares these three strings.
const QString kProtectedDate = QStringLiteral("****-**-**");
const QString kProtectedTime = QStringLiteral("**:**:**");
const QString kProtectedText = QStringLiteral("********");

// Written once for both ReminderTiming and ReminderRecord, so it may read only fields both types
// have. The checks run in a fixed order: set-aside beats paused, and paused beats every moment
// test.
template <typename Reminder>
RowIcon IconOf(const Reminder &r, DateTime now) {
  if (r.bytx != kNotSetAside) return RowIcon::SetAside;
  // Adding 4 moves each of the first four icons to its lunar twin, e.g. Paused (3) becomes
  // LunarPaused (7); SetAside and the Active returned for an unknown txzt never get the shift.
  const int lunar = r.nltx == 1 ? 4 : 0;
  const auto icon = [lunar](RowIcon base) {
    return static_cast<RowIcon>(static_cast<int>(base) + lunar);
  };
  if (r.txzt == kPaused) return icon(RowIcon::Paused);
  if (r.txzt != kNotPaused) return RowIcon::Active;
  // Compares at whole-second resolution through the sign of ElapsedUnits; a moment equal to now
  // gives 0 and counts as false.
  const auto before = [now](DateTime x) { return ElapsedUnits(now, x, IntervalUnit::Seconds) < 0; };
  // plain is Repeating for any positive cfsj and Active for 0 or less; pending is Repeating while
  // txdate still passes the test, else Expired.
  const RowIcon plain = r.cfsj < 1 ? RowIcon::Active : RowIcon::Repeating;
  const RowIcon pending = before(r.txdate) ? RowIcon::Repeating : RowIcon::Expired;
  // With a date range, jsdate decides first: while it passes, a pending repeat shows Repeating
  // only if txdate also passes; once it fails, only a pending repeat can avoid Expired, through
  // pending.
  if (r.HasDateRange()) {
    if (before(r.jsdate)) {
      if (r.cftx == kRepeatPending && before(r.txdate)) return icon(RowIcon::Repeating);
      return icon(plain);
    }
    return icon(r.cftx != kRepeatPending ? RowIcon::Expired : pending);
  }
  if (r.cftx == kRepeatPending) {
    if (r.txfs == ReminderMode::Once) return icon(pending);
    // A repeat whose moment passed without an interval is over (EndFinishedRepeat).
    return icon(before(r.txdate) || r.cfsj != 0 ? RowIcon::Repeating : RowIcon::Active);
  }
  // A Once reminder with no pending repeat turns Expired once ksdate fails the test; every other
  // mode shows plain.
  if (r.txfs == ReminderMode::Once) return icon(before(r.ksdate) ? plain : RowIcon::Expired);
  return icon(plain);
}

// What the third cell of a row shows: the mode and the task or the content's first bytes.
void FillRowCell(const ReminderRecord &r, ReminderRow &row, int contentBytes) {
  // Only the parts are stored; AppendRowText makes the text when the cell is drawn. Content is cut
  // to contentBytes and kept only for a Remind task, since any other task shows its name instead.
  row.mode = r.txfs;
  row.task = r.txrw;
  row.unit = r.cfdw;
  row.repeat = r.cfsj;
  row.rule = r.jjgz;
  row.lateLimit = r.cqqx;
  row.wake = r.hxdn != 0;
  row.notify = r.tzfs == kShowAsNotification;
  row.content =
      r.txrw == ReminderTask::Remind ? CutReminderContent(r.txnr, contentBytes) : QString();
}

// The bracketed mode, then the task or the content, added to `text`.
void AppendRowText(QString &text, ReminderMode mode, ReminderTask task, int repeat, LoopUnit unit,
                   const QString &content) {
  const QString modeText = ModeText(mode);
  const QString tail = task != ReminderTask::Remind ? TaskText(task) : content;
  // The extra 16 leaves room for the brackets and a loop's number and unit, so the appends below
  // usually fit one allocation.
  text.reserve(text.size() + modeText.size() + tail.size() + 16);
  text += QLatin1Char('(');
  text += modeText;
  // Only a Loop shows its interval: mode text M, repeat 5 and unit text U give "(M)[5U]" then the
  // tail; any other mode gives "(M)" then the tail.
  if (mode == ReminderMode::Loop) {
    text += QLatin1String(")[");
    text += QString::number(repeat);
    text += UnitText(unit);
    text += QLatin1Char(']');
  } else {
    text += QLatin1Char(')');
  }
  text += tail;
}

}  // namespace

// Both overloads share IconOf, so a record read from the table and its timing in memory are judged
// alike.
RowIcon IconAt(const ReminderTiming &timing, DateTime now) { return IconOf(timing, now); }
RowIcon IconAt(const ReminderRecord &record, DateTime now) { return IconOf(record, now); }

// A starred row sets only id and starred and returns; its other fields keep whatever they held,
// since every cell shows stars.
void FillRowTexts(const ReminderRecord &r, ReminderRow &row, int contentBytes) {
  row.id = r.id;
  row.starred = r.txjm == 1;
  if (row.starred) return;
  row.lunarDate = r.nltx == 1;
  if (row.lunarDate) {
    // Keeps at most the first three dash-separated parts of nlsj, e.g. "a-b-c-d" becomes "a-b-c";
    // a string with fewer parts stays whole.
    row.lunarDay = r.nlsj.split(QLatin1Char('-')).mid(0, 3).join(QLatin1Char('-'));
  } else {
    row.dateShown = r.ksdate;
  }
  row.timeShown = r.ksdate;
  // A Loop in unit FreshMinutes shows its base moment txdate in both cells, overriding the ksdate
  // set above and dropping the lunar day even for a lunar reminder.
  if (r.txfs == ReminderMode::Loop && r.cfdw == LoopUnit::FreshMinutes) {
    row.lunarDate = false;
    row.dateShown = r.txdate;
    row.timeShown = r.txdate;
  }
  FillRowCell(r, row, contentBytes);
}

// The same text ReminderRow::Text gives, built straight from a record without making a row.
QString RowContentText(const ReminderRecord &r, int contentBytes) {
  if (r.txjm == 1) return kProtectedText;
  QString text;
  AppendRowText(
      text, r.txfs, r.txrw, r.cfsj, r.cfdw,
      r.txrw == ReminderTask::Remind ? CutReminderContent(r.txnr, contentBytes) : QString());
  return text;
}

QString ReminderRow::DateText() const {
  if (starred) return kProtectedDate;
  return lunarDate ? lunarDay : FormatDateTime(dateShown, DateTimeFormat::Date);
}

QString ReminderRow::TimeText() const {
  return starred ? kProtectedTime : FormatDateTime(timeShown, DateTimeFormat::Time);
}

QString ReminderRow::Text() const {
  if (starred) return kProtectedText;
  QString text;
  AppendRowText(text, mode, task, repeat, unit, content);
  return text;
}

void ReminderRow::AppendText(QString &text) const {
  if (starred) {
    text += kProtectedText;
  } else {
    AppendRowText(text, mode, task, repeat, unit, content);
  }
}

// Reserving the expected count lets Add seldom reallocate; a wrong guess costs only a grow or some
// spare room.
ListRowMaker::ListRowMaker(DateTime now, std::size_t expected) : now_(now) {
  made_.reserve(expected);
  keys_.reserve(expected);
}

void ListRowMaker::Add(const ReminderRecord &r) {
  ReminderRow row;
  row.id = r.id;
  row.starred = r.txjm == 1;
  if (!row.starred) {
    row.dateShown = r.txdate;
    row.timeShown = r.txdate;
    FillRowCell(r, row, kMemoryContentBytes);
  }
  // Every row of one list is judged at the maker's single moment now_.
  row.icon = IconOf(r, now_);
  // The key is the moment the cells show, in seconds; a protected row gets the smallest qint64, so
  // the stable sort puts all protected rows first in the order they were added. The second member
  // is the row's position in made_.
  keys_.emplace_back(row.starred ? std::numeric_limits<qint64>::min() : r.txdate.TotalSeconds(),
                     made_.size());
  made_.push_back(std::move(row));
}

void ListRowMaker::Finish(ReminderRows &list) {
  // The rows are moved into their places along the cycles of the order, so that a long list is
  // never held twice.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  // Place k takes the row made at keys_[k].second; a place that has its row points at itself.
  for (std::size_t start = 0; start < keys_.size(); ++start) {
    // Example: sorted sources [2,0,1]. From start 0 the first row is saved, place 0 takes row 2,
    // place 2 takes row 1, and since keys_[1] points at 0 the loop stops and place 1 gets the
    // saved row 0. Each place now points at itself, so starts 1 and 2 are skipped.
    if (keys_[start].second == start) continue;
    ReminderRow first = std::move(made_[start]);
    std::size_t place = start;
    while (keys_[place].second != start) {
      const std::size_t next = keys_[place].second;
      made_[place] = std::move(made_[next]);
      keys_[place].second = place;
      place = next;
    }
    made_[place] = std::move(first);
    keys_[place].second = place;
  }
  // Assigning an empty vector frees the keys' memory before the list takes the rows.
  keys_ = {};
  list = std::move(made_);
}

}  // namespace quellora
