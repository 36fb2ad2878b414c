/*
 * Exercises BackupRestore against real data-set files in a fresh home. Backups go through a
 * scripted save dialog into a backup folder, and restores go through queued yes/no answers and
 * queued file paths. Each test then checks the live rows, the lock digest, the recorded questions
 * and notices, and which files remain on disk. The fixture's FileDataSets, ManualClock and two
 * dialog doubles are shared by every BackupRestore a test builds, so answers must be queued before
 * the call that uses them and cleared between cases. Two RestoreFiles subclasses make one restore
 * step fail or kill the process at a chosen moment, and RunKilled forks so that such a kill leaves
 * files for the parent to inspect.
 */
#include "MaintenanceFixture.h"
#include "TestCalendars.h"
#include "lunar/LunarCalendar.h"
#include "maintenance/BackupRestore.h"
#include "reminders/ReminderStore.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quellora::test {
namespace {

// Lock password the fixture's data sets are created under; every backup taken before
// ChangeLockPassword carries its digest, and tests compare against PasswordDigest of it rather
// than a stored value.
const QString kOldPassword = QStringLiteral("907381");

// The notice of a backup refused because its target is a file the program uses.
QString InUseNotice(const char *name, const QString &target) {
  // Both placeholders are filled in one multi-argument arg call, so a percent sign inside the name
  // or the target text is never taken for the second placeholder.
  return QStringLiteral(
             "备份%1数据库失败!\n“%2”是程序正在使用的文件，备份不能覆盖它，请另选一个文件名！")
      .arg(QString::fromUtf8(name), target);
}

// Runs `work` in a child process that is killed with SIGKILL, by `work` itself (as at the
// moment a test chooses) or once `killWhen` holds; the test's own process goes on with the
// files the kill left.
void RunKilled(
    const std::function<void()> &work,
    const std::function<bool()> &killWhen = [] { return false; }) {
  // fork copies the whole test process, including the fixture and its open connections; the child
  // runs work and leaves with _exit, so no test-framework or static destructors run a second time
  // in it.
  const pid_t child = ::fork();
  // A failed fork gives -1; an ASSERT here returns only from this helper, so the calling test
  // carries on but is marked failed.
  ASSERT_GE(child, 0);
  if (child == 0) {
    work();
    ::_exit(0);
  }
  // Polls up to 1000 times at 10 ms, about ten seconds, for the child to die of its own SIGKILL or
  // for killWhen to report the chosen moment.
  for (int waited = 0; waited < 1000; ++waited) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      // A child that exits normally or dies of another signal never reached its kill point, and
      // that fails the test.
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed";
      return;
    }
    // Breaking leaves the child running; the kill after the loop then stops it wherever it is.
    if (killWhen()) break;
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  // The child was just sent SIGKILL; the blocking waitpid reaps it, so nothing is still writing
  // its files when the test reads them.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
}

// Gives the permission bits of path, set-id and sticky bits included (mask 07777), or -1 when stat
// fails, so a missing file never equals a real mode such as 0644.
int ModeOf(const QString &path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0
             ? static_cast<int>(info.st_mode & 07777)
             : -1;
}

// Each test gets a clock fixed at one moment, data sets locked under kOldPassword's digest, and a
// folder from FreshFolder for backups; BackupRestore objects are built per step over these
// members, so only the files and the recording doubles carry state between steps.
class BackupRestoreTest : public ::testing::Test {
 protected:
  BackupRestoreTest()
      : clock(DateTime::FromParts(2010, 3, 8, 9, 30, 0)),
        sets(PasswordDigest(kOldPassword)),
        folder(FreshFolder(QStringLiteral("backups"))) {}

  // Backs the data set up (its rows `rows`) to a file in the backup folder.
  QString BackUp(DataSet set, const QStringList &rows) {
    // Rows go into the live data set before the backup, so the backup holds them; rows added after
    // this call exist only in the live file.
    for (const QString &row : rows) sets.AddRow(set, row);
    const QString path = folder + QStringLiteral("/backup.bak");
    // The maintenance object is built before the path is queued; the save dialog takes the path
    // only when BackupDataSet runs.
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    fileDialogs.Queue(path);
    EXPECT_TRUE(maintenance.BackupDataSet(set));
    // Clearing drops the backup's own notices, so later checks on dialogs see only what the test
    // itself caused.
    dialogs.Clear();
    return path;
  }
  // Answers yes, the file, yes.
  void ScriptRestore(const QString &path) {
    dialogs.QueueAnswer(true);
    fileDialogs.Queue(path);
    dialogs.QueueAnswer(true);
  }
  // Rewrites the digest in every data set's live recordset, so backups taken earlier no longer
  // match the live password and a restore must ask for theirs.
  void ChangeLockPassword(const QString &password) {
    for (const DataSet set : FileDataSets::kSets) {
      ASSERT_TRUE(WriteLockDigest(sets.Recordset(set), PasswordDigest(password)));
    }
  }
  // tx1.dat, txl1.dat and jsb1.dat are the working-copy names a restore uses beside the live
  // files; any of them still present means a restore did not remove its copy.
  bool WorkingCopyLeft() const {
    return QFileInfo::exists(sets.paths.dataDir + QStringLiteral("/tx1.dat")) ||
           QFileInfo::exists(sets.paths.dataDir + QStringLiteral("/txl1.dat")) ||
           QFileInfo::exists(sets.paths.dataDir + QStringLiteral("/jsb1.dat"));
  }

