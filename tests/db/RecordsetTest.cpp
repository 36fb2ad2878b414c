/*
 * Exercises DbRecordset and DbConnection against a notebook database set up by NotebookFixture,
 * whose rs recordset reads the rows its connection writes. Each test adds rows through AddNote or
 * Execute, opens a result with OpenSql or a table opener, then checks the cursor, value
 * conversions, pending writes made through the Set methods and Update, and how a failure reads as
 * empty values. Other tests cover a reminders data set, nested transactions, the older dialect
 * forms that are translated before running, and recordsets whose connection was closed or
 * destroyed.
 */
#include "DbTestSupport.h"
#include "db/SqlSupport.h"

namespace quellora::test {
namespace {

using RecordsetTest = NotebookFixture;

TEST_F(RecordsetTest, OpenSqlStartsOnFirstRowWithExactCount) {
  for (const char *title : {"a", "b", "c"}) AddNote(QString::fromUtf8(title));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj order by id")));
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_FALSE(rs.IsBof());
  EXPECT_EQ(rs.AbsolutePosition(), 1);
  QStringList seen;
  // OpenSql leaves the cursor on row 1 with an exact count of 3, so the loop reads three rows.
  // MoveNext off the last row still succeeds and lands on EOF; only the move after that fails.
  for (int i = 0; i < rs.RecordCount(); ++i) {
    seen << rs.GetText("bt");
    ASSERT_TRUE(rs.MoveNext());
  }
  EXPECT_EQ(seen, QStringList({"a", "b", "c"}));
  EXPECT_TRUE(rs.IsEof());
  EXPECT_FALSE(rs.MoveNext());
  EXPECT_EQ(rs.GetText("bt"), QString());  // no current row: empty, not an error
}

// The first open lets the recordset learn the column layout. A second connection then adds a
// column, and reopening must report one more field and read its value, so the layout is taken
// again on each open.
TEST_F(RecordsetTest, SeesColumnsAnotherConnectionAdded) {
  AddNote(QStringLiteral("a"));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj")));  // layout now known here
  const int before = rs.FieldCount();
  DbConnection other;
  ASSERT_TRUE(other.OpenAccessFile(path));
  ASSERT_TRUE(other.Execute(QStringLiteral("alter table jsbsj add extra TEXT(10)")));
  ASSERT_TRUE(other.Execute(QStringLiteral("update jsbsj set extra='x'")));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj")));
  EXPECT_EQ(rs.FieldCount(), before + 1);
  EXPECT_FALSE(rs.FieldMissing("extra"));
  EXPECT_EQ(rs.GetText("extra"), QStringLiteral("x"));
}

// Set calls change only the current row in the recordset until Update. A second recordset on the
// same connection then reads both columns back from the table.
TEST_F(RecordsetTest, FieldWritersAndUpdateChangeTheTableRow) {
  const qint64 id = AddNote(QStringLiteral("old"));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj where id=?"), {id}));
  ASSERT_TRUE(rs.SetText("bt", QStringLiteral("new")));
  ASSERT_TRUE(rs.SetDateTime("jsdate", DateTime::FromParts(2024, 2, 29)));
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("new"));  // the pending value reads back
  ASSERT_TRUE(rs.Update()) << rs.LastErrorText().toStdString();

  DbRecordset other;
  other.Attach(connection);
  ASSERT_TRUE(other.OpenSql(QStringLiteral("select bt, jsdate from jsbsj where id=?"), {id}));
  EXPECT_EQ(other.GetText("bt"), QStringLiteral("new"));
  EXPECT_EQ(other.GetDateTime("jsdate").Value(), DateTime::FromParts(2024, 2, 29).Value());
}

// On an empty table "top 1" gives no rows. AddNew and Update on the same recordset insert both
// rows, and each new row becomes current, so the count reaches 2 despite the "top 1" limit.
TEST_F(RecordsetTest, AddNewInsertsWithNextAutonumber) {
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select top 1 * from jsbsj")));
  EXPECT_EQ(rs.RecordCount(), 0);
  for (const char *title : {"first", "second"}) {
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.SetText("bt", QString::fromUtf8(title)));
    ASSERT_TRUE(rs.SetText("lx", QStringLiteral("普通记事")));
    ASSERT_TRUE(rs.Update()) << rs.LastErrorText().toStdString();
  }
  EXPECT_EQ(rs.LastInsertId(), 2);  // autonumber starts at 1
  EXPECT_EQ(rs.GetInt("id"), 2);    // the new row is current and carries its id
  EXPECT_EQ(rs.RecordCount(), 2);

