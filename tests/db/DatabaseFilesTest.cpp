/*
 * Checks the database files the program creates and opens. Each data set's template must have its
 * table layout, its indexes and a single lock row, and a template never overwrites a file. The
 * lock digest is read and written only while the lock table holds exactly one row. Startup creates
 * missing files, reports damaged ones without touching them and clears stale temporaries. Files of
 * another layout or with lost pages are refused, and files reached through symbolic links open and
 * compact in place. StartupTest opens the reminder file on its own connection through a callback,
 * while the other two go into the SharedDatabases a test passes in.
 */
#include "DbTestSupport.h"
#include "common/Home.h"
#include "db/LockDigest.h"
#include "db/TableLayouts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace quellora::test {
namespace {

// The digest of the initial lock password "907381".
const QString kInitialDigest = QStringLiteral("f5a8dadd2939687c8cebc7c4f76b191f");

// Runs sql and collects the text of one field from each row, stepping with MoveNext for
// RecordCount rows; a failed query is reported as a test failure with the recordset's error text.
QStringList Column(DbRecordset &rs, const QString &sql, const DbField &field) {
  QStringList values;
  EXPECT_TRUE(rs.OpenSql(sql)) << rs.LastErrorText().toStdString();
  for (int i = 0; i < rs.RecordCount(); ++i, rs.MoveNext()) values << rs.GetText(field);
  return values;
}

TEST(DatabaseTemplateTest, TablesColumnsTypesAndIndexes) {
  struct Expected {
    DataSet set;
    const char *table;
    int columns;
    QStringList someColumns;  // name:type pairs in stored order at the given places
    QStringList indexes;
  };
  const Expected sets[] = {
      {DataSet::Reminders,
       "txsj",
       39,
       {"0:id:INTEGER", "1:ksdate:DATETIME", "4:nlsj:TEXT(20)", "5:qzzx:BOOLEAN", "16:txnr:TEXT",
        "32:txdate:DATETIME", "34:gqtx:INTEGER", "35:jjgz:INTEGER", "36:cqqx:INTEGER",
        "37:hxdn:BOOLEAN", "38:tzfs:INTEGER"},
       {"jsdate", "ksdate", "nlsj", "txbt", "txsj_id"}},
      {DataSet::AddressBook,
       "txlsj",
       35,
       {"1:xm:TEXT(20)", "3:xb:TEXT(2)", "5:sr:DATETIME", "9:QQ:TEXT(30)", "32:bz:TEXT",
        "34:gsyx:TEXT(50)"},
       {"txlsj_id"}},
      {DataSet::Notebook,
       "jsbsj",
       6,
       {"1:bt:TEXT(255)", "2:nr:TEXT", "4:lx:TEXT(50)", "5:jsdate:DATETIME"},
       {"jsbsj_id"}},
  };
  for (const Expected &e : sets) {
    SCOPED_TRACE(e.table);
    DbConnection connection;
    ASSERT_TRUE(connection.OpenAccessFile(NewDatabaseFile(e.set, "f.dat")));
    DbRecordset rs;
    rs.Attach(connection);
    const QString table = QString::fromUtf8(e.table);
    const QStringList names =
        Column(rs, QStringLiteral("pragma table_info(%1)").arg(table), "name");
    const QStringList types =
        Column(rs, QStringLiteral("pragma table_info(%1)").arg(table), "type");
    // The column count is exact, while names and types are checked only at the listed places.
    ASSERT_EQ(names.size(), e.columns);
    for (const QString &spec : e.someColumns) {
      const QStringList parts = spec.split(QLatin1Char(':'));
      // parts[0] is the zero-based column position and indexes both the name and the type lists.
      EXPECT_EQ(names[parts[0].toInt()], parts[1]);
      EXPECT_EQ(types[parts[0].toInt()], parts[2]) << parts[1].toStdString();
    }
    // Indexes made by CREATE INDEX (sql is not null), not the ones SQLite makes itself.
    ASSERT_TRUE(rs.OpenSql(
        QStringLiteral("select name from sqlite_master where type='index' and tbl_name=? "
                       "and sql is not null order by name"),
        {table}));
    QStringList indexes;
    for (int i = 0; i < rs.RecordCount(); ++i, rs.MoveNext()) indexes << rs.GetText(0);
    EXPECT_EQ(indexes, e.indexes);

    // Autonumber: the table's first row gets id 1.
    ASSERT_TRUE(connection.Execute(QStringLiteral("insert into %1 default values").arg(table)));
    EXPECT_EQ(connection.LastInsertId(), 1);

    // The lock table: one row, id 1, the initial digest, the other columns Null.
    ASSERT_TRUE(rs.OpenSql(QStringLiteral("select * from nzwj")));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.FieldCount(), 5);
    EXPECT_EQ(rs.GetInt("id"), 1);
    EXPECT_EQ(rs.GetText("mm"), kInitialDigest);
    EXPECT_TRUE(rs.IsNull("yy") && rs.IsNull("wt") && rs.IsNull("da"));
    // ReadLockDigest must agree with the mm column of the single row read above.
    EXPECT_EQ(ReadLockDigest(rs), kInitialDigest);
  }
}