  // Fixed at one moment, so a suggested backup name that includes the day is the same on every
  // run.
  ManualClock clock;
  FileDataSets sets;
  QString folder;
  // Records every question and notice and hands out queued yes/no answers in order; shared by
  // every BackupRestore of a test, so cases call Clear between runs.
  RecordingDialogService dialogs;
  // Hands out queued paths, or nullopt for a cancelled dialog, and keeps each request so its name,
  // filter and suffix can be checked.
  ScriptedFileDialogs fileDialogs;
};

TEST_F(BackupRestoreTest, BackupUnderTheSameLockPasswordRestoresWithoutAPasswordQuestion) {
  for (const DataSet set : FileDataSets::kSets) {
    SCOPED_TRACE(static_cast<int>(set));
    // Each data set in turn gets a backup holding one row and then a second live row, so a
    // successful restore shows as that second row vanishing.
    const QString backup = BackUp(set, {QStringLiteral("kept")});
    sets.AddRow(set, QStringLiteral("added after the backup"));
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    ScriptRestore(backup);
    // The live password still equals the backup's, so RestoreDataSet finishes in one call with no
    // password step.
    EXPECT_EQ(maintenance.RestoreDataSet(set), RestoreOutcome::Restored);
    EXPECT_EQ(sets.Rows(set), QStringList{QStringLiteral("kept")});
    const QString name = BackupKindOf(set).name;
    // Exactly two questions, both answered yes, and one success notice; a password notice would
    // have added a third entry.
    EXPECT_EQ(
        dialogs.Questions(),
        (QStringList{
            QStringLiteral("恢复%1数据前最好先备份好%1数据！是否继续？").arg(name),
            QStringLiteral("恢复%1数据将自动覆盖原来的%1数据！是否真的要恢复%1数据？").arg(name)}));
    EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("恢复%1数据成功！").arg(name)});
    EXPECT_FALSE(maintenance.PendingRestoreSet().has_value());
    EXPECT_FALSE(WorkingCopyLeft());
    dialogs.Clear();
  }
  EXPECT_EQ(sets.tickStops, 1);  // around the reminder file's replacement only
}

TEST_F(BackupRestoreTest, BackupTakenWhileTheFileIsOpenIsAConsistentDatabaseAndNamedForTheDay) {
  const QString backup = BackUp(DataSet::Reminders, {QStringLiteral("a"), QStringLiteral("b")});
  // BackUp queued one path, and the backup made exactly one save request, whose fields follow.
  ASSERT_EQ(fileDialogs.requests.size(), 1u);
  const FileDialogRequest &request = fileDialogs.requests.front();
  EXPECT_EQ(request.objectName, QStringLiteral("备份对话框"));
  EXPECT_EQ(request.suggestedName, QStringLiteral("提醒备份(2010-03-08)"));
  EXPECT_EQ(request.filter, QStringLiteral("提醒备份文件(*.TXBAK)"));
  EXPECT_EQ(request.defaultSuffix, QStringLiteral("TXBAK"));
  // WithDefaultSuffix adds the dialog's default suffix to a name that has none; the /b/ prefix
  // only gives the check a folder.
  EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/b/") + request.suggestedName, request.defaultSuffix),
            QStringLiteral("/b/提醒备份(2010-03-08).TXBAK"));

  // The backup is opened on its own, not through FileDataSets, to show it is a complete database
  // holding both rows and kOldPassword's digest.
  DbConnection copy;
  ASSERT_TRUE(OpenDatabaseFile(copy, backup, DataSet::Reminders))
      << copy.LastErrorText().toStdString();
  DbRecordset rs;
  rs.Attach(copy);
  EXPECT_EQ(rs.CountRows(QStringLiteral("txsj")), 2);
  EXPECT_EQ(ReadLockDigest(rs), PasswordDigest(kOldPassword));
}

