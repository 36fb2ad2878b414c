#include "MaintenanceFixture.h"
#include "maintenance/BackupRestore.h"

#include <QFileInfo>

namespace quellora::test {
namespace {

const QString kOldPassword = QStringLiteral("907381");

class BackupRestoreTest : public ::testing::Test {
 protected:
  BackupRestoreTest()
      : clock(DateTime::FromParts(2010, 3, 8, 9, 30, 0)),
        sets(PasswordDigest(kOldPassword)),
        folder(FreshFolder(QStringLiteral("backups"))) {}

  // Backs the data set up (its rows `rows`) to a file in the backup folder.
  QString BackUp(DataSet set, const QStringList &rows) {
    for (const QString &row : rows) sets.AddRow(set, row);
    const QString path = folder + QStringLiteral("/backup.bak");
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    fileDialogs.Queue(path);
    EXPECT_TRUE(maintenance.BackupDataSet(set));
    dialogs.Clear();
    return path;
  }
  // Answers yes, the file, yes.
  void ScriptRestore(const QString &path) {
    dialogs.QueueAnswer(true);
    fileDialogs.Queue(path);
    dialogs.QueueAnswer(true);
  }
  void ChangeLockPassword(const QString &password) {
    for (const DataSet set : FileDataSets::kSets) {
      ASSERT_TRUE(WriteLockDigest(sets.Recordset(set), PasswordDigest(password)));
    }
  }
  bool WorkingCopyLeft() const {
    return QFileInfo::exists(sets.paths.dataDir + QStringLiteral("/tx1.dat")) ||
           QFileInfo::exists(sets.paths.dataDir + QStringLiteral("/txl1.dat")) ||
           QFileInfo::exists(sets.paths.dataDir + QStringLiteral("/jsb1.dat"));
  }

  ManualClock clock;
  FileDataSets sets;
  QString folder;
  RecordingDialogService dialogs;
  ScriptedFileDialogs fileDialogs;
};

TEST_F(BackupRestoreTest, BackupUnderTheSameLockPasswordRestoresWithoutAPasswordQuestion) {
  for (const DataSet set : FileDataSets::kSets) {
    SCOPED_TRACE(static_cast<int>(set));
    const QString backup = BackUp(set, {QStringLiteral("kept")});
    sets.AddRow(set, QStringLiteral("added after the backup"));
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
    ScriptRestore(backup);
    EXPECT_EQ(maintenance.RestoreDataSet(set), RestoreOutcome::Restored);
    EXPECT_EQ(sets.Rows(set), QStringList{QStringLiteral("kept")});
    const QString name = BackupKindOf(set).name;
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
  ASSERT_EQ(fileDialogs.requests.size(), 1u);
  const FileDialogRequest &request = fileDialogs.requests.front();
  EXPECT_EQ(request.objectName, QStringLiteral("备份对话框"));
  EXPECT_EQ(request.suggestedName, QStringLiteral("提醒备份(2010-03-08)"));
  EXPECT_EQ(request.filter, QStringLiteral("提醒备份文件(*.TXBAK)"));
  EXPECT_EQ(request.defaultSuffix, QStringLiteral("TXBAK"));
  EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/b/") + request.suggestedName, request.defaultSuffix),
            QStringLiteral("/b/提醒备份(2010-03-08).TXBAK"));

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
  fileDialogs.Queue(sets.LiveFile(DataSet::Notebook));
  EXPECT_FALSE(maintenance.BackupDataSet(DataSet::Notebook));
  EXPECT_EQ(FileBytes(sets.LiveFile(DataSet::Notebook)), liveBytes);
  EXPECT_EQ(sets.Rows(DataSet::Notebook), QStringList{QStringLiteral("live")});

  // A damaged live file gives no backup, and the file of that name stays as it was.
  const QString target = folder + QStringLiteral("/old.TXLBAK");
  WriteBytes(target, "an earlier backup");
  sets.Connection(DataSet::AddressBook).Close();
  QByteArray damaged = FileBytes(sets.LiveFile(DataSet::AddressBook));
  damaged.truncate(damaged.size() / 2);
  WriteBytes(sets.LiveFile(DataSet::AddressBook), damaged);
  fileDialogs.Queue(target);
  EXPECT_FALSE(maintenance.BackupDataSet(DataSet::AddressBook));
  EXPECT_EQ(FileBytes(target), QByteArray("an earlier backup"));
  EXPECT_EQ(dialogs.Notices(), (QStringList{QStringLiteral("备份记事本数据库失败!"),
                                            QStringLiteral("备份通讯录数据库失败!")}));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.TXLBAK")});
}

TEST_F(BackupRestoreTest, BackupFromBeforeAPasswordChangeAsksForTheOldPassword) {
  const QString backup = BackUp(DataSet::Reminders, {QStringLiteral("from the backup")});
  ChangeLockPassword(QStringLiteral("new-password"));
  sets.AddRow(DataSet::Reminders, QStringLiteral("live"));
  BackupRestore maintenance(sets, dialogs, fileDialogs, clock);
  ScriptRestore(backup);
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
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(maintenance.ConfirmBackupPassword(QStringLiteral("new-password")),
              RestoreOutcome::WrongPassword);
  }
  EXPECT_EQ(dialogs.Notices(), QStringList(2, QStringLiteral("提醒备份数据库密码错误！")));
  EXPECT_EQ(maintenance.PendingRestoreSet(), DataSet::Reminders);
  EXPECT_EQ(sets.Rows(DataSet::Reminders), liveRows);

