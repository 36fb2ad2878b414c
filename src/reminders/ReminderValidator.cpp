/*
 * Checks a ReminderRecord before it is saved and answers the first problem found, as a
 * ReminderProblem. FieldOf turns a column name into the user's words, so each problem carries
 * both. kTextLimits ties each text column to its GBK byte limit, and it serves both CheckReminder
 * and ReminderTextLimit. CheckReminder runs the value checks in a fixed order: codes, numbers,
 * flags, working-day rule, dates, lunar date, weekday filter and text lengths. Only then does it
 * run the rules between fields, which carry the editor's message instead of an expected value.
 */
#include "reminders/ReminderValidator.h"

#include "common/Gbk.h"
#include "lunar/LunarCalendar.h"

#include <QRegularExpression>

#include <utility>

namespace quellora {
namespace {

// The pointer to member lets one loop read each text column from a record.
struct TextLimit {
  const char *column;
  int bytes;
  QString ReminderRecord::*member;
};

// As the table declares them: TEXT(20) and TEXT(255) count GBK bytes.
constexpr TextLimit kTextLimits[] = {
    {"nlsj", 20, &ReminderRecord::nlsj},  {"txlx", 20, &ReminderRecord::txlx},
    {"txgl", 20, &ReminderRecord::txgl},  {"txbt", 255, &ReminderRecord::txbt},
    {"txyy", 255, &ReminderRecord::txyy}, {"txwy", 255, &ReminderRecord::txwy},
    {"txcx", 255, &ReminderRecord::txcx},
};

// What each column a check names holds, as a user would call it.
QString FieldOf(const char *column) {
  static const std::pair<const char *, const char *> kFields[] = {
      {"txfs", "mode"},
      {"txrw", "task"},
      {"cfdw", "loop unit"},
      {"cfsj", "repeat interval"},
      {"xhcs", "repeat count"},
      {"tqsj", "advance"},
      {"gbsj", "close-after time"},
      {"gjys", "shutdown delay"},
      {"ksdate", "date"},
      {"jsdate", "end date"},
      {"nlsj", "lunar date"},
      {"txgl", "skipped weekdays"},
      {"txlx", "kind"},
      {"txbt", "title"},
      {"txyy", "sound file"},
      {"txwy", "web page"},
      {"txcx", "program"},
      {"qzzx", "force flag"},
      {"txjm", "protection flag"},
      {"txdz", "no-popup flag"},
      {"txzt", "paused flag"},
      {"nltx", "lunar flag"},
      {"gqtx", "expired flag"},
      {"jjgz", "working-day rule"},
      {"cqqx", "lateness limit"},
      {"hxdn", "wake flag"},
      {"tzfs", "display kind"},
  };
  // The search is linear. An unlisted column comes back as its own name, and ReminderProblemText
  // then prints the short form.
  for (const auto &[name, field] : kFields) {
    if (qstrcmp(name, column) == 0) return QLatin1String(field);
  }
  return QLatin1String(column);
}

ReminderProblem Value(const char *column, const QString &expected) {
  return ReminderProblem{QLatin1String(column), FieldOf(column), expected, QString()};
}

// IsRule tells the kinds apart only by a non-empty rule, so a Rule with an empty message reads as
// a value problem.
ReminderProblem Rule(const char *column, const QString &message) {
  return ReminderProblem{QLatin1String(column), FieldOf(column), QString(), message};
}

// Seconds in one of a loop unit's steps, at their longest.
qint64 SecondsPerStep(ReminderMode mode, LoopUnit unit) {
  // Outside a loop the repeat interval counts minutes.
  if (mode != ReminderMode::Loop) return 60;
  switch (unit) {
    case LoopUnit::Hours:
      return 3600;
    case LoopUnit::Days:
    case LoopUnit::DayCycle:
      return 86400;
    case LoopUnit::Weeks:
      return 7 * 86400;
    case LoopUnit::Months:
      // The longest month and the longest year are used, so the limit holds whichever month or
      // year a step spans.
      return 31 * 86400;
    case LoopUnit::Years:
      return 366 * 86400;
    default:
      // Minutes, FreshMinutes and any other unit count minutes.
      return 60;
  }
}

QString YearsText() {
  return QStringLiteral("from %1 to %2").arg(kFirstCalendarYear).arg(kLastCalendarYear);
}

bool MomentInYears(DateTime moment) { return InCalendarYears(moment.Year()); }

}  // namespace

int MostRepeatInterval(ReminderMode mode, LoopUnit unit) {
  // For example, Hours gives 2147483647 / 3600 = 596523 and Days gives 24855. Minutes gives
  // 35791394.
  return static_cast<int>(kMostSpanSeconds / SecondsPerStep(mode, unit));
}

std::optional<ReminderProblem> CheckLunarDate(const QString &nlsj, const LunarCalendar &calendar) {
  static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}-[01]$"));
  const LunarParts parts = ParseLunarParts(nlsj);
  // Both the pattern and ParseLunarParts must accept the text.
  if (!pattern.match(nlsj).hasMatch() || !parts.valid) {
    return Value("nlsj", QStringLiteral("a lunar date Y-M-D-L (L 1 for a leap month, else 0)"));
  }
  if (!InCalendarYears(parts.year) || parts.month < 1 || parts.month > 12) {
    return Value("nlsj",
                 QStringLiteral("a lunar year %1 and a month from 1 to 12").arg(YearsText()));
  }
  const bool leap = parts.leap == 1;
  // A leap flag of 1 needs the year's leap month to be the month named.
  if (leap && calendar.LeapMonth(parts.year) != parts.month) {
    return Value("nlsj", QStringLiteral("a leap month that the lunar year has"));
  }
  const int days = calendar.MonthDays(parts.year, parts.month, leap);
  if (parts.day < 1 || parts.day > days) {
    return Value("nlsj", QStringLiteral("a day from 1 to %1 of that lunar month").arg(days));
  }
  return std::nullopt;
}

