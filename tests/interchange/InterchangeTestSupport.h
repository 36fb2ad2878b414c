#pragma once

#include "reminders/ReminderColumns.h"
#include "reminders/ReminderRecord.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace quellora::test {

// "yyyy-mm-dd hh:mm:ss" as a DateTime.
inline DateTime At(const char *text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

inline QByteArray Fixture(const char *name) {
  QFile file(QStringLiteral(QUELLORA_SOURCE_DIR "/tests/interchange/fixtures/") +
             QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The columns where two records differ among those a save writes, as "name: a != b".
inline QStringList SavedDifferences(const ReminderRecord &a, const ReminderRecord &b) {
  QStringList differences;
  for (const ReminderColumn &column : ReminderColumns()) {
    if ((column.uses & kUseSave) == 0) continue;
    QString x, y;
    switch (column.kind) {
      case ColumnKind::Text:
        x = a.*column.text;
        y = b.*column.text;
        break;
      case ColumnKind::Moment:
        x = QString::number((a.*column.moment).TotalSeconds());
        y = QString::number((b.*column.moment).TotalSeconds());
        break;
      case ColumnKind::Mode:
        x = QString::number(static_cast<int>(a.txfs));
        y = QString::number(static_cast<int>(b.txfs));
        break;
      case ColumnKind::Task:
        x = QString::number(static_cast<int>(a.txrw));
        y = QString::number(static_cast<int>(b.txrw));
        break;
      case ColumnKind::Unit:
        x = QString::number(static_cast<int>(a.cfdw));
        y = QString::number(static_cast<int>(b.cfdw));
        break;
      default:
        x = QString::number(a.*column.number);
        y = QString::number(b.*column.number);
    }
    if (x != y) differences << QStringLiteral("%1: %2 != %3").arg(QLatin1String(column.name), x, y);
  }
  return differences;
}

}  // namespace quellora::test