TEST_F(BackupRestoreTest, BackupIsNeverWrittenOverTheLiveFileAndAFailureKeepsTheTarget) {
  sets.AddRow(DataSet::Notebook, QStringLiteral("live"));
  const QByteArray liveBytes = FileBytes(sets.LiveFile(DataSet::Notebook));
  BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
  // Choosing the live notebook file as the target is refused before anything is written, so its
  // bytes still compare equal afterwards.
  fileDialogs.Queue(sets.LiveFile(DataSet::Notebook));
  EXPECT_FALSE(maintenance.BackupDataSet(DataSet::Notebook));
  EXPECT_EQ(FileBytes(sets.LiveFile(DataSet::Notebook)), liveBytes);
  EXPECT_EQ(sets.Rows(DataSet::Notebook), QStringList{QStringLiteral("live")});

  // A damaged live file gives no backup, and the file of that name stays as it was.
  const QString target = folder + QStringLiteral("/old.TXLBAK");
  WriteBytes(target, "an earlier backup");
  // The connection is closed before the live file is cut to half its length, so the backup has to
  // read the damaged bytes from disk and fail.
  sets.Connection(DataSet::AddressBook).Close();
  QByteArray damaged = FileBytes(sets.LiveFile(DataSet::AddressBook));
  damaged.truncate(damaged.size() / 2);
  WriteBytes(sets.LiveFile(DataSet::AddressBook), damaged);
  fileDialogs.Queue(target);
  EXPECT_FALSE(maintenance.BackupDataSet(DataSet::AddressBook));
  // The earlier file at the chosen name survives the failed backup, and the folder listing shows
  // no temporary file was left beside it.
  EXPECT_EQ(FileBytes(target), QByteArray("an earlier backup"));
  // Both refusals of this test accumulate in order: the in-use notice names the live notebook
  // path, and the damaged-file notice names no path.
  EXPECT_EQ(dialogs.Notices(), (QStringList{InUseNotice("记事本", sets.LiveFile(DataSet::Notebook)),
                                            QStringLiteral("备份通讯录数据库失败!")}));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.TXLBAK")});
}

TEST_F(BackupRestoreTest, ABackupIsRefusedOverEveryFileTheProgramUsesHoweverItIsNamed) {
  sets.AddRow(DataSet::AddressBook, QStringLiteral("a contact"));
  sets.AddRow(DataSet::Notebook, QStringLiteral("a note"));
  const HomePaths &home = sets.paths;
  const QString instanceLock = home.home + QStringLiteral("/.quellora.lock");
  const QString skin = home.skinDir + QStringLiteral("/blue.cskn");
  // Each non-database file the program uses is created with known bytes, so it exists as a target
  // and its contents can be compared afterwards.
  for (const QString &file :
       {home.configFile, home.configFile + QStringLiteral(".lock"), instanceLock, skin}) {
    WriteBytes(file, "in use");
  }
  // A symbolic link to the reminder file and a hard link to the address book reach live files
  // under names inside the backup folder; the refusal has to see through both.
  const QString symbolicLink = folder + QStringLiteral("/link.JSBBAK");
  ASSERT_TRUE(QFile::link(home.reminderDb, symbolicLink));
  const QString hardLink = folder + QStringLiteral("/hard.JSBBAK");
  // A hard link is the same inode under a second name, so comparing path strings alone cannot tell
  // it from an unrelated file.
  ASSERT_EQ(::link(QFile::encodeName(home.addressBookDb).constData(),
                   QFile::encodeName(hardLink).constData()),
            0);
  // Snapshots the bytes of every in-use file before the attempts; the map only orders the later
  // checks by path.
  std::map<QString, QByteArray> inUse;
  for (const QString &file : {home.reminderDb, home.addressBookDb, home.notebookDb, home.configFile,
                              home.configFile + QStringLiteral(".lock"), instanceLock, skin}) {
    inUse[file] = FileBytes(file);
  }

  // The targets are the live databases under plain, dotted, symbolically linked and hard-linked
  // names, plus the config, its lock, the instance lock and a skin; every one must be refused.
  const QStringList targets = {home.addressBookDb,
                               home.dataDir + QStringLiteral("/../data/tx.dat"),
                               symbolicLink,
                               hardLink,
                               home.notebookDb,
                               home.configFile,
                               home.configFile + QStringLiteral(".lock"),
                               instanceLock,
                               skin};
  for (const QString &target : targets) {
    SCOPED_TRACE(target.toStdString());
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    fileDialogs.Queue(target);
    EXPECT_FALSE(maintenance.BackupDataSet(DataSet::Notebook));
    // The notice quotes each target exactly as it was chosen, not in a resolved form.
    EXPECT_EQ(dialogs.Notices(), QStringList{InUseNotice("记事本", target)});
    dialogs.Clear();
  }
  for (const auto &[file, bytes] : inUse) EXPECT_EQ(FileBytes(file), bytes) << file.toStdString();
  EXPECT_EQ(sets.Rows(DataSet::AddressBook), QStringList{QStringLiteral("a contact")});
  // Hidden files are listed too, so any dot-file or temporary copy made by a refused attempt would
  // show up beside the three live files.
  EXPECT_EQ(QDir(home.dataDir).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("jsb.dat"), QStringLiteral("tx.dat"),
                         QStringLiteral("txl.dat")}));
  // QDir::System lists the symbolic link whatever state its target is in; both links stay, because
  // a refusal must not remove the chosen file.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System),
            (QStringList{QStringLiteral("hard.JSBBAK"), QStringLiteral("link.JSBBAK")}));
}

TEST_F(BackupRestoreTest, ABackupIsRefusedOverTheImportedHolidayTable) {
  const QString holidays = sets.paths.holidaysFile;
  // The holiday table is a plain text file, not a database, yet it is refused as a backup target
  // all the same and keeps its bytes.
  WriteBytes(holidays, "2027-01-01\t休\t元旦\n");
  BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
  fileDialogs.Queue(holidays);
  EXPECT_FALSE(maintenance.BackupDataSet(DataSet::Notebook));
  EXPECT_EQ(dialogs.Notices(), QStringList{InUseNotice("记事本", holidays)});
  EXPECT_EQ(FileBytes(holidays), QByteArray("2027-01-01\t休\t元旦\n"));
}