  // The callers' way to find the new id.
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select top 1 * from jsbsj order by id desc")));
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetInt("id"), 2);
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("second"));
  EXPECT_EQ(rs.GetText("lx"), QStringLiteral("普通记事"));
}

// A failed open closes the recordset even though the previous open succeeded. It keeps an error
// text, and every reader then returns its empty value: an empty string, 0, a 0.0 date or false.
// Moves and writes fail.
TEST_F(RecordsetTest, FailedOpenLeavesRecordsetClosedAndReadsEmpty) {
  AddNote(QStringLiteral("x"));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj")));
  EXPECT_FALSE(rs.OpenSql(QStringLiteral("select * from no_such_table")));
  EXPECT_FALSE(rs.LastErrorText().isEmpty());
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(rs.FieldCount(), 0);
  EXPECT_EQ(rs.GetText("bt"), QString());
  EXPECT_EQ(rs.GetInt("id"), 0);
  EXPECT_EQ(rs.GetDateTime("jsdate").Value(), 0.0);
  EXPECT_FALSE(rs.GetBool(0));
  EXPECT_FALSE(rs.MoveNext());
  EXPECT_FALSE(rs.SetText("bt", QStringLiteral("y")));
  EXPECT_FALSE(rs.Update());

  // An empty result reads the same way.
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj where id=-1")));
  // A result with no rows is at BOF and EOF together, and MoveFirst on it still returns true.
  EXPECT_TRUE(rs.IsBof());
  EXPECT_TRUE(rs.IsEof());
  EXPECT_EQ(rs.GetText("bt"), QString());
  EXPECT_TRUE(rs.MoveFirst());
}

