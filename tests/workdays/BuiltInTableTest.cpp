/*
 * Checks that the built-in holiday table reads its tab-separated source exactly. The source's data
 * rows are collected as text, and each row the table holds is printed back in the same date, kind
 * and name shape. The two lists must be equal once the source is sorted, and the table's years
 * must run from 2007 to 2026.
 */
#include "workdays/HolidayTable.h"

#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quellora {
namespace {

// The lines of the table's source that are rows, as "date<TAB>kind<TAB>name".
QStringList SourceRows() {
  QFile file(QStringLiteral(QUELLORA_SOURCE_DIR "/src/workdays/holidays-cn.tsv"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList rows;
  for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(QLatin1String("date\t"))) {
      continue;
    }
    rows << line;
  }
  return rows;
}

TEST(BuiltInTableTest, EveryRowOfTheSourceIsReadAsWritten) {
  const QStringList source = SourceRows();
  // More than 600 rows are required so that a source that could not be opened, giving no rows,
  // cannot pass the comparison below with two empty lists.
  ASSERT_GT(source.size(), 600);
  QStringList read;
  for (const HolidayRow &row : BuiltInHolidays().Rows()) {
    read << QStringLiteral("%1-%2-%3\t%4\t%5")
                .arg(row.year)
                .arg(row.month, 2, 10, QLatin1Char('0'))
                .arg(row.day, 2, 10, QLatin1Char('0'))
                .arg(row.dayOff ? QStringLiteral("休") : QStringLiteral("班"))
                .arg(row.name.isEmpty() ? QStringLiteral("-") : row.name);
  }
  QStringList sorted = source;
  // Only the source is sorted, so the test expects Rows() to come back in date order; ISO dates
  // sorted as text fall in day order.
  sorted.sort();
  EXPECT_EQ(read, sorted);
  std::set<int> years = BuiltInHolidays().Years();
  EXPECT_EQ(*years.begin(), 2007);
  EXPECT_EQ(*years.rbegin(), 2026);
  EXPECT_EQ(years.size(), 20u);
}

}  // namespace
}  // namespace quellora
