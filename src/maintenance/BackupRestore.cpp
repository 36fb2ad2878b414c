/*
 * Backs up and restores the SQLite files of the three data sets. A backup copies the live database
 * with the engine's online backup into a temporary file beside the target, records that name in
 * the home, checks and syncs the copy, and renames it over the target. A restore copies the chosen
 * file to a working copy beside the live file and checks it. When its lock digest matches the one
 * in force, the restore completes at once; otherwise pending_ holds the data set until
 * ConfirmBackupPassword checks the typed password and writes the current digest into the copy.
 * CompleteRestore keeps a hard-linked second name of the live file, swaps the copy in through
 * host_.ReopenAround, and puts the old file back when the set does not open. RemoveBackupLeftovers
 * clears what a kill left behind.
 */
#include "maintenance/BackupRestore.h"

#include "common/Clock.h"
#include "common/DateTime.h"
#include "common/FileDescriptor.h"
#include "common/FileDurability.h"
#include "common/PasswordDigest.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "db/LockDigest.h"
#include "db/TableLayouts.h"
#include "dialogs/DialogService.h"
#include "maintenance/DataSetHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellora {
namespace {

// The file a path names once links are followed; the path itself when it does not exist.
QString RealPath(const QString &path) {
  const QFileInfo info(path);
  const QString real = info.canonicalFilePath();
  return real.isEmpty() ? info.absoluteFilePath() : real;
}

// Removes a database file and its rollback journal; either may be missing, and a failed remove is
// not reported.
void RemoveWithJournal(const QString &path) {
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-journal"));
}

// The record of the temporary file a backup is being written to, in the home's data folder.
QString PendingBackupRecord(const HomePaths &home) {
  return QDir(home.dataDir).filePath(QStringLiteral(".backup-pending"));
}

// Removes a file found by its name pattern; a link or anything but a plain file is left alone.
bool RemovePlainFile(const QString &path) {
  const QFileInfo info(path);
  return !info.isSymLink() && info.isFile() && QFile::remove(path);
}

// The home's files in use by the running program; the skins are all the files of Skin/.
QStringList HomeFilesInUse(const HomePaths &home) {
  // Each database comes with its rollback journal, WAL and shared-memory siblings, whether or not
  // they exist now.
  QStringList files;
  for (const QString &db : {home.reminderDb, home.addressBookDb, home.notebookDb}) {
    files << db;
    for (const char *suffix : {"-journal", "-wal", "-shm"}) files << db + QLatin1String(suffix);
  }
  files << home.configFile << home.configFile + QStringLiteral(".lock") << home.holidaysFile
        << QDir(home.home).filePath(QStringLiteral(".quellora.lock"));
  // Only the top level of Skin/ is listed; QDir::Files without NoSymLinks keeps links to files as
  // well.
  for (const QFileInfo &skin : QDir(home.skinDir).entryInfoList(QDir::Files | QDir::Hidden)) {
    files << skin.absoluteFilePath();
  }
  return files;
}

// Notebook, and any value outside the enum, falls through to the notebook table.
QString TableOf(DataSet set) {
  switch (set) {
    case DataSet::Reminders:
      return QString::fromUtf8(ReminderTableLayout().name);
    case DataSet::AddressBook:
      return QString::fromUtf8(AddressBookTableLayout().name);
    case DataSet::Notebook:
      break;
  }
  return QString::fromUtf8(NotebookTableLayout().name);
}

QString EngineError(sqlite3 *db) {
  // sqlite3_open_v2 leaves the handle null only when it cannot allocate one, hence the
  // out-of-memory text.
  return db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Copies every page of `from` into `to` as one committed state. A writer of another process
// holds the file only for the moment of its commit, so a busy answer is tried again.
bool CopyPages(sqlite3 *from, sqlite3 *to, QString *error) {
  // A failed init leaves its error on the destination handle, so that is where the text is read.
  sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
  if (backup == nullptr) {
    *error = EngineError(to);
    return false;
  }
  int rc = SQLITE_OK;
  // A step of -1 copies all pages at once; a busy or locked answer is retried up to 50 times, 100
  // ms apart (about 5 s). Any other answer, DONE included, ends the loop.
  for (int attempt = 0; attempt < 50; ++attempt) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    sqlite3_sleep(100);
  }
  // finish is called on every path to release the backup object, and its own result must be OK
  // too.
  const int finish = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE || finish != SQLITE_OK) {
    *error = QStringLiteral("the copy failed: %1").arg(EngineError(to));
    return false;
  }
  return true;
}

