/*
 * Describes the four tables every file holds, each as a name, its columns in stored order with
 * their declared types, and the columns that get an index of their own. Each layout is a
 * function-local static, built once on first call and returned by reference for the life of the
 * program. CreateStatements turns a layout into the SQL text that creates the table and its
 * indexes, quoting every table, column and index name through QuoteIdentifier.
 */
#include "db/TableLayouts.h"

#include "db/SqlSupport.h"

namespace quellora {
namespace {

// In SQLite AUTOINCREMENT keeps ids of deleted rows from being handed out again.
constexpr const char *kAutoNumber = "INTEGER PRIMARY KEY AUTOINCREMENT";
constexpr const char *kInteger = "INTEGER";
constexpr const char *kDateTime = "DATETIME";  // REAL days since 1899-12-30
constexpr const char *kBoolean = "BOOLEAN";    // 0/1
// Lengths such as TEXT(20) are accepted by SQLite but not enforced; a type naming TEXT gives text
// affinity either way.
constexpr const char *kMemo = "TEXT";

}  // namespace

const TableLayout &ReminderTableLayout() {
  // Column order here is the order of the CREATE TABLE statement; the last list names the four
  // columns indexed besides id.
  static const TableLayout layout{
      "txsj",
      {{"id", kAutoNumber},   {"ksdate", kDateTime}, {"jsdate", kDateTime}, {"yldate", kDateTime},
       {"nlsj", "TEXT(20)"},  {"qzzx", kBoolean},    {"gjys", kInteger},    {"tqsj", kInteger},
       {"cfsj", kInteger},    {"txfs", kInteger},    {"txrw", kInteger},    {"txzt", kInteger},
       {"txjh", kInteger},    {"txlx", "TEXT(20)"},  {"txjm", kBoolean},    {"txbt", "TEXT(255)"},
       {"txnr", kMemo},       {"txyy", "TEXT(255)"}, {"txwy", "TEXT(255)"}, {"txcx", "TEXT(255)"},
       {"txgl", "TEXT(20)"},  {"yh", "TEXT(20)"},    {"nltx", kInteger},    {"txdz", kInteger},
       {"gxdate", kDateTime}, {"jmtx", kBoolean},    {"gzjd", kInteger},    {"gbsj", kInteger},
       {"cfdw", kInteger},    {"rqys", kInteger},    {"xhcs", kInteger},    {"bytx", kInteger},
       {"txdate", kDateTime}, {"cftx", kInteger},    {"gqtx", kInteger},    {"jjgz", kInteger},
       {"cqqx", kInteger},    {"hxdn", kBoolean},    {"tzfs", kInteger}},
      {"jsdate", "ksdate", "nlsj", "txbt"}};
  return layout;
}

const TableLayout &AddressBookTableLayout() {
  // The empty last list means only id is indexed.
  static const TableLayout layout{
      "txlsj",
      {{"id", kAutoNumber},   {"xm", "TEXT(20)"},   {"fz", "TEXT(20)"},    {"xb", "TEXT(2)"},
       {"nl", "TEXT(3)"},     {"sr", kDateTime},    {"dh", "TEXT(30)"},    {"sj", "TEXT(30)"},
       {"cz", "TEXT(30)"},    {"QQ", "TEXT(30)"},   {"MSN", "TEXT(30)"},   {"yx", "TEXT(60)"},
       {"dz", "TEXT(60)"},    {"yb", "TEXT(30)"},   {"gsmc", "TEXT(60)"},  {"bm", "TEXT(50)"},
       {"zw", "TEXT(50)"},    {"gsdh", "TEXT(30)"}, {"gscz", "TEXT(30)"},  {"gsdz", "TEXT(60)"},
       {"gsyb", "TEXT(30)"},  {"xmdm", "TEXT(20)"}, {"zjlx", "TEXT(20)"},  {"zjhm", "TEXT(50)"},
       {"khyh", "TEXT(60)"},  {"yhzh", "TEXT(50)"}, {"khm", "TEXT(60)"},   {"xp", "TEXT(255)"},
       {"gxdate", kDateTime}, {"srtx", kInteger},   {"gswz", "TEXT(255)"}, {"grwz", "TEXT(255)"},
       {"bz", kMemo},         {"gslx", "TEXT(20)"}, {"gsyx", "TEXT(50)"}},
      {}};
  return layout;
}

const TableLayout &NotebookTableLayout() {
  // Only id is indexed.
  static const TableLayout layout{"jsbsj",
                                  {{"id", kAutoNumber},
                                   {"bt", "TEXT(255)"},
                                   {"nr", kMemo},
                                   {"gxdate", kDateTime},
                                   {"lx", "TEXT(50)"},
                                   {"jsdate", kDateTime}},
                                  {}};
  return layout;
}

const TableLayout &LockTableLayout() {
  // Only id is indexed.
  static const TableLayout layout{"nzwj",
                                  {{"id", kAutoNumber},
                                   {"yy", "TEXT(20)"},
                                   {"mm", "TEXT(32)"},
                                   {"wt", "TEXT(60)"},
                                   {"da", "TEXT(60)"}},
                                  {}};
  return layout;
}

// Example for the notebook: CREATE TABLE "jsbsj" ("id" INTEGER PRIMARY KEY AUTOINCREMENT, "bt"
// TEXT(255), …), then CREATE INDEX "jsbsj_id" ON "jsbsj" ("id"); the statements are returned, not
// run, and must run in this order since each index needs its table.
QStringList CreateStatements(const TableLayout &layout) {
  const QString table = QString::fromUtf8(layout.name);
  QStringList columns;
  for (const ColumnLayout &column : layout.columns) {
    columns << QuoteIdentifier(QString::fromUtf8(column.name)) + QLatin1Char(' ') +
                   QString::fromUtf8(column.type);
  }
  QStringList statements;
  statements << QStringLiteral("CREATE TABLE %1 (%2)")
                    .arg(QuoteIdentifier(table), columns.join(QStringLiteral(", ")));
  statements << QStringLiteral("CREATE INDEX %1 ON %2 (\"id\")")
                    .arg(QuoteIdentifier(table + QStringLiteral("_id")), QuoteIdentifier(table));
  // For the reminder table this adds, for example, CREATE INDEX "jsdate" ON "txsj" ("jsdate").
  for (const char *column : layout.indexedColumns) {
    const QString name = QString::fromUtf8(column);
    statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                      .arg(QuoteIdentifier(name), QuoteIdentifier(table), QuoteIdentifier(name));
  }
  return statements;
}

}  // namespace quellora