TEST_F(BackupRestoreTest, BackupFromBeforeAPasswordChangeAsksForTheOldPassword) {
  const QString backup = BackUp(DataSet::Reminders, {QStringLiteral("from the backup")});
  // After the change the backup's digest no longer matches the live one, and the extra live row
  // shows whether the live file was replaced too early.
  ChangeLockPassword(QStringLiteral("new-password"));
  sets.AddRow(DataSet::Reminders, QStringLiteral("live"));
  BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
  ScriptRestore(backup);
  // The restore stops at AwaitingPassword and stays pending in this BackupRestore until
  // ConfirmBackupPassword succeeds or CancelPendingRestore runs.
  ASSERT_EQ(maintenance.RestoreDataSet(DataSet::Reminders), RestoreOutcome::AwaitingPassword);
  EXPECT_EQ(
      dialogs.Notices(),
      QStringList{QStringLiteral("该提醒备份密码与当前提醒数据库密码不同,请输入该提醒备份密码！")});
  EXPECT_EQ(maintenance.PasswordCaption(), QStringLiteral("提醒备份数据库密码："));
  EXPECT_EQ(maintenance.PendingRestoreSet(), DataSet::Reminders);
  // Waiting for the password, the live data set is untouched and the tick runs.
  const QStringList liveRows = {QStringLiteral("from the backup"), QStringLiteral("live")};
  EXPECT_EQ(sets.Rows(DataSet::Reminders), liveRows);
  EXPECT_EQ(sets.tickStops, 0);

  dialogs.Clear();
  // Two wrong tries each add their own notice and keep the restore pending, so the user can try
  // again as often as needed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(maintenance.ConfirmBackupPassword(QStringLiteral("new-password")),
              RestoreOutcome::WrongPassword);
  }
  EXPECT_EQ(dialogs.Notices(), QStringList(2, QStringLiteral("提醒备份数据库密码错误！")));
  EXPECT_EQ(maintenance.PendingRestoreSet(), DataSet::Reminders);
  EXPECT_EQ(sets.Rows(DataSet::Reminders), liveRows);

  dialogs.Clear();
  // The right password finishes the restore: the rows come from the backup, but the live file
  // keeps the current new-password digest, so the user's present password still opens it.
  EXPECT_EQ(maintenance.ConfirmBackupPassword(kOldPassword), RestoreOutcome::Restored);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("恢复提醒数据成功！")});
  EXPECT_EQ(sets.Rows(DataSet::Reminders), QStringList{QStringLiteral("from the backup")});
  EXPECT_EQ(sets.LiveDigest(DataSet::Reminders), PasswordDigest(QStringLiteral("new-password")));
  EXPECT_FALSE(maintenance.PendingRestoreSet().has_value());
  EXPECT_FALSE(WorkingCopyLeft());
  // The chosen backup itself keeps its own digest.
  DbConnection copy;
  ASSERT_TRUE(copy.OpenAccessFile(backup));
  DbRecordset rs;
  rs.Attach(copy);
  EXPECT_EQ(ReadLockDigest(rs), PasswordDigest(kOldPassword));
}