// Each stored literal is selected as column v and read as text, int and bool. Fractions truncate
// toward zero (2.9 gives 2, -2.9 gives -2). Values past the int range clamp: 4294967301 and 1e30
// give 2147483647, and -4294967301 gives -2147483648. Text that parses as a number reads as that
// number, padding included (' 7 ' gives 7). 'abc' reads 0. In every case the boolean is true
// exactly when the integer is nonzero.
TEST_F(RecordsetTest, ValueConversions) {
  struct Case {
    const char *stored;  // SQL literal
    QString text;
    int integer;
    bool boolean;
  };
  const Case cases[] = {
      {"NULL", "", 0, false},
      {"2.9", "2.9", 2, true},
      {"-2.9", "-2.9", -2, true},
      {"'12'", "12", 12, true},
      {"'abc'", "abc", 0, false},
      {"-1", "-1", -1, true},
      {"0", "0", 0, false},
      {"'2.5'", "2.5", 2, true},
      {"4294967301", "4294967301", 2147483647, true},
      {"-4294967301", "-4294967301", -2147483647 - 1, true},
      {"1e30", "1e+30", 2147483647, true},
      {"' 7 '", " 7 ", 7, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    // A select with no table, so the literal alone decides the column's value and type.
    const QString sql = QStringLiteral("select %1 as v").arg(QString::fromUtf8(c.stored));
    ASSERT_TRUE(rs.OpenSql(sql));
    EXPECT_EQ(rs.GetText("v"), c.text);
    EXPECT_EQ(rs.GetInt("v"), c.integer);
    EXPECT_EQ(rs.GetBool("v"), c.boolean);
    // Readers that step a statement themselves read integers the same way.
    QString error;
    // A raw statement stepped directly must give the same integer through ColumnInt, and the same
    // 64-bit value through ColumnInt64 as GetInt64, so both paths must keep the conversion rules
    // above.
    detail::Statement statement = detail::Prepare(connection.Handle(), sql, &error);
    ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
    EXPECT_EQ(ColumnInt(statement.get(), 0), c.integer);
    EXPECT_EQ(ColumnInt64(statement.get(), 0), rs.GetInt64("v"));
  }
}

// The empty QVariant binds NULL to nr. gxdate is left out of the insert and reads as 0 for an
// integer and 0.0 for a date.
TEST_F(RecordsetTest, NullColumnsOfAStoredRowReadEmpty) {
  ASSERT_TRUE(connection.Execute(QStringLiteral("insert into jsbsj (bt, nr) values (?, ?)"),
                                 {QStringLiteral("t"), QVariant()}));
  ASSERT_TRUE(
      rs.OpenSql(QStringLiteral("select * from jsbsj where id=?"), {connection.LastInsertId()}));
  EXPECT_TRUE(rs.IsNull("nr"));
  EXPECT_EQ(rs.GetText("nr"), QString());
  EXPECT_EQ(rs.GetInt("gxdate"), 0);
  EXPECT_EQ(rs.GetDateTime("gxdate").Value(), 0.0);
}

// The titles are bound as parameters, so quotes, percent signs, backslashes and statement text are
// stored unchanged and read back in id order. LikeContains escapes the wildcards: "50%" does not
// match "500 things" and "a_b" does not match "axb".
TEST_F(RecordsetTest, QuotesAndPercentSignsRoundTripAndSearch) {
  const QStringList titles = {
      "O'Brien's note",         "50% off", "500 things", "a_b", "axb", "back\\slash",
      "'; drop table jsbsj; --"};
  for (const QString &title : titles) AddNote(title);
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select bt from jsbsj order by id")));
  for (const QString &title : titles) {
    EXPECT_EQ(rs.GetText("bt"), title);
    rs.MoveNext();
  }
  const auto search = [&](const QString &word) {
    QStringList found;
    EXPECT_TRUE(rs.OpenSql(QStringLiteral("select bt from jsbsj where bt like ? escape '\\' "
                                          "order by id"),
                           {LikeContains(word)}));
    // The loop is bounded by RecordCount, and MoveNext runs in the increment, so each matching row
    // is read once.
    for (int i = 0; i < rs.RecordCount(); ++i, rs.MoveNext()) found << rs.GetText("bt");
    return found;
  };
  EXPECT_EQ(search(QStringLiteral("50%")), QStringList({"50% off"}));
  EXPECT_EQ(search(QStringLiteral("'b")), QStringList({"O'Brien's note"}));
  EXPECT_EQ(search(QStringLiteral("a_b")), QStringList({"a_b"}));
  EXPECT_EQ(search(QStringLiteral("\\")), QStringList({"back\\slash"}));
  EXPECT_EQ(search(QStringLiteral("drop table")), QStringList({"'; drop table jsbsj; --"}));
  // All seven rows are still present, so none of the titles ran as a statement.
  EXPECT_EQ(rs.CountRows(QStringLiteral("jsbsj")), titles.size());
}

// The rows are added as b, a, c, so "a" has id 2 because ids start at 1. OpenOrdered and OpenWhere
// add an order clause and a bound condition to a table name. Open accepts a table name and nothing
// more.
TEST_F(RecordsetTest, TableOpeners) {
  for (const char *title : {"b", "a", "c"}) AddNote(QString::fromUtf8(title));
  ASSERT_TRUE(rs.Open(QStringLiteral("jsbsj"), 2));
  EXPECT_EQ(rs.RecordCount(), 3);
  ASSERT_TRUE(rs.OpenOrdered(QStringLiteral("jsbsj"), QStringLiteral("bt desc")));
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("c"));
  ASSERT_TRUE(rs.OpenWhere(QStringLiteral("jsbsj"), QStringLiteral("bt = ?"), {"a"}));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetInt("id"), 2);
  EXPECT_FALSE(rs.Open(QStringLiteral("jsbsj where 1=1"), 2));  // a table name, nothing more
}

