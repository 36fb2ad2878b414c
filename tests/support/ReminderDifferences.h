#pragma once

#include "reminders/ReminderColumns.h"
#include "reminders/ReminderRecord.h"

#include <QStringList>

namespace quellora::test {

// The columns where two records differ among those a save writes, as "name: a != b".
inline QStringList SavedDifferences(const ReminderRecord &a, const ReminderRecord &b) {
  QStringList differences;
  for (const ReminderColumn &column : ReminderColumns()) {
    if ((column.uses & kUseSave) == 0) continue;
    const QString x = ReminderColumnValue(a, column).toString();
    const QString y = ReminderColumnValue(b, column).toString();
    if (x != y) differences << QStringLiteral("%1: %2 != %3").arg(QLatin1String(column.name), x, y);
  }
  return differences;
}

}  // namespace quellora::test