TEST(DatabaseTemplateTest, NeverReplacesAFileAndNeedsTheFolder) {
  const QString folder = FreshFolder();
  const QString existing = folder + QStringLiteral("/jsb.dat");
  WriteBytes(existing, "precious");
  QString error;
  // An existing file makes the write fail and keeps its bytes, even though it is no database.
  EXPECT_FALSE(WriteDatabaseTemplate(DataSet::Notebook, existing, kInitialDigest, &error));
  EXPECT_EQ(FileBytes(existing), QByteArray("precious"));
  // A folder that does not exist is not created; the write fails and fills in an error text.
  EXPECT_FALSE(WriteDatabaseTemplate(DataSet::Notebook, folder + QStringLiteral("/no/jsb.dat"),
                                     kInitialDigest, &error));
  EXPECT_FALSE(error.isEmpty());
  // Hidden files are listed too, so a temporary left by either failed write would show up here.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"jsb.dat"}));
}

TEST(LockDigestTest, ReadsAndWritesOnlyASingleRow) {
  DbConnection connection;
  ASSERT_TRUE(connection.OpenAccessFile(NewDatabaseFile(DataSet::AddressBook, "txl.dat")));
  DbRecordset rs;
  rs.Attach(connection);
  // While nzwj has its single row, a new digest is stored and read back.
  ASSERT_TRUE(WriteLockDigest(rs, PasswordDigest(QStringLiteral("secret"))));
  EXPECT_EQ(ReadLockDigest(rs), PasswordDigest(QStringLiteral("secret")));

  // With a second row the digest is ambiguous: reading answers an empty string and writing is
  // refused.
  ASSERT_TRUE(
      connection.Execute(QStringLiteral("insert into nzwj (mm) values (?)"), {kInitialDigest}));
  EXPECT_EQ(ReadLockDigest(rs), QString());
  EXPECT_FALSE(WriteLockDigest(rs, kInitialDigest));
  // With the table emptied, reading answers empty and writing fails; once the table is dropped,
  // reading still answers empty.
  ASSERT_TRUE(connection.Execute(QStringLiteral("delete from nzwj")));
  EXPECT_EQ(ReadLockDigest(rs), QString());
  EXPECT_FALSE(WriteLockDigest(rs, kInitialDigest));
  ASSERT_TRUE(connection.Execute(QStringLiteral("drop table nzwj")));
  EXPECT_EQ(ReadLockDigest(rs), QString());
}