// Fill puts the data set's name in place of every %1 of a UTF-8 pattern. For example, "恢复%1数据成功！"
// with 提醒 gives "恢复提醒数据成功！". Later .arg calls then fill %2 and %3.
struct Texts {
  QString name;
  QString Fill(const char *pattern) const { return QString::fromUtf8(pattern).arg(name); }
};

Texts TextsOf(DataSet set) { return Texts{BackupKindOf(set).name}; }

// What the user is told when the chosen backup could not be copied: a home that cannot take
// the copy is named as the cause, not the backup.
QString CopyFailureText(DataSet set, const CopyFailure &failure, const QString &workingCopy) {
  const Texts texts = TextsOf(set);
  // Any failure on the reading side gets the same text, whatever its errno.
  if (failure.side == CopyFailure::Side::ReadingBackup) {
    return texts.Fill("读取%1备份文件失败，原来的%1数据没有改变！");
  }
  const QString folder = QDir::toNativeSeparators(QFileInfo(workingCopy).absolutePath());
  // A full disk and a full quota (EDQUOT) both get the space text; every other errno is spelt out
  // with qt_error_string.
  if (failure.errorNumber == ENOSPC || failure.errorNumber == EDQUOT) {
    return texts.Fill("恢复%1数据失败！数据文件夹“%2”所在的磁盘空间不足，原来的%1数据没有改变。")
        .arg(folder);
  }
  return texts.Fill("恢复%1数据失败！不能在数据文件夹“%2”中写入文件（%3），原来的%1数据没有改变。")
      .arg(folder, qt_error_string(failure.errorNumber));
}

}  // namespace

// The kinds are function-local statics, so the returned references stay valid for the program's
// life. Notebook, and any value outside the enum, answers the notebook kind.
const BackupKind &BackupKindOf(DataSet set) {
  static const BackupKind reminders{
      QStringLiteral("提醒"), QStringLiteral("提醒备份文件(*.TXBAK)|*.TXBAK"),
      QStringLiteral("*.TXBAK"), QStringLiteral("tx1.dat"), QStringLiteral("提醒数据")};
  static const BackupKind addressBook{
      QStringLiteral("通讯录"), QStringLiteral("通讯录备份文件(*.TXLBAK)|*.TXLBAK"),
      QStringLiteral("*.TXLBAK"), QStringLiteral("txl1.dat"), QStringLiteral("通讯录数据")};
  static const BackupKind notebook{
      QStringLiteral("记事本"), QStringLiteral("记事本备份文件(*.JSBBAK)|*.JSBBAK"),
      QStringLiteral("*.JSBBAK"), QStringLiteral("jsb1.dat"), QStringLiteral("记事本数据")};
  switch (set) {
    case DataSet::Reminders:
      return reminders;
    case DataSet::AddressBook:
      return addressBook;
    case DataSet::Notebook:
      break;
  }
  return notebook;
}

QString SuggestedBackupName(DataSet set, const Clock &clock) {
  return QStringLiteral("%1备份(%2)")
      .arg(BackupKindOf(set).name, FormatDateTime(clock.Now(), DateTimeFormat::Date));
}

bool CheckBackupFile(const QString &path, DataSet set, QString *digest, QString *error) {
  DbConnection connection;
  if (!OpenDatabaseFile(connection, path, set)) {
    *error = connection.LastErrorText();
    return false;
  }
  // HasDataSetLayout checks the schema and fills *error itself.
  if (!HasDataSetLayout(connection, set, error)) return false;
  // Readable down to its rows, not only listed in the schema.
  if (!connection.Execute(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(TableOf(set)))) {
    *error = connection.LastErrorText();
    return false;
  }
  // The recordset is attached only after the table proved readable. An empty digest from
  // ReadLockDigest is taken as the lock table not holding one digest.
  DbRecordset recordset;
  recordset.Attach(connection);
  *digest = ReadLockDigest(recordset);
  if (digest->isEmpty()) {
    *error = QStringLiteral("the lock table of %1 does not hold one digest").arg(path);
    return false;
  }
  return true;
}

