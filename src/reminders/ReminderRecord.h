#pragma once

#include "common/DateTime.h"

#include <QString>

#include <cstdint>

namespace quellora {

// Mode codes (txfs); the numbers are the stored ones.
enum class ReminderMode : int {
  Once = 0,
  Daily = 1,
  Weekly = 2,
  Monthly = 3,
  Yearly = 4,
  Loop = 5,
};

// Task codes (txrw).
enum class ReminderTask : int {
  Remind = 0,
  Shutdown = 1,
  Logoff = 2,
  Restart = 3,
  MonitorOff = 4,
  Lock = 5,
};

// Loop unit codes (cfdw).
enum class LoopUnit : int {
  Minutes = 1,
  Hours = 2,
  Days = 3,
  Weeks = 4,
  Months = 5,
  Years = 6,
  DayCycle = 7,
  FreshMinutes = 8,
};

// Working-day rule codes (jjgz): how a reminder keeps to China's working days. A stored code
// outside the table reads as kUnknown, which the checks refuse and the rules take as None.
enum class WorkdayRule : std::int8_t {
  Unknown = -1,
  None = 0,
  WorkdaysOnly = 1,     // fires only on working days (daily reminders and loops)
  SkipDaysOff = 2,      // does not fire on a holiday's day off (every mode but once)
  PreviousWorkday = 3,  // an occurrence on a day off moves to the working day before it
  NextWorkday = 4,      // … or to the working day after it (weekly, monthly, yearly)
};
inline constexpr int kLastWorkdayRule = 4;
// The rule as the stored number gives it.
WorkdayRule WorkdayRuleOf(int code);
// Whether the rule can be set for a reminder of the mode.
bool WorkdayRuleFits(WorkdayRule rule, ReminderMode mode);
// The rule the schedule applies: the stored one when it fits the mode, else none.
inline WorkdayRule EffectiveWorkdayRule(WorkdayRule rule, ReminderMode mode) {
  return WorkdayRuleFits(rule, mode) ? rule : WorkdayRule::None;
}

// How a reminder shows (tzfs): the popup window, or a desktop notification where the desktop
// has a notification server with buttons.
inline constexpr int kShowInPopup = 0;
inline constexpr int kShowAsNotification = 1;

// The longest lateness limit (cqqx), in minutes: a year.
inline constexpr int kMostLateLimitMinutes = 366 * 24 * 60;

// Pause codes (txzt); the numbers are the stored ones. kPopupExpired marks only the popup's copy
// of a reminder that expired as it fired; no stored row is given it.
inline constexpr int kNotPaused = 0;
inline constexpr int kPaused = 1;
inline constexpr int kPopupExpired = 2;

// Repeat codes (cftx): whether a repeat is pending at txdate.
inline constexpr int kNoRepeatPending = 0;
inline constexpr int kRepeatPending = 1;

// Set-aside codes (bytx). A load puts the rows set aside with kSetAside back; a row with any
// other code but kNotSetAside stays aside.
inline constexpr int kNotSetAside = 0;
inline constexpr int kSetAside = 1;

// Bytes of content kept in memory; the full text stays in the table.
inline constexpr int kMemoryContentBytes = 60;

// The first `bytes` GBK bytes of a content, cut on a character boundary.
QString CutReminderContent(const QString &text, int bytes);
// The first 60 GBK bytes of a content, cut on a character boundary: the title the editor stores.
QString ReminderTitleOf(const QString &content);

// Whether moment `a` is not earlier than `b`, to the second, as the reminder rules compare.
inline bool NotBefore(DateTime a, DateTime b) {
  return ElapsedUnits(a, b, IntervalUnit::Seconds) >= 0;
}

// One reminder: the columns of txsj the program uses, plus in-memory state. Field names are the
// column names so that the table, the record and the rules read alike.
struct ReminderRecord {
  int id = 0;
  DateTime ksdate;
  DateTime jsdate;
  QString nlsj;
  int qzzx = 0;
  int gjys = 0;
  int tqsj = 0;
  int cfsj = 0;
  ReminderMode txfs = ReminderMode::Once;
  ReminderTask txrw = ReminderTask::Remind;
  int txzt = 0;
  int txjh = 0;
  QString txlx;
  QString txbt;
  int txjm = 0;
  QString txnr;  // in the list: the first 60 bytes only
  QString txyy;
  QString txwy;
  QString txcx;
  QString txgl;
  int nltx = 0;
  int txdz = 0;
  int jmtx = 0;
  int gzjd = 0;
  int gbsj = 0;
  LoopUnit cfdw = LoopUnit{0};
  int xhcs = 0;
  int firings = 0;  // firings counted against xhcs; never stored
  int bytx = 0;
  DateTime txdate;
  int cftx = 0;
  int gqtx = 0;
  WorkdayRule jjgz = WorkdayRule::None;
  // Minutes after its moment beyond which a reminder found late is not delivered but listed as
  // skipped in the summary of missed reminders; 0 never cancels.
  int cqqx = 0;
  int hxdn = 0;  // 1: the computer is woken from sleep for it
  int tzfs = 0;  // how it shows: kShowInPopup or kShowAsNotification
  // Set when a save moved the base of a "分~" loop to the moment of saving: the loop must not
  // fire in that same second. Kept per loop so one save cannot silence another loop.
  bool freshLoop = false;