TEST_F(BackupRestoreTest, CancellingOrAnsweringNoChangesNothingAndLeavesTheTickRunning) {
  const QString backup = BackUp(DataSet::Reminders, {QStringLiteral("from the backup")});
  ChangeLockPassword(QStringLiteral("new-password"));
  sets.AddRow(DataSet::Reminders, QStringLiteral("live"));
  // Bytes and rows of the live reminder file are taken once; every case must end with both
  // unchanged.
  const QByteArray liveBytes = FileBytes(sets.LiveFile(DataSet::Reminders));
  const QStringList liveRows = sets.Rows(DataSet::Reminders);
  struct Case {
    const char *what;
    std::function<void(BackupRestore &)> run;
  };
  // Each case stops at a different point: the first question, the open dialog, the second
  // question, or after the password request was shown.
  const Case cases[] = {
      {"no to the first question",
       [&](BackupRestore &m) {
         dialogs.QueueAnswer(false);
         EXPECT_EQ(m.RestoreDataSet(DataSet::Reminders), RestoreOutcome::Stopped);
       }},
      {"the open dialog cancelled",
       [&](BackupRestore &m) {
         dialogs.QueueAnswer(true);
         // nullopt in the file queue is how the scripted dialog reports a cancel.
         fileDialogs.Queue(std::nullopt);
         EXPECT_EQ(m.RestoreDataSet(DataSet::Reminders), RestoreOutcome::Stopped);
       }},
      {"no to the second question",
       [&](BackupRestore &m) {
         dialogs.QueueAnswer(true);
         fileDialogs.Queue(backup);
         dialogs.QueueAnswer(false);
         EXPECT_EQ(m.RestoreDataSet(DataSet::Reminders), RestoreOutcome::Stopped);
       }},
      {"the password bar cancelled",
       [&](BackupRestore &m) {
         ScriptRestore(backup);
         EXPECT_EQ(m.RestoreDataSet(DataSet::Reminders), RestoreOutcome::AwaitingPassword);
         // Once cancelled, a late confirmation finds nothing pending and gives Stopped instead of
         // restoring.
         m.CancelPendingRestore();
         EXPECT_EQ(m.ConfirmBackupPassword(kOldPassword), RestoreOutcome::Stopped);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new BackupRestore per case, so no pending restore carries over from the previous one; only
    // the files and the dialog doubles are shared.
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    c.run(maintenance);
    EXPECT_FALSE(maintenance.PendingRestoreSet().has_value());
    EXPECT_EQ(FileBytes(sets.LiveFile(DataSet::Reminders)), liveBytes);
    EXPECT_EQ(sets.Rows(DataSet::Reminders), liveRows);
    EXPECT_EQ(sets.tickStops, 0);
    EXPECT_FALSE(WorkingCopyLeft());
    EXPECT_EQ(dialogs.UnscriptedQuestions(), 0);
    dialogs.Clear();
  }
}

// A reminder backup keeps its working-day rules through a restore; one taken before the table
// had the rule's column, or before it had the repeat state, is still a reminder backup, and its
// reminders come back with no rule.
TEST_F(BackupRestoreTest, ReminderBackupsOfEveryLayoutRestoreWithTheirWorkingDayRules) {
  const struct {
    const char *name;
    QStringList dropped;  // the columns the backup's table was made without
    WorkdayRule rule;
  } cases[] = {
      {"with a rule", {}, WorkdayRule::NextWorkday},
      {"before the rule", {"jjgz"}, WorkdayRule::None},
      {"before the repeat state", {"jjgz", "gqtx", "cftx", "txdate"}, WorkdayRule::None},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The case name becomes the file name, so each layout gets its own backup file.
    const QString backup = folder + QStringLiteral("/%1.bak").arg(QLatin1String(c.name));
    QString error;
    // A fresh reminder template locked under kOldPassword's digest matches the live password, so
    // the restore asks no password.
    ASSERT_TRUE(
        WriteDatabaseTemplate(DataSet::Reminders, backup, PasswordDigest(kOldPassword), &error))
        << error.toStdString();
    {
      // The connection lives only in this block, so the file is closed before the restore reads
      // it.
      DbConnection file;
      ASSERT_TRUE(file.OpenAccessFile(backup));
      // One row is inserted with the case's rule while the jjgz column still exists; the older
      // layouts are made afterwards by dropping columns from the filled table.
      ASSERT_TRUE(file.Execute(QStringLiteral("insert into txsj (ksdate, jsdate, txfs, txnr, jjgz) "
                                              "values (46000.375, 46000.375, 2, 'weekly', ?)"),
                               {static_cast<int>(c.rule)}));
      // A dropped column takes the row's value with it, which is why those cases expect
      // WorkdayRule::None.
      for (const QString &column : c.dropped) {
        ASSERT_TRUE(file.Execute(QStringLiteral("alter table txsj drop column %1").arg(column)));
      }
    }
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    ScriptRestore(backup);
    ASSERT_EQ(maintenance.RestoreDataSet(DataSet::Reminders), RestoreOutcome::Restored)
        << dialogs.Notices().join(u'\n').toStdString();
    dialogs.Clear();

    // A ReminderStore is opened on the restored live file, so the rule is seen as the program
    // loads it rather than as stored.
    LunarCalendar calendar;
    ReminderStore store(clock, CalendarsOf(calendar));
    ASSERT_TRUE(store.Open(QString(), sets.LiveFile(DataSet::Reminders)));
    ASSERT_TRUE(store.Load());
    ASSERT_EQ(store.Records().size(), 1u);
    EXPECT_EQ(store.LoadById(store.Records()[0].id).jjgz, c.rule);
  }
}

TEST_F(BackupRestoreTest, AFileThatIsNoBackupOfTheDataSetIsRefusedWithNothingChanged) {
  const QString notebookBackup = BackUp(DataSet::Notebook, {QStringLiteral("a note")});
  const QString addressBookBackup = folder + QStringLiteral("/contacts.TXLBAK");
  // A genuine database, but of the address book, with the notebook backup's type of name.
  ASSERT_TRUE(QFile::copy(sets.LiveFile(DataSet::AddressBook), addressBookBackup));
  const QString random = folder + QStringLiteral("/random.JSBBAK");
  QByteArray noise;
  // 4096 bytes from a fixed formula, the same on every run, that do not form a database.
  for (int i = 0; i < 4096; ++i) noise.append(static_cast<char>((i * 7919) % 251));
  WriteBytes(random, noise);
  const QString truncated = folder + QStringLiteral("/truncated.JSBBAK");
  // The first half of a real notebook backup: a correct start that cannot be read to its end.
  QByteArray half = FileBytes(notebookBackup);
  half.truncate(half.size() / 2);
  WriteBytes(truncated, half);
  const QString empty = folder + QStringLiteral("/empty.JSBBAK");
  WriteBytes(empty, QByteArray());
  // A real notebook backup with every row of nzwj deleted, so the digest a restore compares is
  // missing.
  const QString noDigest = folder + QStringLiteral("/no-digest.JSBBAK");
  ASSERT_TRUE(QFile::copy(notebookBackup, noDigest));
  {
    DbConnection c;
    ASSERT_TRUE(c.OpenAccessFile(noDigest));
    ASSERT_TRUE(c.Execute(QStringLiteral("delete from nzwj")));
  }

  // The table's name is right, its columns are not.
  const QString otherColumns = folder + QStringLiteral("/other-columns.JSBBAK");
  ASSERT_TRUE(QFile::copy(notebookBackup, otherColumns));
  {
    DbConnection c;
    ASSERT_TRUE(c.OpenAccessFile(otherColumns));
    ASSERT_TRUE(c.Execute(QStringLiteral("drop table jsbsj")));
    ASSERT_TRUE(
        c.Execute(QStringLiteral("create table jsbsj (id integer primary key, bt text, nr text)")));
  }

  sets.AddRow(DataSet::Notebook, QStringLiteral("live"));
  const QByteArray liveBytes = FileBytes(sets.LiveFile(DataSet::Notebook));
  const QStringList liveRows = sets.Rows(DataSet::Notebook);
  // Each of the six files is refused with the same notice, whether it fails to open, holds the
  // wrong data set, lacks the digest or has the wrong columns.
  for (const QString &file :
       {random, truncated, empty, addressBookBackup, noDigest, otherColumns}) {
    SCOPED_TRACE(file.toStdString());
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    ScriptRestore(file);
    EXPECT_EQ(maintenance.RestoreDataSet(DataSet::Notebook), RestoreOutcome::Refused);
    EXPECT_EQ(
        dialogs.Notices(),
        QStringList{QStringLiteral("所选文件不是记事本备份文件，原来的记事本数据没有改变！")});
    EXPECT_EQ(FileBytes(sets.LiveFile(DataSet::Notebook)), liveBytes);
    EXPECT_EQ(sets.Rows(DataSet::Notebook), liveRows);
    EXPECT_FALSE(WorkingCopyLeft());
    dialogs.Clear();
  }
}

// Makes one step of a restore fail.
class FailingRestoreFiles final : public RestoreFiles {
 public:
  // ReadBackup and FullHome fail the copy itself; DigestWrite lets the copy succeed but blocks
  // later updates of nzwj in it; Replace fails the final swap of the live file.
  enum class Step { None, ReadBackup, FullHome, DigestWrite, Replace };
  Step failAt = Step::None;

  std::optional<CopyFailure> CopyToWorkingCopy(const QString &backup,
                                               const QString &workingCopy) override {
    if (failAt == Step::ReadBackup || failAt == Step::FullHome) {
      QFile(workingCopy).open(QIODevice::WriteOnly);  // a half-made copy is left behind
      // EIO is reported against the backup side and ENOSPC against the home side, so the notice
      // can blame the right place, as the full-disk case checks.
      return failAt == Step::ReadBackup ? CopyFailure{CopyFailure::Side::ReadingBackup, EIO}
                                        : CopyFailure{CopyFailure::Side::WritingHome, ENOSPC};
    }
    // For the later steps the real copy runs first, and any failure of its own is passed on
    // unchanged.
    if (auto failure = RestoreFiles::CopyToWorkingCopy(backup, workingCopy)) return failure;
    if (failAt == Step::DigestWrite) {
      DbConnection c;
      c.OpenAccessFile(workingCopy);
      // The trigger aborts every update of nzwj in the working copy, so writing the live digest
      // into it fails while reading still works.
      c.Execute(QStringLiteral(
          "create trigger refuse before update on nzwj begin select raise(abort, 'no'); end"));
    }
    return std::nullopt;
  }
  bool ReplaceLiveFile(const QString &workingCopy, const QString &liveFile,
                       QString *error) override {
    // Fails before calling the base, so the live file is never touched and the error text gives
    // the notice a reason.
    if (failAt == Step::Replace) {
      *error = QStringLiteral("rename refused");
      return false;
    }
    return RestoreFiles::ReplaceLiveFile(workingCopy, liveFile, error);
  }
};

TEST_F(BackupRestoreTest, AFailureAtAnyStepLeavesTheLiveDataComplete) {
  const QString backup = BackUp(DataSet::Reminders, {QStringLiteral("from the backup")});
  ChangeLockPassword(QStringLiteral("new-password"));
  sets.AddRow(DataSet::Reminders, QStringLiteral("live 1"));
  sets.AddRow(DataSet::Reminders, QStringLiteral("live 2"));
  const QStringList liveRows = sets.Rows(DataSet::Reminders);
  using Step = FailingRestoreFiles::Step;
  struct Case {
    const char *what;
    Step step;
    // FileDataSets is told to refuse this many reopens; with 2, the last case, the reminder
    // connection can end up closed, which the check after the notice handles.
    int refusedReopens;
    QString notice;
  };
  const Case cases[] = {
      {"reading the backup", Step::ReadBackup, 0,
       QStringLiteral("读取提醒备份文件失败，原来的提醒数据没有改变！")},
      // A full disk is the home's fault, not the backup's.
      {"writing on a full disk", Step::FullHome, 0,
       QStringLiteral(
           "恢复提醒数据失败！数据文件夹“%1”所在的磁盘空间不足，原来的提醒数据没有改变。")
           .arg(sets.paths.dataDir)},
      {"digest write", Step::DigestWrite, 0, QStringLiteral("修改提醒备份数据库密码失败！")},
      {"replace", Step::Replace, 0, QStringLiteral("恢复提醒数据失败！原来的提醒数据没有改变。")},
      {"open on the backup", Step::None, 1,
       QStringLiteral("恢复提醒数据失败！原来的提醒数据没有改变。")},
      {"open at all", Step::None, 2, QStringLiteral("连接提醒数据库失败！")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FailingRestoreFiles files;
    files.failAt = c.step;
    sets.refuseReopens = c.refusedReopens;
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock, &files);
    ScriptRestore(backup);
    // The backup's password differs from the live one, so a restore that reaches the check waits
    // for it; a step that fails earlier returns its final outcome at once and gets no password.
    const RestoreOutcome first = maintenance.RestoreDataSet(DataSet::Reminders);
    if (first == RestoreOutcome::AwaitingPassword) {
      dialogs.Clear();
      maintenance.ConfirmBackupPassword(kOldPassword);
    }
    // Only the first notice is compared: the one naming the failure.
    EXPECT_EQ(dialogs.Notices().value(0), c.notice);
    // Clears any restore still pending after a failure, so the next case starts with none.
    maintenance.CancelPendingRestore();
    // When the reopens were refused the connection stays closed; opening it here, as the next
    // start would, shows that the file on disk is whole.
    if (!sets.Connection(DataSet::Reminders).IsOpen()) {
      // As at the next start: the file is whole.
      ASSERT_TRUE(sets.Open(DataSet::Reminders));
    }
    EXPECT_EQ(sets.Rows(DataSet::Reminders), liveRows);
    EXPECT_EQ(sets.LiveDigest(DataSet::Reminders), PasswordDigest(QStringLiteral("new-password")));
    EXPECT_FALSE(WorkingCopyLeft());
    // Only the three live files remain: no half-made copy or other file from the failed step is
    // left in the data folder.
    EXPECT_EQ(QDir(sets.paths.dataDir).entryList(QDir::Files),
              (QStringList{QStringLiteral("jsb.dat"), QStringLiteral("tx.dat"),
                           QStringLiteral("txl.dat")}));
    dialogs.Clear();
  }
}

TEST_F(BackupRestoreTest, ACopyThatFailsNamesTheSideThatFailed) {
  const QString backup = BackUp(DataSet::Reminders, {QStringLiteral("from the backup")});
  // The working copy a reminder restore writes; making a directory of that name blocks the copy on
  // the home side with EISDIR.
  const QString working = sets.paths.dataDir + QStringLiteral("/tx1.dat");
  struct Case {
    const char *what;
    QString chosen;
    bool workingCopyBlocked;
    QString notice;
  };
  const Case cases[] = {
      {"a backup that cannot be read", folder + QStringLiteral("/gone.TXBAK"), false,
       QStringLiteral("读取提醒备份文件失败，原来的提醒数据没有改变！")},
      {"a data folder that cannot take the copy", backup, true,
       QStringLiteral(
           "恢复提醒数据失败！不能在数据文件夹“%1”中写入文件（%2），原来的提醒数据没有改变。")
           .arg(sets.paths.dataDir, QString::fromLocal8Bit(std::strerror(EISDIR)))},
  };
  const QStringList liveRows = sets.Rows(DataSet::Reminders);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.workingCopyBlocked) {
      ASSERT_TRUE(QDir().mkdir(working));
    }
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    ScriptRestore(c.chosen);
    EXPECT_EQ(maintenance.RestoreDataSet(DataSet::Reminders), RestoreOutcome::Refused);
    EXPECT_EQ(dialogs.Notices(), QStringList{c.notice});
    EXPECT_EQ(sets.Rows(DataSet::Reminders), liveRows);
    // Removes the blocking directory after the second case; in the first case there is none, and
    // rmdir simply fails.
    QDir().rmdir(working);
    dialogs.Clear();
  }
}

