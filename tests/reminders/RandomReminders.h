/*
 * Builds a list of reminder records for randomized tests, drawing every field from the caller's
 * mt19937 engine so that the same seed and start give the same records. Ids run from 1 to count.
 * Only records of Loop mode get a loop unit and a repeating flag; other modes may instead carry a
 * pending repeat moment up to two hours after start. Monthly and yearly records sometimes get a
 * lunar anchor taken from start's lunar date.
 */
#pragma once

#include "common/DateTime.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderRecord.h"

#include <QString>

#include <random>
#include <vector>

namespace quellora::test {

// Records built to fire often inside a short span, in every mode and unit, a third of them with
// a working-day rule that fits their mode.
inline std::vector<ReminderRecord> RandomRecords(std::mt19937 &random, int count, DateTime start,
                                                 const LunarCalendar &calendar) {
  std::vector<ReminderRecord> records;
  // Each draw includes both ends. A new distribution per call still consumes the shared engine, so
  // the order of draws fixes the output.
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  for (int i = 0; i < count; ++i) {
    ReminderRecord r;
    r.id = i + 1;
    r.txfs = static_cast<ReminderMode>(pick(0, 5));
    // Moments on a coarse grid so that seconds line up and things really fire.
    r.ksdate = start.AddSeconds(pick(-3 * 86400 / 30, 86400 / 30) * 30 + pick(0, 1) * pick(0, 59));
    // One record in four ends between an hour before and ten hours after its start; the rest end
    // where they start.
    r.jsdate = pick(0, 3) == 0 ? r.ksdate.AddMinutes(pick(-60, 600)) : r.ksdate;
    r.txdate = r.ksdate;
    r.tqsj = pick(0, 3) == 0 ? pick(1, 30) : 0;
    r.cfsj = pick(0, 2) == 0 ? 0 : pick(1, 20);
    r.xhcs = pick(0, 1) == 0 ? 0 : pick(1, 3);
    r.txzt = pick(0, 9) == 0 ? 1 : 0;
    r.bytx = pick(0, 30) == 0 ? 1 : 0;
    if (pick(0, 4) == 0)
      r.txgl = QString::number(pick(1, 7)) + QStringLiteral("-") + QString::number(pick(1, 7));
    if (r.txfs == ReminderMode::Loop) {
      r.cftx = pick(0, 9) == 0 ? 0 : 1;
      r.cfdw = static_cast<LoopUnit>(pick(1, 9));
      r.cfsj = pick(0, 20) == 0 ? 0 : pick(1, 20);
      // The fresh flag is set only for the fresh-minutes unit, and then one time in four.
      r.freshLoop = r.cfdw == LoopUnit::FreshMinutes && pick(0, 3) == 0;
    } else if (pick(0, 5) == 0) {
      r.cftx = 1;
      r.txdate = start.AddSeconds(pick(0, 7200));
    }
    if ((r.txfs == ReminderMode::Monthly || r.txfs == ReminderMode::Yearly) && pick(0, 9) == 0) {
      r.nltx = 1;
      // The lunar day is start's own or the one after it, and the leap flag is written as 1 or 0
      // in the fourth field.
      const auto lunar = calendar.ToLunar(SolarDate{start.Year(), start.Month(), start.Day()});
      r.nlsj = QStringLiteral("%1-%2-%3-%4")
                   .arg(lunar->year)
                   .arg(lunar->month)
                   .arg(lunar->day + pick(0, 1))
                   .arg(lunar->leap ? 1 : 0);
    }
    if (pick(0, 2) == 0) {
      // Drawn for a third of the records; a drawn rule that does not fit the mode is reset to
      // None, so fewer records end up keeping one.
      r.jjgz = WorkdayRuleOf(pick(1, kLastWorkdayRule));
      if (!WorkdayRuleFits(r.jjgz, r.txfs)) r.jjgz = WorkdayRule::None;
    }
    records.push_back(r);
  }
  return records;
}

}  // namespace quellora::test
