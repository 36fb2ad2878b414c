#pragma once

// The reminder set the benchmarks share, so that their figures speak of the same reminders.
#include "common/DateTime.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "reminders/ReminderRecord.h"

#include <QString>
#include <QVariant>

#include <random>
#include <vector>

namespace quellora {

// The benchmarks' moment: the mixed reminders lie around it.
inline const DateTime kMixedStart = DateTime::FromParts(2026, 3, 2, 0, 0, 0);

// Mixed reminders as people keep them: one-off, daily, weekly, monthly, yearly and loops, a
// tenth of the monthly and yearly ones by lunar date, times spread over the day.
inline std::vector<ReminderRecord> MixedReminders(int count) {
  std::mt19937 random(42);
  const auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  std::vector<ReminderRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    ReminderRecord r;
    r.id = i + 1;
    r.txfs = static_cast<ReminderMode>(pick(0, 5));
    r.ksdate = kMixedStart.AddDays(pick(-400, 400)).AddSeconds(pick(0, 86399));
    r.jsdate = pick(0, 9) == 0 ? r.ksdate.AddDays(pick(1, 60)) : r.ksdate;
    r.txdate = r.ksdate;
    r.txnr = QStringLiteral("提醒内容 %1").arg(i);
    r.txbt = r.txnr;
    r.txlx = QStringLiteral("普通提醒");
    if (pick(0, 4) == 0) r.tqsj = pick(1, 30);
    if (pick(0, 3) == 0) r.cfsj = pick(1, 30);
    if (pick(0, 5) == 0) r.txgl = QStringLiteral("1-7");
    if (r.txfs == ReminderMode::Loop) {
      r.cftx = 1;
      r.cfdw = static_cast<LoopUnit>(pick(0, 1) == 0 ? 1 : pick(2, 8));
      r.cfsj = pick(1, 120);
    }
    if (r.txfs == ReminderMode::Monthly || r.txfs == ReminderMode::Yearly || pick(0, 9) == 0) {
      if (pick(0, 3) == 0 || r.txfs < ReminderMode::Monthly) {
        r.nltx = 1;
        r.txfs = pick(0, 1) == 0 ? ReminderMode::Monthly : ReminderMode::Yearly;
        r.nlsj = QStringLiteral("2025-%1-%2-0").arg(pick(1, 12)).arg(pick(1, 30));
      }
    }
    records.push_back(r);
  }
  return records;
}

// The same reminders, each given a working-day rule that fits its mode, the rules taken in turn:
// daily reminders and loops keep to working days or skip days off; weekly, monthly and yearly
// ones skip days off or move to the previous or next working day.
inline std::vector<ReminderRecord> WithWorkdayRules(std::vector<ReminderRecord> records) {
  int turn = 0;
  for (ReminderRecord &r : records) {
    ++turn;
    switch (r.txfs) {
      case ReminderMode::Daily:
      case ReminderMode::Loop:
        r.jjgz = turn % 2 == 0 ? WorkdayRule::WorkdaysOnly : WorkdayRule::SkipDaysOff;
        break;
      case ReminderMode::Weekly:
      case ReminderMode::Monthly:
      case ReminderMode::Yearly:
        r.jjgz = turn % 3 == 0   ? WorkdayRule::SkipDaysOff
                 : turn % 3 == 1 ? WorkdayRule::PreviousWorkday
                                 : WorkdayRule::NextWorkday;
        break;
      default:
        break;
    }
  }
  return records;
}

// Writes `count` mixed reminders into a fresh reminder file at `path`, with working-day rules
// when asked. False when it cannot.
inline bool WriteMixedReminders(const QString &path, int count, bool withRules = false) {
  QString error;
  if (!WriteDatabaseTemplate(DataSet::Reminders, path, QString(), &error)) return false;
  DbConnection db;
  if (!db.OpenAccessFile(path)) return false;
  db.BeginTransaction();
  const std::vector<ReminderRecord> records =
      withRules ? WithWorkdayRules(MixedReminders(count)) : MixedReminders(count);
  for (const ReminderRecord &r : records) {
    db.Execute(
        QStringLiteral("insert into txsj (ksdate,jsdate,nlsj,tqsj,cfsj,txfs,txrw,txzt,"
                       "txlx,txbt,txnr,txgl,nltx,cfdw,xhcs,bytx,txdate,cftx,gqtx,txjm,"
                       "jjgz) values (?,?,?,?,?,?,0,0,?,?,?,?,?,?,0,0,?,?,0,0,?)"),
        {QVariant::fromValue(r.ksdate), QVariant::fromValue(r.jsdate), r.nlsj, r.tqsj, r.cfsj,
         static_cast<int>(r.txfs), r.txlx, r.txbt, r.txnr, r.txgl, r.nltx, static_cast<int>(r.cfdw),
         QVariant::fromValue(r.txdate), r.cftx, static_cast<int>(r.jjgz)});
  }
  return db.CommitTransaction();
}

}  // namespace quellora