  bool HasDateRange() const { return ksdate.Value() != jsdate.Value(); }
  bool IsLunar() const { return nltx != 0; }
};

// What every new reminder starts with, wherever it is made (the editor, the command line, the
// session bus, an old data file, a calendar file): its kind, the shutdown countdown and the loop
// unit. The maker sets the moment and whatever else it was given.
inline constexpr char kPlainReminderKind[] = "普通提醒";  // txlx, UTF-8
inline constexpr int kNewShutdownDelay = 30;              // gjys, seconds
ReminderRecord NewReminderDefaults();

// What the timing rules need of a record's texts (the weekday filter txgl and the lunar date
// nlsj), parsed once when the record is taken into memory instead of every second. Only the
// lunar month, day and leap flag take part in the rules, and each is kept in as few bits as
// keep every comparison the same: a month outside 1..12 or a leap flag other than 0 or 1 never
// matches, a day above 30 acts as the month's last day and one below 1 never matches.
struct RecordTraits {
  std::uint8_t skipWeekdays = 0;  // bits 1..7
  struct LunarRule {
    bool valid = false;
    std::int8_t month = 0;  // 0: matches no month
    std::int8_t day = 0;    // 0..31
    std::int8_t leap = 0;   // 0, 1, or 2 for any other stored value
  } lunar;
};

// The part of a reminder every timing rule reads and the periodic check moves on: what the
// program keeps in memory for each reminder while it runs. The texts stay in the table and are
// read when a reminder fires or is shown. Field names are the column names, as in ReminderRecord.
struct ReminderTiming {
  DateTime ksdate;
  DateTime jsdate;
  DateTime txdate;
  int id = 0;
  int tqsj = 0;
  int cfsj = 0;
  ReminderMode txfs = ReminderMode::Once;
  ReminderTask txrw = ReminderTask::Remind;
  int txzt = 0;
  int txjm = 0;
  int nltx = 0;
  LoopUnit cfdw = LoopUnit{0};
  int xhcs = 0;
  int firings = 0;
  int bytx = 0;
  int cftx = 0;
  int gqtx = 0;
  RecordTraits traits;
  WorkdayRule jjgz = WorkdayRule::None;
  bool hxdn = false;
  bool freshLoop = false;

  bool HasDateRange() const { return ksdate.Value() != jsdate.Value(); }
  bool IsLunar() const { return nltx != 0; }
};

// The timing part of a record, its traits parsed.
ReminderTiming TimingOf(const ReminderRecord &record);
// Puts the timing part back over a record read from the table: the state the check moved on in
// memory wins over what the table holds.
void ApplyTiming(const ReminderTiming &timing, ReminderRecord &record);

// Weekdays (1 Sunday … 7 Saturday) listed in a txgl filter, as bits 1..7.
std::uint8_t WeekdayFilterMask(const QString &txgl);
inline bool WeekdayFiltered(std::uint8_t mask, int weekday) {
  return weekday >= 1 && weekday <= 7 && (mask & (1u << weekday)) != 0;
}

// nlsj split into year, month, day, leap; valid only with exactly four parts.
struct LunarParts {
  bool valid = false;
  int year = 0;
  int month = 0;
  int day = 0;
  int leap = 0;
};
LunarParts ParseLunarParts(const QString &nlsj);

// The texts of the codes; a code outside the table gives no text.
QString ModeText(ReminderMode mode);
QString TaskText(ReminderTask task);
QString UnitText(LoopUnit unit);
// The rule in plain words, as the editor offers it ("" for an unknown code).
QString WorkdayRuleText(WorkdayRule rule);

}  // namespace quellora