TEST_F(BackupRestoreTest, ARestoredFileKeepsThePermissionsOfTheLiveFile) {
  const QString backup = BackUp(DataSet::AddressBook, {QStringLiteral("from the backup")});
  const QString live = sets.LiveFile(DataSet::AddressBook);
  // The two modes differ in the others-read bit, so both an open and a restricted live file are
  // checked; each must be kept by the file put in its place.
  for (const int mode : {0644, 0640}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(QFile::encodeName(live).constData(), static_cast<mode_t>(mode)), 0);
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    ScriptRestore(backup);
    EXPECT_EQ(maintenance.RestoreDataSet(DataSet::AddressBook), RestoreOutcome::Restored);
    EXPECT_EQ(ModeOf(live), mode);
    dialogs.Clear();
  }
}

// Hands the restore over to a kill at a chosen moment.
class KilledRestoreFiles final : public RestoreFiles {
 public:
  // AfterCopy kills right after the working copy is written, AfterReplace right after the live
  // file is replaced; ReplaceLiveFile raises the kill either way, but an AfterCopy run never
  // reaches it.
  enum class Moment { AfterCopy, AfterReplace };
  explicit KilledRestoreFiles(Moment moment) : moment_(moment) {}
  std::optional<CopyFailure> CopyToWorkingCopy(const QString &backup,
                                               const QString &workingCopy) override {
    auto failure = RestoreFiles::CopyToWorkingCopy(backup, workingCopy);
    // raise(SIGKILL) ends the child at once with no cleanup, as a crash would, leaving the working
    // copy on disk.
    if (moment_ == Moment::AfterCopy) ::raise(SIGKILL);
    return failure;
  }
  bool ReplaceLiveFile(const QString &workingCopy, const QString &liveFile,
                       QString *error) override {
    const bool replaced = RestoreFiles::ReplaceLiveFile(workingCopy, liveFile, error);
    ::raise(SIGKILL);
    return replaced;
  }