QString HomeFileAt(const HomePaths &home, const QString &target) {
  struct stat chosen {};
  // A target that does not exist yet, such as a new backup name, cannot be a home file and passes.
  if (::stat(QFile::encodeName(target).constData(), &chosen) != 0) return QString();
  // stat follows links, so a link to config.ini shares its device and inode and is caught. Home
  // files that do not exist are skipped, and the first match in list order is answered.
  for (const QString &file : HomeFilesInUse(home)) {
    struct stat inUse {};
    if (::stat(QFile::encodeName(file).constData(), &inUse) == 0 && inUse.st_dev == chosen.st_dev &&
        inUse.st_ino == chosen.st_ino) {
      return file;
    }
  }
  return QString();
}

bool WriteBackup(const HomePaths &home, const QString &target, DataSet set, QString *error) {
  const QString live = RealPath(DatabasePathOf(home, set));
  // The destination is resolved through links, so a target that is a link gets its file replaced,
  // and the temporary name is built beside that file.
  const QString destination = RealPath(target);
  // Checked here as well, so every caller of WriteBackup gets the refusal, not only BackupDataSet.
  if (const QString inUse = HomeFileAt(home, target); !inUse.isEmpty()) {
    *error =
        QStringLiteral("the backup cannot be written over %1, which the program uses").arg(inUse);
    return false;
  }
  // isFile is false for a missing path and for a folder.
  if (!QFileInfo(live).isFile()) {
    *error = QStringLiteral("no database file at %1").arg(live);
    return false;
  }
  sqlite3 *from = nullptr;
  // Opened read-only so the backup never writes to the live file. Closing a null handle after a
  // failed open is harmless.
  if (sqlite3_open_v2(QFile::encodeName(live).constData(), &from, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    *error = EngineError(from);
    sqlite3_close_v2(from);
    return false;
  }
  // The 10 s busy timeout covers the source connection's lock waits, on top of the retries in
  // CopyPages.
  sqlite3_busy_timeout(from, 10000);
  const QString temp = SiblingTempName(destination, QStringLiteral("new"));
  // Recorded before the file exists; a home that cannot be written only loses the clean-up.
  const QString record = PendingBackupRecord(home);
  // Were the target the record file itself, the record would be written over and then removed at
  // the end.
  if (destination == RealPath(record)) {
    sqlite3_close_v2(from);
    *error = QStringLiteral("the backup cannot be written over %1").arg(record);
    return false;
  }
  // The record holds the encoded path of the temporary file and nothing else;
  // RemoveBackupLeftovers reads it back whole.
  if (QFile file(record); file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(QFile::encodeName(temp));
  }
  sqlite3 *to = nullptr;
  // The temporary file is created here. An open failure keeps its text, and CopyPages is then
  // skipped.
  bool ok = sqlite3_open_v2(QFile::encodeName(temp).constData(), &to,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (!ok) *error = EngineError(to);
  ok = ok && CopyPages(from, to, error);
  // Both handles are closed before the check, so CheckBackupFile opens the finished file afresh.
  sqlite3_close_v2(to);
  sqlite3_close_v2(from);
  // The copy of a damaged file is refused like the file itself.
  QString digest;
  // Check, fsync, then the atomic rename run in order. The first failure stops the chain and
  // leaves its text in *error.
  ok = ok && CheckBackupFile(temp, set, &digest, error) && SyncFile(temp, error) &&
       ReplaceFileAtomically(temp, destination, error);
  // On success the temporary file has already been renamed to the target, so only a failed run has
  // one to remove.
  if (!ok) RemoveWithJournal(temp);
  // The record goes in both cases, so only a run cut short leaves it for RemoveBackupLeftovers.
  QFile::remove(record);
  return ok;
}

QStringList RemoveBackupLeftovers(const HomePaths &home) {
  QStringList removed;
  // Only files actually removed are collected; a link, a folder or a failed remove is left out.
  const auto remove = [&](const QString &path) {
    if (RemovePlainFile(path)) removed << path;
  };
  for (const DataSet set : {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook}) {
    // A restore works beside the file a link names.
    const QFileInfo live(RealPath(DatabasePathOf(home, set)));
    const QDir folder = live.absoluteDir();
    const QString working = folder.filePath(BackupKindOf(set).workingCopy);
    remove(working);
    remove(working + QStringLiteral("-journal"));
    // The second name a restore gives the live file while it replaces it.
    const QRegularExpression keep(QStringLiteral("^%1\\.restore-[0-9a-f]{8}$")
                                      .arg(QRegularExpression::escape(live.fileName())));
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
      if (keep.match(entry.fileName()).hasMatch()) remove(entry.absoluteFilePath());
    }
  }
  const QString record = PendingBackupRecord(home);
  QFile file(record);
  if (file.open(QIODevice::ReadOnly)) {
    // A missing record fails the open, and then nothing further is done.
    const QString temp = QFile::decodeName(file.readAll());
    file.close();
    static const QRegularExpression backupTemp(QStringLiteral("\\.new-[0-9a-f]{8}$"));
    // Only a path ending in .new- and eight lowercase hex digits is removed, whatever else the
    // record holds. RemovePlainFile also refuses links and non-files.
    if (backupTemp.match(temp).hasMatch()) {
      remove(temp);
      remove(temp + QStringLiteral("-journal"));
    }
    // The record is removed whether or not its content matched.
    QFile::remove(record);
  }
  return removed;
}

std::optional<CopyFailure> RestoreFiles::CopyToWorkingCopy(const QString &backup,
                                                           const QString &workingCopy) {
  using Side = CopyFailure::Side;
  // Each CopyFailure is built in the return expression, before the descriptors are closed, so the
  // errno it records is that of the failing call.
  const auto failed = [](Side side) { return CopyFailure{side, errno}; };
  // Clearing first makes the copy a fresh file, and no journal stays that the engine could apply
  // to it.
  RemoveWithJournal(workingCopy);
  const FileDescriptor in(::open(QFile::encodeName(backup).constData(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) return failed(Side::ReadingBackup);
  // Owner-only and writable whatever the backup's own permissions: the copy still takes the
  // current digest, and the live file's permissions once it replaces the live file.
  FileDescriptor out(::open(QFile::encodeName(workingCopy).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  // fchmod sets exactly 0600 after open: the mode passed to open is cut by the umask and is
  // ignored when the file already exists.
  if (out.Get() < 0 || ::fchmod(out.Get(), 0600) != 0) return failed(Side::WritingHome);
  // A 64 KiB buffer; Qt::Uninitialized skips zero-filling it.
  QByteArray buffer(1 << 16, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::read(in.Get(), buffer.data(), static_cast<size_t>(buffer.size()));
    // A read interrupted by a signal is retried. A read of 0 marks the end of the backup.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(Side::ReadingBackup);
    if (got == 0) break;
    // write may take only part of the buffer, so the loop advances by what it wrote until the
    // whole chunk is out.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::write(out.Get(), buffer.constData() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return failed(Side::WritingHome);
      done += put;
    }
  }
  // A full disk may only show when the data reach it.
  if (::fsync(out.Get()) != 0 || !out.Close()) return failed(Side::WritingHome);
  return std::nullopt;
}

bool RestoreFiles::ReplaceLiveFile(const QString &workingCopy, const QString &liveFile,
                                   QString *error) {
  struct stat live {};
  // All permission bits of the live file (07777, set-id and sticky bits included) go to the copy.
  // When the live file does not exist, stat fails and the copy keeps 0600.
  if (::stat(QFile::encodeName(liveFile).constData(), &live) == 0 &&
      ::chmod(QFile::encodeName(workingCopy).constData(), live.st_mode & 07777) != 0) {
    *error = ErrnoText(QStringLiteral("cannot set the permissions of"), workingCopy);
    return false;
  }
  return SyncFile(workingCopy, error) && ReplaceFileAtomically(workingCopy, liveFile, error);
}

BackupRestore::BackupRestore(DataSetHost &host, DialogService &dialogs, FileDialogs &fileDialogs,
                             const Clock &clock, RestoreFiles *restoreFiles)
    : host_(host),
      dialogs_(dialogs),
      fileDialogs_(fileDialogs),
      clock_(clock),
      files_(restoreFiles != nullptr ? *restoreFiles : ownFiles_) {}

// A restore still waiting for its password has its working copy removed.
BackupRestore::~BackupRestore() { CancelPendingRestore(); }

bool BackupRestore::BackupDataSet(DataSet set) {
  const BackupKind &kind = BackupKindOf(set);
  const FileDialogRequest request{QStringLiteral("备份对话框"), QtFilterOf(kind.barFilter),
                                  SuffixOf(kind.extension), SuggestedBackupName(set, clock_)};
  const std::optional<QString> chosen = fileDialogs_.ChooseSaveFile(request);
  // A cancelled dialog ends without any notice.
  if (!chosen) return false;
  const Texts texts = TextsOf(set);
  const HomePaths home = PathsOf(host_.HomeFolder());
  // Checked before WriteBackup so the user gets the specific message. WriteBackup's own error text
  // is not shown; its notice only tells success or failure.
  if (!HomeFileAt(home, *chosen).isEmpty()) {
    dialogs_.ShowNotice(
        texts.Fill("备份%1数据库失败!") + QLatin1Char('\n') +
        QStringLiteral("“%1”是程序正在使用的文件，备份不能覆盖它，请另选一个文件名！")
            .arg(QDir::toNativeSeparators(*chosen)));
    return false;
  }
  QString error;
  const bool ok = WriteBackup(home, *chosen, set, &error);
  dialogs_.ShowNotice(ok ? texts.Fill("备份%1数据库成功!") : texts.Fill("备份%1数据库失败!"));
  return ok;
}

QString BackupRestore::WorkingCopyOf(DataSet set) const {
  // For example, when the live path is a link to /mnt/d/tx.dat, the working copy is
  // /mnt/d/tx1.dat.
  return QFileInfo(RealPath(host_.LiveFile(set))).dir().filePath(BackupKindOf(set).workingCopy);
}

QString BackupRestore::CurrentDigest(DataSet set) {
  // The lock password now in force, from the files the restore leaves alone first.
  const DataSet order[] = {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook};
  // Restoring the address book, for instance, tries Reminders, then Notebook, and only then the
  // address book itself. The answer is empty when all three have no digest.
  for (const DataSet other : order) {
    if (other == set) continue;
    if (QString digest = host_.LiveDigest(other); !digest.isEmpty()) return digest;
  }
  return host_.LiveDigest(set);
}

RestoreOutcome BackupRestore::Refuse(const QString &workingCopy, const QString &message) {
  // The working copy and its journal go before the notice, so nothing is left once the user is
  // told.
  RemoveWithJournal(workingCopy);
  dialogs_.ShowNotice(message);
  return RestoreOutcome::Refused;
}

RestoreOutcome BackupRestore::RestoreDataSet(DataSet set) {
  // Another restore button starts over.
  CancelPendingRestore();
  const Texts texts = TextsOf(set);
  if (!dialogs_.AskConfirm(texts.Fill("恢复%1数据前最好先备份好%1数据！是否继续？"))) {
    return RestoreOutcome::Stopped;
  }
  const BackupKind &kind = BackupKindOf(set);
  const FileDialogRequest request{QStringLiteral("恢复对话框"), QtFilterOf(kind.barFilter),
                                  SuffixOf(kind.extension), QString()};
  const std::optional<QString> chosen = fileDialogs_.ChooseOpenFile(request);
  if (!chosen) return RestoreOutcome::Stopped;
  if (!dialogs_.AskConfirm(
          texts.Fill("恢复%1数据将自动覆盖原来的%1数据！是否真的要恢复%1数据？"))) {
    return RestoreOutcome::Stopped;
  }

  const QString working = WorkingCopyOf(set);
  QString error;
  QString digest;
  // Only the copy is opened: the engine may write to a file it opens, and the chosen backup
  // stays as it is.
  if (RealPath(*chosen) == working) {
    return Refuse(working, texts.Fill("读取%1备份文件失败，原来的%1数据没有改变！"));
  }
  if (const std::optional<CopyFailure> failure = files_.CopyToWorkingCopy(*chosen, working)) {
    return Refuse(working, CopyFailureText(set, *failure, working));
  }
  // Any failure of the check gets the same notice; the error text is not shown.
  if (!CheckBackupFile(working, set, &digest, &error)) {
    return Refuse(working, texts.Fill("所选文件不是%1备份文件，原来的%1数据没有改变！"));
  }
  const QString current = CurrentDigest(set);
  // Digests compare case-insensitively. An empty current digest never matches, so with no digest
  // in force the backup's password is always asked for.
  if (!current.isEmpty() && digest.compare(current, Qt::CaseInsensitive) == 0) {
    return CompleteRestore(set);
  }
  dialogs_.ShowNotice(texts.Fill("该%1备份密码与当前%1数据库密码不同,请输入该%1备份密码！"));
  // The working copy stays on disk until ConfirmBackupPassword or CancelPendingRestore.
  pending_ = set;
  return RestoreOutcome::AwaitingPassword;
}

QString BackupRestore::PasswordCaption() const {
  return pending_ ? TextsOf(*pending_).Fill("%1备份数据库密码：") : QString();
}

void BackupRestore::CancelPendingRestore() {
  // Nothing waits: no file is touched.
  if (!pending_) return;
  RemoveWithJournal(WorkingCopyOf(*pending_));
  pending_.reset();
}

RestoreOutcome BackupRestore::ConfirmBackupPassword(const QString &password) {
  if (!pending_) return RestoreOutcome::Stopped;
  const DataSet set = *pending_;
  const Texts texts = TextsOf(set);
  {
    // The connection and recordset live only in this block, and it ends before CompleteRestore
    // moves the working copy.
    DbConnection connection;
    DbRecordset recordset;
    QString digest;
    if (connection.OpenAccessFile(WorkingCopyOf(set))) {
      recordset.Attach(connection);
      digest = ReadLockDigest(recordset);
    }
    if (digest.isEmpty()) {
      // The working copy went away or was spoilt while the bar waited.
      CancelPendingRestore();
      dialogs_.ShowNotice(texts.Fill("恢复%1数据失败！原来的%1数据没有改变。"));
      return RestoreOutcome::Failed;
    }
    // A wrong password keeps pending_ and the working copy, so another password can be tried on
    // the same copy.
    if (PasswordDigest(password).compare(digest, Qt::CaseInsensitive) != 0) {
      dialogs_.ShowNotice(texts.Fill("%1备份数据库密码错误！"));
      return RestoreOutcome::WrongPassword;
    }
    // Without any digest in force the backup keeps its own: an empty one would lock the user
    // out for good.
    const QString current = CurrentDigest(set);
    // Once written, the restored file carries the lock password now in force. When the write
    // fails, pending_ and the working copy both stay.
    if (!current.isEmpty() && !WriteLockDigest(recordset, current)) {
      dialogs_.ShowNotice(texts.Fill("修改%1备份数据库密码失败！"));
      return RestoreOutcome::Failed;
    }
  }
  // pending_ is cleared before CompleteRestore, so the panel sees no waiting restore whatever the
  // outcome.
  pending_.reset();
  return CompleteRestore(set);
}

RestoreOutcome BackupRestore::CompleteRestore(DataSet set) {
  const Texts texts = TextsOf(set);
  const QString live = RealPath(host_.LiveFile(set));
  const QString working = WorkingCopyOf(set);
  // A second name for the live file, so that it can come back when the data set does not open
  // on the backup.
  QString keep;
  // A hard link is a second name for the same file, so the old data survive the rename under keep.
  // When the link fails, nothing has changed yet. A missing live file leaves keep empty and no way
  // back.
  if (QFileInfo::exists(live)) {
    keep = SiblingTempName(live, QStringLiteral("restore"));
    if (::link(QFile::encodeName(live).constData(), QFile::encodeName(keep).constData()) != 0) {
      RemoveWithJournal(working);
      dialogs_.ShowNotice(texts.Fill("恢复%1数据失败！原来的%1数据没有改变。"));
      return RestoreOutcome::Failed;
    }
  }
  bool replaced = false;
  QString error;
  bool opened =
      host_.ReopenAround(set, [&] { replaced = files_.ReplaceLiveFile(working, live, &error); });
  const bool restored = replaced && opened;
  // The put-back runs only when the file was replaced, the set did not open, and a second name
  // exists. opened then tells whether the set opened on the old file.
  if (replaced && !opened && !keep.isEmpty()) {
    bool back = false;
    opened = host_.ReopenAround(set, [&] { back = ReplaceFileAtomically(keep, live, &error); });
    // A successful put-back has renamed the second name away, so there is nothing left to remove.
    if (back) keep.clear();
  }
  // Removing the second name leaves the file under the live name as it is.
  if (!keep.isEmpty()) QFile::remove(keep);
  // After a successful replace the working copy is already gone; this clears its journal or a copy
  // that was never moved.
  RemoveWithJournal(working);
  if (restored) {
    dialogs_.ShowNotice(texts.Fill("恢复%1数据成功！"));
    return RestoreOutcome::Restored;
  }
  // When the set is open again, the data are unchanged; when it is not, the user is told the
  // database could not be connected.
  dialogs_.ShowNotice(opened ? texts.Fill("恢复%1数据失败！原来的%1数据没有改变。")
                             : texts.Fill("连接%1数据库失败！"));
  return RestoreOutcome::Failed;
}

}  // namespace quellora
