#pragma once

#include "lock/LockDigestFiles.h"

#include <QString>

namespace quellora {

// Names of the operations that may wait for the password.
namespace lockkeys {
inline const QString kView = QStringLiteral("查看提醒");
inline const QString kAdd = QStringLiteral("添加提醒");
inline const QString kModify = QStringLiteral("修改提醒");
inline const QString kDelete = QStringLiteral("删除提醒");
inline const QString kChangePassword = QStringLiteral("密码修改");
inline const QString kAddressBook = QStringLiteral("通讯录");
inline const QString kNotebook = QStringLiteral("记事本");
inline const QString kSettings = QStringLiteral("高级设置");
inline const QString kSkin = QStringLiteral("皮肤选择");
inline const QString kCalendar = QStringLiteral("桌面月历");
inline const QString kExit = QStringLiteral("退出");
}  // namespace lockkeys

// The commands the lock knows; each has its key and its rule for clearing PasswordAccepted.
enum class LockCommand {
  View,            // 查看按钮, 密码修改按钮, 取消按钮3, logout
  Add,             // 添加按钮, menu 添加新的提醒, the calendar's add label
  Modify,          // 修改按钮, double-click on a list row
  Delete,          // 删除按钮
  ChangePassword,  // 密码按钮
  AddressBook,     // 通讯按钮
  Notebook,        // 记事按钮
  Settings,        // 设置按钮
  Skin,            // 皮肤按钮
  Calendar,        // 月历按钮
  CloseButton,     // 关闭按钮 of the main window
  MenuExit,        // menu 退出
};

// The operation waiting for the password: the last command's, or Exit once an exit command has
// asked for the password. None until the first command.
enum class LockOperation {
  None,
  View,
  Add,
  Modify,
  Delete,
  ChangePassword,
  AddressBook,
  Notebook,
  Settings,
  Skin,
  Calendar,
  Exit,
};

struct LockState {
  LockOperation pendingOperation = LockOperation::None;
  bool passwordAccepted = false;
  bool loggedIn = false;
  bool keepLogin = false;
};

// Settings that add a password to the reminder commands.
struct LockFlags {
  bool add = false;     // mmtjxz
  bool modify = false;  // mmxgxz
  bool remove = false;  // mmscxz
};

struct PasswordChangeResult {
  bool changed = false;
  // The checks passed and the new digest was written (wholly or not): the page empties its boxes
  // and the user is logged out.
  bool written = false;
  QString message;  // what the user is told
};

// The password lock: its state, the password check, the rules every command follows, login,
// logout and the password change. Nothing of it is saved; every start begins locked.
class PasswordLock {
 public:
  explicit PasswordLock(LockDigestFiles &files) : files_(files) {}

  const LockState &State() const { return state_; }

  // The password's digest equals the stored copy: the reminder file's, or, when that file gives
  // none (it could not be opened, or its lock table is damaged), the first other file's that
  // does. Without any stored digest nothing matches.
  bool CheckPassword(const QString &password);
  // Some file gives a digest to check against. When none does, the commands that need the
  // password tell the user why (NoDigestMessage) instead of offering a login that cannot succeed.
  bool CanCheckPasswords() { return !StoredDigest().isEmpty(); }

  // Records the command's operation (except for the two exit commands, which record Exit only
  // when they ask for the password) and clears PasswordAccepted as the command's rule says.
  void Enter(LockCommand command);
  // Whether the command must show the login page instead of doing its work. `reminderProtected`
  // is the password-protection flag of the reminder the command acts on.
  bool NeedsLogin(LockCommand command, const LockFlags &flags,
                  bool reminderProtected = false) const;
  // The exit commands wait for the password as Exit.
  void SetPendingExit() { state_.pendingOperation = LockOperation::Exit; }

  // A correct password accepts the pending operation and, with KeepLogin, logs in. Returns
  // whether it was correct.
  bool Login(const QString &password);
  // The state of the "只需输入一次密码" box; clearing it also withdraws the acceptance.
  void SetKeepLogin(bool keep);
  // Showing the login page clears its box, and KeepLogin with it, but keeps the acceptance.
  void ClearKeepLogin() { state_.keepLogin = false; }
  void Logout();

  // Checks the boxes of the change page and the stored copies in order, stopping at the first
  // failure, then writes the new digest into the three files and logs out.
  PasswordChangeResult ChangePassword(const QString &oldPassword, const QString &newPassword,
                                      const QString &confirmation);

 private:
  QString StoredDigest();

  LockDigestFiles &files_;
  LockState state_;
};

LockOperation OperationOf(LockCommand command);
// The operation's name ("" for None); a command's is that of its operation.
QString KeyOf(LockOperation operation);
QString KeyOf(LockCommand command);

// What a command that needs the password says when no data file gives a digest.
QString NoDigestMessage();  // "无法读取密码文件，不能验证密码！"

}  // namespace quellora