  dialogs.Clear();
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
  const QByteArray liveBytes = FileBytes(sets.LiveFile(DataSet::Reminders));
  const QStringList liveRows = sets.Rows(DataSet::Reminders);
  struct Case {
    const char *what;
    std::function<void(BackupRestore &)> run;
  };
  const Case cases[] = {
      {"no to the first question",
       [&](BackupRestore &m) {
         dialogs.QueueAnswer(false);
         EXPECT_EQ(m.RestoreDataSet(DataSet::Reminders), RestoreOutcome::Stopped);
       }},
      {"the open dialog cancelled",
       [&](BackupRestore &m) {
         dialogs.QueueAnswer(true);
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
         m.CancelPendingRestore();
         EXPECT_EQ(m.ConfirmBackupPassword(kOldPassword), RestoreOutcome::Stopped);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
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

TEST_F(BackupRestoreTest, AFileThatIsNoBackupOfTheDataSetIsRefusedWithNothingChanged) {
  const QString notebookBackup = BackUp(DataSet::Notebook, {QStringLiteral("a note")});
  const QString addressBookBackup = folder + QStringLiteral("/contacts.TXLBAK");
  ASSERT_TRUE(QFile::copy(sets.LiveFile(DataSet::AddressBook), addressBookBackup));
  const QString random = folder + QStringLiteral("/random.JSBBAK");
  QByteArray noise;
  for (int i = 0; i < 4096; ++i) noise.append(static_cast<char>((i * 7919) % 251));
  WriteBytes(random, noise);
  const QString truncated = folder + QStringLiteral("/truncated.JSBBAK");
  QByteArray half = FileBytes(notebookBackup);
  half.truncate(half.size() / 2);
  WriteBytes(truncated, half);
  const QString empty = folder + QStringLiteral("/empty.JSBBAK");
  WriteBytes(empty, QByteArray());
  const QString noDigest = folder + QStringLiteral("/no-digest.JSBBAK");
  ASSERT_TRUE(QFile::copy(notebookBackup, noDigest));
  {
    DbConnection c;
    ASSERT_TRUE(c.OpenAccessFile(noDigest));
    ASSERT_TRUE(c.Execute(QStringLiteral("delete from nzwj")));
  }

  sets.AddRow(DataSet::Notebook, QStringLiteral("live"));
  const QByteArray liveBytes = FileBytes(sets.LiveFile(DataSet::Notebook));
  const QStringList liveRows = sets.Rows(DataSet::Notebook);
  for (const QString &file : {random, truncated, empty, addressBookBackup, noDigest}) {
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
  enum class Step { None, Copy, DigestWrite, Replace };
  Step failAt = Step::None;

  bool CopyToWorkingCopy(const QString &backup, const QString &workingCopy,
                         QString *error) override {
    if (failAt == Step::Copy) {
      QFile(workingCopy).open(QIODevice::WriteOnly);  // a half-made copy is left behind
      *error = QStringLiteral("disk full");
      return false;
    }
    if (!RestoreFiles::CopyToWorkingCopy(backup, workingCopy, error)) return false;
    if (failAt == Step::DigestWrite) {
      DbConnection c;
      c.OpenAccessFile(workingCopy);
      c.Execute(QStringLiteral(
          "create trigger refuse before update on nzwj begin select raise(abort, 'no'); end"));
    }
    return true;
  }
  bool ReplaceLiveFile(const QString &workingCopy, const QString &liveFile,
                       QString *error) override {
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
    int refusedReopens;
    const char *notice;
  };
  const Case cases[] = {
      {"copy", Step::Copy, 0, "读取提醒备份文件失败，原来的提醒数据没有改变！"},
      {"digest write", Step::DigestWrite, 0, "修改提醒备份数据库密码失败！"},
      {"replace", Step::Replace, 0, "恢复提醒数据失败！原来的提醒数据没有改变。"},
      {"open on the backup", Step::None, 1, "恢复提醒数据失败！原来的提醒数据没有改变。"},
      {"open at all", Step::None, 2, "连接提醒数据库失败！"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FailingRestoreFiles files;
    files.failAt = c.step;
    sets.refuseReopens = c.refusedReopens;
    BackupRestore maintenance(sets, dialogs, fileDialogs, clock, &files);
    ScriptRestore(backup);
    const RestoreOutcome first = maintenance.RestoreDataSet(DataSet::Reminders);
    if (first == RestoreOutcome::AwaitingPassword) {
      dialogs.Clear();
      maintenance.ConfirmBackupPassword(kOldPassword);
    }
    EXPECT_EQ(dialogs.Notices().value(0), QString::fromUtf8(c.notice));
    maintenance.CancelPendingRestore();
    if (!sets.Connection(DataSet::Reminders).IsOpen()) {
      // As at the next start: the file is whole.
      ASSERT_TRUE(sets.Open(DataSet::Reminders));
    }
    EXPECT_EQ(sets.Rows(DataSet::Reminders), liveRows);
    EXPECT_EQ(sets.LiveDigest(DataSet::Reminders), PasswordDigest(QStringLiteral("new-password")));
    EXPECT_FALSE(WorkingCopyLeft());
    EXPECT_EQ(QDir(sets.paths.dataDir).entryList(QDir::Files),
              (QStringList{QStringLiteral("jsb.dat"), QStringLiteral("tx.dat"),
                           QStringLiteral("txl.dat")}));
    dialogs.Clear();
  }
}

}  // namespace
}  // namespace quellora::test