// From row 5, Move(-3) reaches row 2. Two MovePrevious calls then reach row 1 and then BOF, where
// AbsolutePosition is -1. A move past the end stops at EOF and still returns true, but a move from
// EOF fails.
TEST_F(RecordsetTest, MovesAndPositions) {
  for (int i = 1; i <= 5; ++i) AddNote(QString::number(i));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj order by id")));
  ASSERT_TRUE(rs.MoveLast());
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("5"));
  ASSERT_TRUE(rs.Move(-3));
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("2"));
  ASSERT_TRUE(rs.MovePrevious());
  ASSERT_TRUE(rs.MovePrevious());
  EXPECT_TRUE(rs.IsBof());
  EXPECT_EQ(rs.AbsolutePosition(), -1);
  EXPECT_FALSE(rs.MovePrevious());
  ASSERT_TRUE(rs.Move(10));  // beyond the end stops at EOF
  EXPECT_TRUE(rs.IsEof());
  EXPECT_FALSE(rs.Move(1));
  ASSERT_TRUE(rs.MoveFirst());
  EXPECT_EQ(rs.AbsolutePosition(), 1);
}

TEST_F(RecordsetTest, FindSearchesBothWaysFromTheCurrentRow) {
  for (const char *title : {"apple", "pear", "apricot", "plum", "avocado"}) {
    AddNote(QString::fromUtf8(title));
  }
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj order by id")));
  // A direction of 0 is refused. With 1 the search goes forward and the current row can match.
  // FindNext keeps the last direction and leaves the cursor on EOF once nothing is left.
  EXPECT_FALSE(rs.Find(QStringLiteral("bt like 'a%'"), 0));

  ASSERT_TRUE(rs.Find(QStringLiteral("bt like ?"), 1, {QStringLiteral("a%")}));
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("apple"));  // the current row counts
  ASSERT_TRUE(rs.FindNext());
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("apricot"));
  ASSERT_TRUE(rs.FindNext());
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("avocado"));
  EXPECT_FALSE(rs.FindNext());
  EXPECT_TRUE(rs.IsEof());

  ASSERT_TRUE(rs.MoveLast());
  // Searching backward from the last row (avocado, row 5) finds pear at row 2. The next backward
  // search finds nothing and ends on BOF.
  ASSERT_TRUE(rs.Find(QStringLiteral("bt = 'pear'"), -1));
  EXPECT_EQ(rs.AbsolutePosition(), 2);
  EXPECT_FALSE(rs.FindNext());
  EXPECT_TRUE(rs.IsBof());

  // An unknown column in the condition makes Find fail.
  EXPECT_FALSE(rs.Find(QStringLiteral("no_such_column = 1"), 1));
}

// A delete that matches no row still succeeds, while an unknown table fails and sets the error
// text. Execute refuses a second statement and a placeholder with no value bound. CountRows
// returns -1 for an unknown name and for a name carrying quote and statement text, and the table
// is still there afterwards.
TEST_F(RecordsetTest, ExecuteResults) {
  EXPECT_TRUE(connection.Execute(QStringLiteral("delete from jsbsj where id=12345")));
  EXPECT_FALSE(connection.Execute(QStringLiteral("delete from no_such_table")));
  EXPECT_FALSE(connection.LastErrorText().isEmpty());
  // One statement at a time, and values only through placeholders.
  EXPECT_FALSE(connection.Execute(QStringLiteral("delete from jsbsj; drop table jsbsj")));
  EXPECT_FALSE(connection.Execute(QStringLiteral("delete from jsbsj where id=?")));
  EXPECT_EQ(rs.CountRows(QStringLiteral("jsbsj")), 0);
  EXPECT_EQ(rs.CountRows(QStringLiteral("no_such_table")), -1);
  EXPECT_EQ(rs.CountRows(QStringLiteral("jsbsj\"; drop table jsbsj; --")), -1);
  EXPECT_EQ(rs.CountRows(QStringLiteral("jsbsj")), 0);
}

// The #...# date literals run as dates, but a # inside a quoted string stays text. TranslateSql
// turns "top 3" into a trailing LIMIT 3 and drops the final semicolon.
TEST_F(RecordsetTest, OlderDialectFormsStillRun) {
  AddNote(QStringLiteral("x"));
  EXPECT_TRUE(connection.Execute(
      QStringLiteral("update jsbsj set jsdate=#2024-01-05 08:30:00#, bt='#not a date#'")));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select top 1 * from jsbsj where jsdate >= #2024-1-5#")));
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetDateTime("jsdate").Value(), DateTime::FromParts(2024, 1, 5, 8, 30, 0).Value());
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("#not a date#"));
  EXPECT_EQ(TranslateSql(QStringLiteral("select distinct top 3 bt from jsbsj order by id;")),
            QStringLiteral("select distinct bt from jsbsj order by id LIMIT 3"));
}