class StartupTest : public ::testing::Test {
 protected:
  // Each test starts from a new home whose folders EnsureHomeFolders has made.
  void SetUp() override {
    paths = PathsOf(FreshFolder(QStringLiteral("home")));
    QString error;
    ASSERT_TRUE(EnsureHomeFolders(paths, &error)) << error.toStdString();
  }

  // Runs startup with the initial digest; the callback opens the reminder file on the fixture's
  // connection, and the answer is the list of error messages, empty when all three files open.
  QStringList Start(SharedDatabases &shared) {
    return OpenDatabasesAtStartup(
        paths, kInitialDigest,
        [this](const QString &path) {
          return OpenDatabaseFile(reminders, path, DataSet::Reminders);
        },
        shared);
  }

  HomePaths paths;
  DbConnection reminders;
};

TEST_F(StartupTest, FirstStartCreatesThreeEmptyFiles) {
  SharedDatabases shared;
  // No data files exist yet, so all three are made from templates with no rows and the initial
  // digest.
  EXPECT_EQ(Start(shared), QStringList());
  EXPECT_TRUE(reminders.IsOpen());
  EXPECT_EQ(shared.addressBookRecordset.CountRows(QStringLiteral("txlsj")), 0);
  EXPECT_EQ(shared.notebookRecordset.CountRows(QStringLiteral("jsbsj")), 0);
  EXPECT_EQ(ReadLockDigest(shared.notebookRecordset), kInitialDigest);
  // The listing is sorted by name and must hold exactly the three data files.
  EXPECT_EQ(QDir(paths.dataDir).entryList(QDir::Files),
            QStringList({"jsb.dat", "tx.dat", "txl.dat"}));
}

TEST_F(StartupTest, OnlyTheMissingFileIsRecreated) {
  {
    SharedDatabases shared;
    Start(shared);
    ASSERT_TRUE(shared.addressBookConnection.Execute(
        QStringLiteral("insert into txlsj (xm) values ('张三')")));
    ASSERT_TRUE(
        shared.notebookConnection.Execute(QStringLiteral("insert into jsbsj (bt) values ('x')")));
    ASSERT_TRUE(reminders.Execute(QStringLiteral("insert into txsj (txbt) values ('r')")));
    // The reminder connection belongs to the fixture and outlives this block, so it is closed
    // before the second start reopens it.
    reminders.Close();
  }
  // Only the notebook file is removed: it alone comes back empty, while each other file keeps its
  // one row.
  ASSERT_TRUE(QFile::remove(paths.notebookDb));
  SharedDatabases shared;
  EXPECT_EQ(Start(shared), QStringList());
  EXPECT_EQ(shared.notebookRecordset.CountRows(QStringLiteral("jsbsj")), 0);
  EXPECT_EQ(shared.addressBookRecordset.CountRows(QStringLiteral("txlsj")), 1);
  DbRecordset rs;
  rs.Attach(reminders);
  EXPECT_EQ(rs.CountRows(QStringLiteral("txsj")), 1);
}

TEST_F(StartupTest, DamagedFilesAreReportedInOrderAndKept) {
  WriteBytes(paths.reminderDb, "garbage");
  WriteBytes(paths.notebookDb, "garbage");
  SharedDatabases shared;
  // Each damaged file gets a message, the reminder one before the notebook one, and the intact
  // address book still opens.
  EXPECT_EQ(Start(shared), QStringList({QStringLiteral("连接提醒数据库失败！"),
                                        QStringLiteral("连接记事本数据库失败！")}));
  EXPECT_EQ(FileBytes(paths.reminderDb), QByteArray("garbage"));
  EXPECT_EQ(FileBytes(paths.notebookDb), QByteArray("garbage"));
  EXPECT_TRUE(shared.addressBookConnection.IsOpen());
  EXPECT_FALSE(shared.notebookConnection.IsOpen());
  // The failed notebook connection stays closed, and counting rows on it answers -1.
  EXPECT_EQ(shared.notebookRecordset.CountRows(QStringLiteral("jsbsj")), -1);
}

