#pragma once

#include "lock/PasswordLock.h"

namespace quellora {

class DialogService;
class MainView;
class ProgramControl;
class ReminderListAccess;

// The commands of the main window's buttons and of the login and password-change pages: each
// passes the lock first, then makes its checks in order, then does its work.
class ShellCommands {
 public:
  ShellCommands(PasswordLock &lock, DialogService &dialogs, MainView &view,
                ReminderListAccess &reminders, ProgramControl &program);

  void View();                // 查看按钮, 密码修改按钮, 取消按钮3
  void Add();                 // 添加按钮, menu 添加新的提醒
  void Modify();              // 修改按钮, double-click on a row
  void Delete();              // 删除按钮
  void ChangePasswordPage();  // 密码按钮
  void AddressBook();         // 通讯按钮
  void Notebook();            // 记事按钮
  void Settings();            // 设置按钮
  void Skin();                // 皮肤按钮
  void Calendar();            // 月历按钮
  void CloseButton();         // 关闭按钮
  void MenuExit();            // menu 退出
  void Logout();              // menu 退出登录

  // 登录按钮 or Enter in 密码框.
  void Login(const QString &password);
  // A click on 一次密码选择框.
  void KeepLoginClicked(bool keep);
  // 确定按钮3; true when the page should empty its boxes.
  bool ChangePassword(const QString &oldPassword, const QString &newPassword,
                      const QString &confirmation);

 private:
  LockFlags Flags() const;
  void AskForPassword();
  void ContinueAfterLogin(LockOperation pending);

  PasswordLock &lock_;
  DialogService &dialogs_;
  MainView &view_;
  ReminderListAccess &reminders_;
  ProgramControl &program_;
};

}  // namespace quellora