TEST_F(RecordsetTest, RowsGoneOrUnwritableAreRefused) {
  const qint64 id = AddNote(QStringLiteral("x"));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj where id=?"), {id}));
  // The row is deleted behind the recordset, so Update fails rather than inserting the row again.
  // CancelUpdate drops the pending value.
  ASSERT_TRUE(connection.Execute(QStringLiteral("delete from jsbsj where id=?"), {id}));
  ASSERT_TRUE(rs.SetText("bt", QStringLiteral("y")));
  EXPECT_FALSE(rs.Update());  // the row is gone: nothing written, no row resurrected
  rs.CancelUpdate();
  EXPECT_EQ(rs.CountRows(QStringLiteral("jsbsj")), 0);

  AddNote(QStringLiteral("x"));
  // A computed column cannot be written, and neither can a result without id, because its rows
  // cannot be located again.
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select count(*) as n from jsbsj")));
  EXPECT_FALSE(rs.SetInt("n", 5));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select bt from jsbsj")));  // no id: rows not addressable
  EXPECT_FALSE(rs.SetText("bt", QStringLiteral("z")));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj")));
  // The 256-character value is refused, but 255 CJK characters are accepted, so the size limit
  // counts characters rather than encoded bytes. id is never writable.
  EXPECT_FALSE(rs.SetText("bt", QString(256, QLatin1Char('x'))));  // bt is TEXT(255)
  EXPECT_TRUE(rs.SetText("bt", QString(255, QChar(0x4E2D))));
  EXPECT_FALSE(rs.SetInt("id", 99));
}

// Moving off a row with a pending change writes it. Requery returns to the first row, which shows
// the stored "a2".
TEST_F(RecordsetTest, MovingOffAChangedRowWritesIt) {
  AddNote(QStringLiteral("a"));
  AddNote(QStringLiteral("b"));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj order by id")));
  ASSERT_TRUE(rs.SetText("bt", QStringLiteral("a2")));
  ASSERT_TRUE(rs.MoveNext());
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("b"));
  ASSERT_TRUE(rs.Requery());
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("a2"));
}

// After row b is deleted, MoveNext reaches c rather than skipping it, and both the recordset count
// and the table count drop to 2.
TEST_F(RecordsetTest, DeleteCurrentThenMoveNextReachesTheFollowingRow) {
  for (const char *title : {"a", "b", "c"}) AddNote(QString::fromUtf8(title));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj order by id")));
  ASSERT_TRUE(rs.MoveNext());
  ASSERT_TRUE(rs.DeleteCurrent());
  ASSERT_TRUE(rs.MoveNext());
  EXPECT_EQ(rs.GetText("bt"), QStringLiteral("c"));
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.CountRows(QStringLiteral("jsbsj")), 2);
}