TEST_F(StartupTest, MissingDataFolderFailsEveryOpen) {
  // Without the data folder each of the three opens fails, and startup does not make the folder
  // again.
  ASSERT_TRUE(QDir(paths.dataDir).removeRecursively());
  SharedDatabases shared;
  EXPECT_EQ(Start(shared).size(), 3);
  EXPECT_FALSE(QFileInfo::exists(paths.dataDir));
}

// What a copy killed in mid-write leaves is removed at the next start; nothing else is, nor a
// temporary file so fresh that a write may still be using it.
TEST(LeftoverTempFilesTest, OnlyOurOwnStaleTemporaryFilesGo) {
  const HomePaths paths = PathsOf(FreshFolder(QStringLiteral("home")));
  QString error;
  ASSERT_TRUE(EnsureHomeFolders(paths, &error));
  EnsureDatabaseFiles(paths, kInitialDigest);
  const QString elsewhere = FreshFolder(QStringLiteral("elsewhere"));
  // The notebook file is moved elsewhere and replaced by a symbolic link, so temporaries beside
  // the link's target must be found as well.
  ASSERT_TRUE(QFile::rename(paths.notebookDb, elsewhere + QStringLiteral("/jsb.dat")));
  ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/jsb.dat"), paths.notebookDb));
  // plant writes a file and, when stale, sets its modification time an hour back.
  const auto plant = [](const QString &path, bool stale) {
    WriteBytes(path, "left over");
    if (stale) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                   QFileDevice::FileModificationTime));
    }
  };
  // To be removed: configuration and data-file temporaries of the expected suffix shape, a
  // compaction copy and its journal, and a temporary beside the linked notebook's target.
  const QStringList gone = {
      paths.configFile + QStringLiteral(".new-Ab12Cd"),
      paths.reminderDb + QStringLiteral(".new-0123abcd"),
      paths.reminderDb + QStringLiteral(".compact-89abcdef-journal"),
      paths.addressBookDb + QStringLiteral(".compact-89abcdef"),
      elsewhere + QStringLiteral("/jsb.dat.new-00ff00ff"),
  };
  // To be kept: the configuration file and its other companions, suffixes that differ by one extra
  // character or by upper case, a temporary of a name that is no data file, and one of another
  // file beside the link's target.
  const QStringList kept = {
      paths.configFile,
      paths.configFile + QStringLiteral(".lock"),
      paths.configFile + QStringLiteral(".bad"),
      paths.configFile + QStringLiteral(".backup"),
      paths.configFile + QStringLiteral(".new-Ab12Cd7"),
      paths.reminderDb + QStringLiteral(".new-0123ABCD"),
      paths.reminderDb + QStringLiteral(".bak"),
      paths.dataDir + QStringLiteral("/notes.txt.new-0123abcd"),
      elsewhere + QStringLiteral("/other.dat.new-0123abcd"),
  };
  for (const QString &path : gone + kept) plant(path, true);
  // This temporary has the data-file suffix shape but keeps its current time, so it must survive
  // as possibly still in use.
  const QString fresh = paths.notebookDb + QStringLiteral(".new-12345678");
  plant(fresh, false);

  QStringList removed = RemoveLeftoverTempFiles(paths);
  // The removal order is not fixed, so both lists are sorted before they are compared.
  removed.sort();
  QStringList expected = gone;
  expected.sort();
  EXPECT_EQ(removed, expected);
  for (const QString &path : gone) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
  for (const QString &path : kept + QStringList{fresh, paths.reminderDb, paths.notebookDb}) {
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  }
}