int ReminderTextLimit(const QString &column) {
  for (const TextLimit &limit : kTextLimits) {
    if (column == QLatin1String(limit.column)) return limit.bytes;
  }
  return 0;
}

std::optional<ReminderProblem> CheckReminder(const ReminderRecord &r,
                                             const LunarCalendar &calendar) {
  const int mode = static_cast<int>(r.txfs);
  const int task = static_cast<int>(r.txrw);
  const int unit = static_cast<int>(r.cfdw);
  const bool loop = r.txfs == ReminderMode::Loop;
  // The raw integers are compared, so an out-of-range value stored in the enum is caught before
  // any enum comparison relies on it.
  if (mode < 0 || mode > 5) return Value("txfs", QStringLiteral("a mode code from 0 to 5"));
  if (task < 0 || task > 5) return Value("txrw", QStringLiteral("a task code from 0 to 5"));
  // Outside a loop the unit is not used; the editor leaves it at its first choice.
  if (unit < (loop ? 1 : 0) || unit > 8) {
    return Value("cfdw", QStringLiteral("a unit code from 1 to 8"));
  }
  const struct {
    const char *column;
    int value;
    int most;
  } numbers[] = {
      {"cfsj", r.cfsj, MostRepeatInterval(r.txfs, r.cfdw)},
      {"xhcs", r.xhcs, kMostRepeatCount},
      {"tqsj", r.tqsj, kMostAdvanceMinutes},
      {"gbsj", r.gbsj, kMostBoxSeconds},
      {"gjys", r.gjys, kMostBoxSeconds},
      {"cqqx", r.cqqx, kMostLateLimitMinutes},
  };
  // Each number must lie in 0..most. The cfsj limit follows mode and unit, so a loop in Hours
  // allows up to 596523.
  for (const auto &n : numbers) {
    if (n.value < 0 || n.value > n.most) {
      return Value(n.column, QStringLiteral("a whole number from 0 to %1").arg(n.most));
    }
  }
  // The flags the program sets or acts on; the ones it only carries keep what they hold.
  const struct {
    const char *column;
    int value;
  } flags[] = {
      {"qzzx", r.qzzx}, {"txjm", r.txjm}, {"txdz", r.txdz}, {"txzt", r.txzt},
      {"nltx", r.nltx}, {"gqtx", r.gqtx}, {"hxdn", r.hxdn}, {"tzfs", r.tzfs},
  };
  for (const auto &flag : flags) {
    if (flag.value != 0 && flag.value != 1) return Value(flag.column, QStringLiteral("0 or 1"));
  }
  if (r.jjgz == WorkdayRule::Unknown) {
    return Value("jjgz",
                 QStringLiteral("a working-day rule code from 0 to %1").arg(kLastWorkdayRule));
  }
  // Both moments must lie in the calendar's years. A jsdate equal to ksdate passes.
  if (!MomentInYears(r.ksdate)) {
    return Value("ksdate", QStringLiteral("a date in the years %1").arg(YearsText()));
  }
  if (!MomentInYears(r.jsdate)) {
    return Value("jsdate", QStringLiteral("a date in the years %1").arg(YearsText()));
  }
  if (IsEarlier(r.jsdate, r.ksdate)) {
    return Value("jsdate", QStringLiteral("a moment not before the reminder's own"));
  }
  // The lunar text is checked only when nltx is set.
  if (r.nltx != 0) {
    if (auto problem = CheckLunarDate(r.nlsj, calendar)) return problem;
  }
  static const QRegularExpression weekdays(QStringLiteral("^[1-7](-[1-7])*$"));
  // An empty txgl means no filter. Otherwise it is digits joined by '-', such as "2-3-4", and the
  // pattern also accepts repeats such as "1-1".
  if (!r.txgl.isEmpty() && !weekdays.match(r.txgl).hasMatch()) {
    return Value("txgl", QStringLiteral("weekday numbers 1 (Sunday) to 7 joined by '-'"));
  }
  // Bits 1 to 7, one per weekday.
  if (WeekdayFilterMask(r.txgl) == 0xFE) {
    return Value("txgl", QStringLiteral("at least one weekday left to fire on, not all seven"));
  }
  for (const TextLimit &limit : kTextLimits) {
    // The first column over its limit, in table order, is the one reported.
    if (GbkByteCount(r.*limit.member) > limit.bytes) {
      return Value(limit.column, QStringLiteral("at most %1 bytes (GBK)").arg(limit.bytes));
    }
  }

  // These rules between fields run only once every value check has passed, and the first that
  // fails wins. Their messages are shown as they stand.
  if (loop && r.cfsj <= 0) return Rule("cfsj", QStringLiteral("循环提醒方式的重复时间必须大于0！"));
  if (loop && r.nltx != 0) {
    return Rule("nlsj", QStringLiteral("提醒方式为[循环]时，不支持农历日期！"));
  }
  if (loop && r.txrw != ReminderTask::Remind) {
    return Rule("txrw", QStringLiteral("循环提醒方式只支持提醒任务！"));
  }
  // The comparison uses unit codes: any code above Minutes is refused outside a loop.
  if (!loop && unit > static_cast<int>(LoopUnit::Minutes)) {
    return Rule(
        "cfdw",
        QStringLiteral("提醒方式为[%1]时,只支持默认重复时间单位[分]!").arg(ModeText(r.txfs)));
  }
  if (!WorkdayRuleFits(r.jjgz, r.txfs)) {
    return Rule("jjgz", QStringLiteral("提醒方式为[%1]时，不支持节假日选项[%2]！")
                            .arg(ModeText(r.txfs), WorkdayRuleText(r.jjgz)));
  }
  // Forced execution is allowed only for tasks from Shutdown to Restart in the enum's order.
  if (r.qzzx != 0 && (r.txrw < ReminderTask::Shutdown || r.txrw > ReminderTask::Restart)) {
    return Rule("qzzx", QStringLiteral("强制执行选项只支持[关机]、[注销]、[重启]任务！"));
  }
  return std::nullopt;
}

QString ReminderProblemText(const ReminderProblem &problem) {
  if (problem.IsRule()) return problem.rule;
  // A column missing from FieldOf's table has a field equal to its name, so it is named once.
  if (problem.field == problem.column) {
    return QStringLiteral("invalid %1: expected %2").arg(problem.column, problem.expected);
  }
  // For example, an early jsdate gives "invalid end date (jsdate): expected a moment not before
  // the reminder's own".
  return QStringLiteral("invalid %1 (%2): expected %3")
      .arg(problem.field, problem.column, problem.expected);
}

}  // namespace quellora