// Opens a separate reminders database. A stored -1 reads as true, and SetBool(true) stores 1.
// Dates read as text in "yyyy-MM-dd hh:mm:ss" form. FieldName past the last of the 39 fields is
// empty. FieldActualSize counts encoded bytes: "中文ab" is 2×2 + 2 = 6.
TEST_F(RecordsetTest, BooleansDatesAndColumnsOfTheResult) {
  DbConnection reminders;
  ASSERT_TRUE(reminders.OpenAccessFile(NewDatabaseFile(DataSet::Reminders, "tx.dat")));
  DbRecordset r;
  r.Attach(reminders);
  ASSERT_TRUE(reminders.Execute(QStringLiteral("insert into txsj (qzzx, txjm) values (-1, 0)")));
  ASSERT_TRUE(r.OpenSql(QStringLiteral("select * from txsj")));
  EXPECT_TRUE(r.GetBool("qzzx"));  // the older engine stored true as -1
  EXPECT_FALSE(r.GetBool("txjm"));
  ASSERT_TRUE(r.SetBool("txjm", true));
  ASSERT_TRUE(r.SetDateTime("ksdate", DateTime::FromParts(2025, 12, 31, 23, 59, 59)));
  ASSERT_TRUE(r.Update());
  ASSERT_TRUE(r.Requery());
  EXPECT_EQ(r.GetInt("txjm"), 1);
  EXPECT_EQ(r.GetText("ksdate"), QStringLiteral("2025-12-31 23:59:59"));

  EXPECT_EQ(r.FieldCount(), 39);
  EXPECT_EQ(r.FieldName(0), QStringLiteral("id"));
  EXPECT_EQ(r.FieldName(34), QStringLiteral("gqtx"));
  EXPECT_EQ(r.FieldName(35), QStringLiteral("jjgz"));
  EXPECT_EQ(r.FieldName(38), QStringLiteral("tzfs"));
  EXPECT_EQ(r.FieldName(39), QString());
  EXPECT_TRUE(r.FieldMissing("nosuch"));
  EXPECT_FALSE(r.FieldMissing("TXBT"));  // names are case-insensitive
  EXPECT_EQ(r.FieldType("ksdate"), DbFieldType::DateTime);
  EXPECT_EQ(r.FieldType("qzzx"), DbFieldType::Boolean);
  EXPECT_EQ(r.FieldType("txbt"), DbFieldType::Text);
  EXPECT_EQ(r.FieldType("txnr"), DbFieldType::Memo);
  EXPECT_EQ(r.FieldType("gjys"), DbFieldType::Integer);
  EXPECT_EQ(r.FieldDefinedSize("txbt"), 255);
  ASSERT_TRUE(r.SetText("txbt", QStringLiteral("中文ab")));
  EXPECT_EQ(r.FieldActualSize("txbt"), 6);  // GBK bytes
  EXPECT_EQ(r.FieldActualSize("txnr"), 0);
}

// BeginTransaction returns the new depth. Rolling back at depth 2 undoes only the inner note, and
// the commit at depth 1 keeps the outer one. Committing with no transaction open fails.
TEST_F(RecordsetTest, NestedTransactions) {
  ASSERT_EQ(connection.BeginTransaction(), 1);
  AddNote(QStringLiteral("outer"));
  ASSERT_EQ(connection.BeginTransaction(), 2);
  AddNote(QStringLiteral("inner"));
  ASSERT_TRUE(connection.RollbackTransaction());
  EXPECT_EQ(connection.TransactionLevel(), 1);
  ASSERT_TRUE(connection.CommitTransaction());
  EXPECT_FALSE(connection.CommitTransaction());
  EXPECT_EQ(rs.CountRows(QStringLiteral("jsbsj")), 1);

  // A rollback at depth 1 drops everything since the matching begin, so only "outer" is left.
  ASSERT_EQ(connection.BeginTransaction(), 1);
  AddNote(QStringLiteral("dropped"));
  ASSERT_TRUE(connection.RollbackTransaction());
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("select bt from jsbsj")));
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetText(0), QStringLiteral("outer"));
}

// Once its connection is closed, the recordset cannot open until it is attached again to the
// reopened connection. A recordset whose connection is destroyed reports a null connection and
// fails to open.
TEST_F(RecordsetTest, SurvivesItsConnectionClosingOrGoing) {
  AddNote(QStringLiteral("x"));
  ASSERT_TRUE(connection.Close());
  EXPECT_FALSE(rs.OpenSql(QStringLiteral("select * from jsbsj")));
  ASSERT_TRUE(connection.OpenAccessFile(path));
  ASSERT_TRUE(rs.Attach(connection));
  EXPECT_TRUE(rs.OpenSql(QStringLiteral("select * from jsbsj")));
  EXPECT_EQ(rs.Connection(), &connection);

  DbRecordset orphan;
  {
    DbConnection shortLived;
    ASSERT_TRUE(shortLived.OpenAccessFile(path));
    orphan.Attach(shortLived);
  }
  EXPECT_EQ(orphan.Connection(), nullptr);
  EXPECT_FALSE(orphan.OpenSql(QStringLiteral("select * from jsbsj")));
  EXPECT_EQ(orphan.RecordCount(), 0);
}

}  // namespace
}  // namespace quellora::test
