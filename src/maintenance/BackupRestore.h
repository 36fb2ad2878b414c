#pragma once

#include "common/Home.h"
#include "db/DatabaseFiles.h"
#include "dialogs/FileDialogs.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quellora {

class Clock;
class DataSetHost;
class DialogService;

// The texts and file names of one data set's backups.
struct BackupKind {
  QString name;            // 提醒, 通讯录, 记事本
  QString barFilter;       // "提醒备份文件(*.TXBAK)|*.TXBAK"
  QString extension;       // "*.TXBAK"
  QString workingCopy;     // tx1.dat, beside the live file
  QString pendingSetName;  // 提醒数据
};
const BackupKind &BackupKindOf(DataSet set);

// "提醒备份(2010-03-08)": the name the save dialog suggests on that day.
QString SuggestedBackupName(DataSet set, const Clock &clock);

// The file of the home that `target` names, when it is one the program keeps using while it
// runs: the three data files (and their journals), config.ini, the skin files and the lock
// files. Compared as the system sees files (device and inode), so a link or another spelling
// of the path is caught too. Empty when `target` is none of them or does not exist.
QString HomeFileAt(const HomePaths &home, const QString &target);

// Writes a consistent copy of the data set's live database to `target` with the engine's online
// backup, so a file being written is copied as one committed state. The copy is checked to be a
// whole database of the data set before it replaces `target` in one step; a failure leaves
// `target` as it was. A file the program keeps using (HomeFileAt) is refused as a target. While
// the copy is written, the home records its temporary name, so that a copy cut short by a kill
// is removed at the next start (RemoveBackupLeftovers).
bool WriteBackup(const HomePaths &home, const QString &target, DataSet set, QString *error);

// Opens a database and checks that it is a whole database of the data set: its table and the
// lock table present with their columns and readable, the lock table holding one digest
// (answered in *digest).
bool CheckBackupFile(const QString &path, DataSet set, QString *digest, QString *error);

// Removes what a backup or a restore cut short by a kill left behind: the working copies
// (tx1.dat, txl1.dat, jsb1.dat and their journals) and the second names a restore gives a live
// file (tx.dat.restore-…) beside the live files, and the temporary file of a backup beside its
// target as the home recorded it. Only names of these patterns are touched. Call it at start-up
// once the single-instance lock is held. Answers the files removed.
QStringList RemoveBackupLeftovers(const HomePaths &home);

// Why copying a backup to its working copy failed.
struct CopyFailure {
  enum class Side {
    ReadingBackup,  // the chosen file could not be read
    WritingHome,    // the working copy could not be written in the home's data folder
  };
  Side side = Side::ReadingBackup;
  int errorNumber = 0;  // errno of the failed call
};

// The file work of a restore, apart so that tests can make a step fail.
class RestoreFiles {
 public:
  virtual ~RestoreFiles() = default;
  // Copies the chosen backup to the working copy, on the disk before it answers; nothing when
  // it succeeded.
  virtual std::optional<CopyFailure> CopyToWorkingCopy(const QString &backup,
                                                       const QString &workingCopy);
  // Moves the working copy over the live file in one step; the file keeps the live file's
  // permissions.
  virtual bool ReplaceLiveFile(const QString &workingCopy, const QString &liveFile, QString *error);
};

enum class RestoreOutcome {
  Stopped,           // a question answered no or a dialog cancelled: nothing happened
  Refused,           // the chosen file is not a backup of the data set: nothing changed
  AwaitingPassword,  // the backup has another lock password; the bar asks for it
  WrongPassword,     // the bar stays
  Restored,
  Failed,  // the live data set is as it was before (or could not be opened again)
};

// Backing up and restoring the three data sets. A restore never lets go of the live file
// before the backup has been copied, checked and given the current lock digest; the copy then
// takes the live file's place in one rename, and when the data set does not open on it the
// previous file is put back.
class BackupRestore {
 public:
  BackupRestore(DataSetHost &host, DialogService &dialogs, FileDialogs &fileDialogs,
                const Clock &clock, RestoreFiles *restoreFiles = nullptr);
  ~BackupRestore();
  BackupRestore(const BackupRestore &) = delete;
  BackupRestore &operator=(const BackupRestore &) = delete;

  bool BackupDataSet(DataSet set);
  RestoreOutcome RestoreDataSet(DataSet set);
  RestoreOutcome ConfirmBackupPassword(const QString &password);
  // The bar's 取消, or a page switch: the waiting restore is dropped with its working copy.
  void CancelPendingRestore();

  std::optional<DataSet> PendingRestoreSet() const { return pending_; }
  // The caption of the password bar for the waiting restore ("提醒备份数据库密码：").
  QString PasswordCaption() const;

 private:
  RestoreOutcome CompleteRestore(DataSet set);
  QString WorkingCopyOf(DataSet set) const;
  QString CurrentDigest(DataSet set);
  RestoreOutcome Refuse(const QString &workingCopy, const QString &message);

  DataSetHost &host_;
  DialogService &dialogs_;
  FileDialogs &fileDialogs_;
  const Clock &clock_;
  RestoreFiles ownFiles_;
  RestoreFiles &files_;
  std::optional<DataSet> pending_;
};

}  // namespace quellora