 private:
  Moment moment_;
};

TEST_F(BackupRestoreTest, WhatAKilledBackupOrRestoreLeavesGoesAtTheNextStartAndNothingElse) {
  const QString backup = BackUp(DataSet::Notebook, {QStringLiteral("from the backup")});
  const QDir data(sets.paths.dataDir);
  // Names of other makers, or of ours for other files, stay.
  const QStringList kept = {data.filePath(QStringLiteral("jsb.dat.restore-mine")),
                            data.filePath(QStringLiteral("jsb2.dat")),
                            folder + QStringLiteral("/other.JSBBAK.new-0123abcd")};
  for (const QString &file : kept) WriteBytes(file, "not a leftover");

  // A later restore starts by removing the working copy, so the copy's kill comes last.
  for (const auto moment :
       {KilledRestoreFiles::Moment::AfterReplace, KilledRestoreFiles::Moment::AfterCopy}) {
    // Each restore runs in a forked child that kills itself, so only the files it left matter; the
    // parent's connections and dialog doubles are untouched copies.
    RunKilled([&] {
      KilledRestoreFiles files(moment);
      BackupRestore maintenance(sets, dialogs, fileDialogs, clock, &files);
      ScriptRestore(backup);
      maintenance.RestoreDataSet(DataSet::Notebook);
    });
  }
  // The backup waits for the live file, which another connection holds, when it is killed. The
  // killed restore put a new live file in place under this process's connection, so it opens the
  // file now there, as the next start would; else the backup would copy freely and finish before
  // it could be killed.
  sets.Connection(DataSet::Notebook).Close();
  ASSERT_TRUE(sets.Open(DataSet::Notebook));
  // An exclusive transaction holds the notebook file, so the child's backup waits on it and is
  // still running when its temporary file exists.
  ASSERT_TRUE(sets.Connection(DataSet::Notebook).Execute(QStringLiteral("begin exclusive")));
  const QString target = folder + QStringLiteral("/killed.JSBBAK");
  // Temporary backup files carry the target's name, then .new- and further characters; the pattern
  // finds any of them.
  const auto backupTemps = [&] {
    return QDir(folder).entryList({QStringLiteral("killed.JSBBAK.new-*")}, QDir::Files);
  };
  RunKilled(
      [&] {
        QString error;
        WriteBackup(sets.paths, target, DataSet::Notebook, &error);
      },
      [&] { return !backupTemps().isEmpty(); });
  // Releases the exclusive lock once the child has been reaped.
  ASSERT_TRUE(sets.Connection(DataSet::Notebook).Execute(QStringLiteral("rollback")));

  ASSERT_FALSE(backupTemps().isEmpty());
  // The two killed restores leave one name matching jsb1.dat* and one jsb.dat.restore- name with
  // exactly eight further characters; jsb.dat.restore-mine has four and is not counted.
  const QStringList restoreLeftovers = data.entryList(
      {QStringLiteral("jsb1.dat*"), QStringLiteral("jsb.dat.restore-????????")}, QDir::Files);
  ASSERT_EQ(restoreLeftovers.size(), 2) << restoreLeftovers.join(u' ').toStdString();

  // At least three removals: the backup's temporary file and the two restore leftovers.
  QStringList removed = RemoveBackupLeftovers(sets.paths);
  EXPECT_GE(removed.size(), 3);
  EXPECT_TRUE(backupTemps().isEmpty());
  EXPECT_EQ(
      QDir(folder).entryList(QDir::Files),
      (QStringList{QStringLiteral("backup.bak"), QStringLiteral("other.JSBBAK.new-0123abcd")}));
  // jsb.dat is present and whole, the leftovers are gone, and the look-alike names written at the
  // start of the test stay.
  EXPECT_EQ(data.entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("jsb.dat"), QStringLiteral("jsb.dat.restore-mine"),
                         QStringLiteral("jsb2.dat"), QStringLiteral("tx.dat"),
                         QStringLiteral("txl.dat")}));
  for (const QString &file : kept) EXPECT_EQ(FileBytes(file), QByteArray("not a leftover"));
}

}  // namespace
}  // namespace quellora::test
