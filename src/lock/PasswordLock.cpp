/*
 * Maps commands to the operations waiting for the password and to their names, and keeps the
 * lock's state in memory. Enter records the pending operation and may withdraw an earlier
 * acceptance. NeedsLogin reads that state to decide whether a command must ask. Login,
 * SetKeepLogin and Logout change it. Passwords are checked by digest against copies read through
 * LockDigestFiles, and ChangePassword rewrites all three copies.
 */
#include "lock/PasswordLock.h"

#include "common/PasswordDigest.h"

namespace quellora {

// Both exit commands map to Exit. The return after the switch is reached only for a value outside
// the enumerators.
LockOperation OperationOf(LockCommand command) {
  switch (command) {
    case LockCommand::View:
      return LockOperation::View;
    case LockCommand::Add:
      return LockOperation::Add;
    case LockCommand::Modify:
      return LockOperation::Modify;
    case LockCommand::Delete:
      return LockOperation::Delete;
    case LockCommand::ChangePassword:
      return LockOperation::ChangePassword;
    case LockCommand::AddressBook:
      return LockOperation::AddressBook;
    case LockCommand::Notebook:
      return LockOperation::Notebook;
    case LockCommand::Settings:
      return LockOperation::Settings;
    case LockCommand::Skin:
      return LockOperation::Skin;
    case LockCommand::Calendar:
      return LockOperation::Calendar;
    case LockCommand::CloseButton:
    case LockCommand::MenuExit:
      return LockOperation::Exit;
  }
  return LockOperation::None;
}

QString KeyOf(LockOperation operation) {
  switch (operation) {
    case LockOperation::None:
      return QString();
    case LockOperation::View:
      return lockkeys::kView;
    case LockOperation::Add:
      return lockkeys::kAdd;
    case LockOperation::Modify:
      return lockkeys::kModify;
    case LockOperation::Delete:
      return lockkeys::kDelete;
    case LockOperation::ChangePassword:
      return lockkeys::kChangePassword;
    case LockOperation::AddressBook:
      return lockkeys::kAddressBook;
    case LockOperation::Notebook:
      return lockkeys::kNotebook;
    case LockOperation::Settings:
      return lockkeys::kSettings;
    case LockOperation::Skin:
      return lockkeys::kSkin;
    case LockOperation::Calendar:
      return lockkeys::kCalendar;
    case LockOperation::Exit:
      return lockkeys::kExit;
  }
  return QString();
}

QString KeyOf(LockCommand command) { return KeyOf(OperationOf(command)); }

QString NoDigestMessage() { return QStringLiteral("无法读取密码文件，不能验证密码！"); }

QString PasswordLock::StoredDigest() {
  // A damaged reminder file would otherwise lock the user out of every guarded command and out
  // of ending the program; the other files hold the same digest.
  for (LockFile file : {LockFile::Reminders, LockFile::AddressBook, LockFile::Notebook}) {
    // The files are tried in the order Reminders, AddressBook, Notebook. An empty result counts as
    // no digest, and the first non-empty one is used without comparing it to the others.
    QString digest = files_.ReadDigest(file);
    if (!digest.isEmpty()) return digest;
  }
  return QString();
}

bool PasswordLock::CheckPassword(const QString &password) {
  const QString stored = StoredDigest();
  // With no stored digest the check fails whatever the password.
  return !stored.isEmpty() && PasswordDigest(password) == stored;
}

void PasswordLock::Enter(LockCommand command) {
  const LockOperation operation = OperationOf(command);
  // For these commands, repeating the operation already pending keeps the acceptance. After an
  // accepted Add, a second Add goes through, while a Modify next clears it unless logged in.
  bool sameKeyKeeps = false;
  switch (command) {
    case LockCommand::Add:
    case LockCommand::Modify:
    case LockCommand::Delete:
    case LockCommand::AddressBook:
    case LockCommand::Notebook:
    case LockCommand::CloseButton:
      sameKeyKeeps = true;
      break;
    default:
      break;
  }
  // MenuExit never withdraws the acceptance, and being logged in keeps it for every command.
  // CloseButton keeps it only when Exit is already pending.
  if (command != LockCommand::MenuExit && !state_.loggedIn &&
      !(sameKeyKeeps && state_.pendingOperation == operation)) {
    state_.passwordAccepted = false;
  }
  // The exit commands leave the waiting operation as it was until SetPendingExit replaces it.
  if (command != LockCommand::CloseButton && command != LockCommand::MenuExit) {
    state_.pendingOperation = operation;
  }
}

bool PasswordLock::NeedsLogin(LockCommand command, const LockFlags &flags,
                              bool reminderProtected) const {
  const bool accepted = state_.passwordAccepted;
  switch (command) {
    case LockCommand::Add:
      // Add asks only when its flag is set. Modify and Delete also ask for a protected reminder
      // with their flags off.
      return !accepted && flags.add;
    case LockCommand::Modify:
      return !accepted && (flags.modify || reminderProtected);
    case LockCommand::Delete:
      return !accepted && (flags.remove || reminderProtected);
    case LockCommand::AddressBook:
    case LockCommand::Notebook:
      // Being logged in opens these two without a fresh acceptance. Settings needs the acceptance
      // every time.
      return !state_.loggedIn && !accepted;
    case LockCommand::Settings:
      return !accepted;
    case LockCommand::CloseButton:
    case LockCommand::MenuExit:
      // While not logged in, both exit commands always ask.
      return !(state_.loggedIn && accepted);
    case LockCommand::View:
    case LockCommand::ChangePassword:
    case LockCommand::Skin:
    case LockCommand::Calendar:
      return false;
  }
  return false;
}

bool PasswordLock::Login(const QString &password) {
  if (!CheckPassword(password)) return false;
  state_.passwordAccepted = true;
  // KeepLogin must already be set when the password is given; setting it afterwards does not log
  // in.
  if (state_.keepLogin) state_.loggedIn = true;
  return true;
}

void PasswordLock::SetKeepLogin(bool keep) {
  state_.keepLogin = keep;
  if (!keep) state_.passwordAccepted = false;
}

void PasswordLock::Logout() {
  state_.passwordAccepted = false;
  state_.loggedIn = false;
  state_.keepLogin = false;
}

PasswordChangeResult PasswordLock::ChangePassword(const QString &oldPassword,
                                                  const QString &newPassword,
                                                  const QString &confirmation) {
  // Blank boxes and a mismatch are reported in this order with written = false, before any file is
  // read.
  if (oldPassword.isEmpty()) return {false, false, QStringLiteral("请输入原密码！")};
  if (newPassword.isEmpty()) return {false, false, QStringLiteral("请输入新密码！")};
  if (confirmation.isEmpty()) return {false, false, QStringLiteral("请输入确认密码！")};
  if (newPassword != confirmation)
    return {false, false, QStringLiteral("二次输入的新密码不相同！")};

  PasswordChangeResult result;
  const QString oldDigest = PasswordDigest(oldPassword);
  // There is no fallback here: the old password must match each of the three copies, and the
  // message names the first that differs ([01] AddressBook, [02] Notebook).
  const QString stored = files_.ReadDigest(LockFile::Reminders);
  if (stored.isEmpty() || oldDigest != stored) {
    result.message = QStringLiteral("密码文件出错！");
  } else if (oldDigest != files_.ReadDigest(LockFile::AddressBook)) {
    result.message = QStringLiteral("[01]密码文件出错！");
  } else if (oldDigest != files_.ReadDigest(LockFile::Notebook)) {
    result.message = QStringLiteral("[02]密码文件出错！");
  } else {
    const QString newDigest = PasswordDigest(newPassword);
    // Each write is tried even after one fails. With Notebook refusing, the other two still take
    // the new digest, and the result is changed = false, written = true.
    const bool remindersOk = files_.WriteDigest(LockFile::Reminders, newDigest);
    const bool addressBookOk = files_.WriteDigest(LockFile::AddressBook, newDigest);
    const bool notebookOk = files_.WriteDigest(LockFile::Notebook, newDigest);
    // A change that reached only some files would leave the copies disagreeing and every later
    // change refused, so success means all three.
    result.changed = remindersOk && addressBookOk && notebookOk;
    result.message =
        result.changed ? QStringLiteral("修改密码成功！") : QStringLiteral("修改密码失败！");
    result.written = true;
    // Full and partial writes both log out; keepLogin is left as it was.
    state_.loggedIn = false;
    state_.passwordAccepted = false;
  }
  return result;
}

}  // namespace quellora