// A reminder file of 2000 rows whose pages are named by the table or index they belong to.
QString FilledReminderFile() {
  const QString path = NewDatabaseFile(DataSet::Reminders, QStringLiteral("tx.dat"));
  DbConnection connection;
  EXPECT_TRUE(connection.OpenAccessFile(path));
  connection.BeginTransaction();
  for (int i = 0; i < 2000; ++i) {
    connection.Execute(QStringLiteral("insert into txsj (txbt, txnr) values (?, ?)"),
                       {QString::number(i), QString(100, QLatin1Char('n'))});
  }
  // All 2000 inserts run in one transaction, whose commit must succeed before the path is handed
  // on.
  EXPECT_TRUE(connection.CommitTransaction());
  return path;
}

// Overwrites the page a table or index starts at.
void DamageRootPage(const QString &path, const QString &name) {
  qint64 root = 0;
  {
    DbConnection connection;
    ASSERT_TRUE(connection.OpenAccessFile(path));
    DbRecordset rs;
    rs.Attach(connection);
    // The root page number comes from sqlite_master through a connection that closes at the end of
    // this block, before the file is written raw.
    ASSERT_TRUE(
        rs.OpenSql(QStringLiteral("select rootpage from sqlite_master where name=?"), {name}));
    root = rs.GetInt64(0);
  }
  // Page 1 holds the header and schema, and the test demands a later root so that the file can
  // still be opened.
  ASSERT_GT(root, 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Pages are numbered from 1 and taken as 4096 bytes, so root 3 starts at offset 8192; the whole
  // page is overwritten.
  ASSERT_TRUE(file.seek((root - 1) * 4096));
  file.write(QByteArray(4096, char(0x5a)));
}

// A data file must hold its data set's tables: a file of another layout is refused at open
// with the missing table named (not by a later "no such row"). The cheap check refuses it too,
// and damage that the engine's own open lets pass.
TEST(DataFileCheckTest, AnotherLayoutOrDamageIsRefusedNamingTheCause) {
  // cause is text the quick check's error must contain; otherLayout marks the cases where the full
  // open must name it as well.
  struct Case {
    const char *what;
    std::function<QString()> make;
    const char *cause;  // in the message; nullptr: the file is good
    bool otherLayout = false;
  };
  const Case cases[] = {
      {"intact", [] { return FilledReminderFile(); }, nullptr},
      {"notebook layout",
       [] { return NewDatabaseFile(DataSet::Notebook, QStringLiteral("tx.dat")); }, "txsj", true},
      {"no lock table",
       [] {
         const QString path = NewDatabaseFile(DataSet::Reminders, QStringLiteral("tx.dat"));
         DbConnection connection;
         EXPECT_TRUE(connection.OpenAccessFile(path));
         EXPECT_TRUE(connection.Execute(QStringLiteral("drop table nzwj")));
         return path;
       },
       "nzwj", true},
      {"table pages lost",
       [] {
         const QString path = FilledReminderFile();
         DamageRootPage(path, QStringLiteral("txsj"));
         return path;
       },
       "txsj"},
      {"index pages lost",
       [] {
         const QString path = FilledReminderFile();
         DamageRootPage(path, QStringLiteral("txbt"));
         return path;
       },
       "txbt"},
      {"cut short",
       [] {
         const QString path = FilledReminderFile();
         // Cutting at 40960 bytes keeps the first ten 4096-byte pages and loses the rest of the
         // 2000 rows.
         WriteBytes(path, FileBytes(path).left(40960));
         return path;
       },
       "malformed"},
      {"text",
       [] {
         const QString path = FreshFolder() + QStringLiteral("/tx.dat");
         WriteBytes(path, QByteArray("not a database\n").repeated(500));
         return path;
       },
       "not a database"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = c.make();
    DbConnection full;
    // The full open must succeed only for the intact file.
    EXPECT_EQ(OpenDatabaseFile(full, path, DataSet::Reminders), c.cause == nullptr);
    // The cheap way: an open that checks nothing, then the check.
    DbConnection quick;
    // Open alone may succeed on a damaged file; CheckDataFile must then refuse it, so the whole
    // expression is false for every bad case.
    EXPECT_EQ(quick.Open(path) && CheckDataFile(quick, DataSet::Reminders), c.cause == nullptr);
    if (c.cause == nullptr) continue;
    EXPECT_TRUE(quick.LastErrorText().contains(QLatin1String(c.cause)))
        << quick.LastErrorText().toStdString();
    // Only for the wrong-layout cases must the full open's message name the missing table.
    if (c.otherLayout) {
      EXPECT_TRUE(full.LastErrorText().contains(QLatin1String(c.cause)))
          << full.LastErrorText().toStdString();
    }
  }
}

// A home on another disk, a data folder moved elsewhere, a data file kept apart: each reached
// through a symbolic link opens like a plain file, and compaction rewrites the link's target
// and leaves the link in place.
TEST(LinkedHomeTest, FilesReachedThroughLinksOpenAndCompactInPlace) {
  const auto link = [](const QString &target, const QString &name) {
    ASSERT_TRUE(QFile::link(target, name)) << name.toStdString();
  };
  enum class Linked { Home, DataFolder, ReminderFile };
  for (const Linked linked : {Linked::Home, Linked::DataFolder, Linked::ReminderFile}) {
    SCOPED_TRACE(static_cast<int>(linked));
    const QString root = FreshFolder(QStringLiteral("links"));
    const QString elsewhere = root + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString home = root + QStringLiteral("/home");
    // Home makes the whole home a link and DataFolder only its data folder; for ReminderFile only
    // tx.dat is linked, after its template is written in elsewhere.
    if (linked == Linked::Home) {
      link(elsewhere, home);
    } else if (linked == Linked::DataFolder) {
      ASSERT_TRUE(QDir().mkpath(home));
      link(elsewhere, home + QStringLiteral("/data"));
    }
    const HomePaths paths = PathsOf(home);
    QString error;
    ASSERT_TRUE(EnsureHomeFolders(paths, &error)) << error.toStdString();
    const QString realReminders = elsewhere + QStringLiteral("/tx.dat");
    if (linked == Linked::ReminderFile) {
      ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, realReminders, kInitialDigest, &error));
      // EnsureHomeFolders has already made the data folder, so the link can be placed at the
      // reminder path.
      link(realReminders, paths.reminderDb);
    }

    DbConnection reminders;
    SharedDatabases shared;
    EXPECT_EQ(OpenDatabasesAtStartup(
                  paths, kInitialDigest,
                  [&](const QString &path) {
                    return OpenDatabaseFile(reminders, path, DataSet::Reminders);
                  },
                  shared),
              QStringList());
    ASSERT_TRUE(reminders.IsOpen()) << reminders.LastErrorText().toStdString();
    ASSERT_TRUE(reminders.Execute(QStringLiteral("insert into txsj (txbt) values ('kept')")));
    // Compaction is given the path that runs through the link, not the resolved target.
    EXPECT_EQ(reminders.CompactFile(paths.reminderDb), CompactResult::Done)
        << reminders.LastErrorText().toStdString();
    // The reminder path is itself a link only in the ReminderFile case, and compaction must leave
    // that link rather than put a plain file in its place.
    EXPECT_EQ(QFileInfo(paths.reminderDb).isSymLink(), linked == Linked::ReminderFile);
    DbRecordset rs;
    rs.Attach(reminders);
    EXPECT_EQ(rs.CountRows(QStringLiteral("txsj")), 1);
    // Opening the target directly shows the row there, so compaction rewrote the target itself.
    if (linked == Linked::ReminderFile) {
      DbConnection direct;
      ASSERT_TRUE(direct.OpenAccessFile(realReminders));
      DbRecordset directRows;
      directRows.Attach(direct);
      EXPECT_EQ(directRows.CountRows(QStringLiteral("txsj")), 1);
    }
  }
}

}  // namespace
}  // namespace quellora::test
