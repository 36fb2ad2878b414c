/*
 * Exercises DbConnection opening and compacting files. Files that are no usable database (text,
 * empty, damaged, truncated or missing) must fail to open with an error text, keep their bytes and
 * gain no rollback journal. A sound file opens whatever password is given, with journal and sync
 * settings the tests check. Compaction shrinks a file, keeps its rows and leaves the connection
 * open on it.
 */
#include "DbTestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace quellora::test {
namespace {

// Bytes of a database whose first page is intact but whose table page is overwritten.
QByteArray DamagedDatabase() {
  // The new notebook file starts empty, so 50 rows of 500 characters grow it past its first page;
  // the inner block closes the connection before the bytes are read.
  const QString path = NewDatabaseFile(DataSet::Notebook);
  {
    DbConnection connection;
    EXPECT_TRUE(connection.OpenAccessFile(path));
    for (int i = 0; i < 50; ++i) {
      connection.Execute(QStringLiteral("insert into jsbsj (bt, nr) values (?, ?)"),
                         {QString::number(i), QString(500, QLatin1Char('n'))});
    }
  }
  QByteArray bytes = FileBytes(path);
  // Every seventh byte from offset 4096 on is overwritten, assuming 4096-byte pages, so page 1
  // with the header stays readable while the later table pages are broken.
  for (qsizetype i = 4096; i < bytes.size(); i += 7) bytes[i] = char(0x5a);
  return bytes;
}

TEST(DbConnectionTest, UnusableFilesAreRefusedAndLeftUntouched) {
  const QString folder = FreshFolder(QStringLiteral("bad"));
  const struct {
    const char *name;
    QByteArray bytes;
  } files[] = {
      {"text.dat", QByteArray("this is not a database at all\n").repeated(200)},
      {"empty.dat", QByteArray()},
      {"damaged.dat", DamagedDatabase()},
      {"truncated.dat", FileBytes(NewDatabaseFile(DataSet::Notebook)).left(1000)},
  };
  for (const auto &file : files) {
    SCOPED_TRACE(file.name);
    const QString path = folder + QLatin1Char('/') + QString::fromUtf8(file.name);
    WriteBytes(path, file.bytes);
    DbConnection connection;
    EXPECT_FALSE(connection.OpenAccessFile(path, QStringLiteral("any password")));
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_FALSE(connection.LastErrorText().isEmpty());
    // A refused open must neither rewrite the file nor leave a rollback journal beside it.
    EXPECT_EQ(FileBytes(path), file.bytes);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
  }
  DbConnection connection;
  // A missing path fails too and is not created as a new empty database.
  EXPECT_FALSE(connection.OpenAccessFile(folder + QStringLiteral("/missing.dat")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/missing.dat")));
}

TEST(DbConnectionTest, PasswordIsIgnoredAndJournalSettingsHold) {
  const QString path = NewDatabaseFile(DataSet::Notebook);
  DbConnection connection;
  // A full-width password string still opens the file, since the password plays no part in
  // opening.
  ASSERT_TRUE(connection.OpenAccessFile(path, QStringLiteral("ｐａｓｓｗｏｒｄ")));
  DbRecordset rs;
  rs.Attach(connection);
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("pragma journal_mode")));
  EXPECT_EQ(rs.GetText(0), QStringLiteral("delete"));
  ASSERT_TRUE(rs.OpenSql(QStringLiteral("pragma synchronous")));
  EXPECT_GE(rs.GetInt(0), 2);  // FULL or stronger
}

TEST(DbConnectionTest, CompactFileShrinksAndKeepsRows) {
  const QString path = NewDatabaseFile(DataSet::Notebook);
  DbConnection connection;
  ASSERT_TRUE(connection.OpenAccessFile(path));
  DbRecordset rs;
  rs.Attach(connection);
  connection.BeginTransaction();
  for (int i = 0; i < 300; ++i) {
    connection.Execute(QStringLiteral("insert into jsbsj (bt, nr) values (?, ?)"),
                       {QString::number(i), QString(2000, QLatin1Char('x'))});
  }
  connection.Execute(QStringLiteral("delete from jsbsj where id > 10"));
  ASSERT_TRUE(connection.CommitTransaction());
  // 300 rows of 2000 characters are added and then all but ids 1 to 10 deleted, so freed pages
  // make the file far larger than its data; compaction must bring it under a quarter of this size.
  const qint64 before = QFileInfo(path).size();

  // Compacting the connection's own file: it is reopened on the new file.
  EXPECT_EQ(connection.CompactFile(path), CompactResult::Done);
  EXPECT_LT(QFileInfo(path).size(), before / 4);
  EXPECT_TRUE(connection.IsOpen());
  EXPECT_EQ(rs.CountRows(QStringLiteral("jsbsj")), 10);
  EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files).size(), 1);  // no temporary left

  const QString text = FreshFolder() + QStringLiteral("/text.dat");
  WriteBytes(text, "not a database");
  DbConnection other;
  // A file that is not a database cannot be compacted and stays byte for byte as it was.
  EXPECT_EQ(other.CompactFile(text), CompactResult::CannotOpen);
  EXPECT_EQ(FileBytes(text), QByteArray("not a database"));
}

}  // namespace
}  // namespace quellora::test
