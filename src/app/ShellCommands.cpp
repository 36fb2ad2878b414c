#include "app/ShellCommands.h"

#include "app/MainView.h"
#include "app/ReminderListAccess.h"
#include "dialogs/DialogService.h"

namespace quellora {

ShellCommands::ShellCommands(Wiring wiring) : w_(std::move(wiring)) {}

LockFlags ShellCommands::Flags() const { return w_.flags ? w_.flags() : LockFlags{}; }

void ShellCommands::AskForPassword() {
  if (!w_.lock->CanCheckPasswords()) {
    w_.dialogs->ShowNotice(NoDigestMessage());
    return;
  }
  w_.view->ShowPage(pagekeys::kLogin);
}

void ShellCommands::View() {
  w_.lock->Enter(LockCommand::View);
  w_.view->ShowPage(pagekeys::kList);
  if (w_.reminders->CurrentReminderId()) w_.reminders->RevealCurrentRow();
}

void ShellCommands::Add() {
  w_.lock->Enter(LockCommand::Add);
  w_.reminders->ResetEditor();
  if (w_.lock->NeedsLogin(LockCommand::Add, Flags())) {
    AskForPassword();
    return;
  }
  w_.view->ShowPage(pagekeys::kAdd);
}

void ShellCommands::Modify() {
  PasswordLock &lock = *w_.lock;
  ReminderListAccess &list = *w_.reminders;
  lock.Enter(LockCommand::Modify);
  if (lock.NeedsLogin(LockCommand::Modify, Flags())) {
    AskForPassword();
    return;
  }
  if (!w_.view->IsPageShown(pagekeys::kList)) {
    w_.view->ShowPage(pagekeys::kList);
    return;
  }
  if (list.PopupOpen()) {
    w_.dialogs->ShowNotice(QStringLiteral("请先关闭提醒窗口!"));
    return;
  }
  const auto id = list.CurrentReminderId();
  if (!id) {
    w_.dialogs->ShowNotice(QStringLiteral("请选择要修改的提醒！"));
    return;
  }
  if (list.SelectedCount() >= 2) {
    w_.dialogs->ShowNotice(QStringLiteral("请选择要修改的提醒，只能单选！"));
    return;
  }
  if (lock.NeedsLogin(LockCommand::Modify, Flags(), list.IsPasswordProtected(*id))) {
    AskForPassword();
    return;
  }
  list.ResetEditor();
  list.LoadIntoEditor(*id);
}

void ShellCommands::Delete() {
  PasswordLock &lock = *w_.lock;
  ReminderListAccess &list = *w_.reminders;
  lock.Enter(LockCommand::Delete);
  if (list.PopupOpen()) {
    w_.dialogs->ShowNotice(QStringLiteral("请先关闭提醒窗口!"));
    return;
  }
  if (lock.NeedsLogin(LockCommand::Delete, Flags())) {
    AskForPassword();
    return;
  }
  if (!w_.view->IsPageShown(pagekeys::kList)) w_.view->ShowPage(pagekeys::kList);
  const auto id = list.CurrentReminderId();
  if (!id) {
    w_.dialogs->ShowNotice(QStringLiteral("请选择要删除的提醒！"));
    return;
  }
  if (lock.NeedsLogin(LockCommand::Delete, Flags(), list.IsPasswordProtected(*id))) {
    AskForPassword();
    return;
  }
  if (w_.dialogs->AskConfirm(QStringLiteral("是否真的要删除选中的提醒！"))) list.DeleteSelected();
}

void ShellCommands::ChangePasswordPage() {
  w_.lock->Enter(LockCommand::ChangePassword);
  w_.view->ShowPage(pagekeys::kChangePassword);
}

void ShellCommands::AddressBook() {
  w_.lock->Enter(LockCommand::AddressBook);
  if (w_.lock->NeedsLogin(LockCommand::AddressBook, Flags())) {
    AskForPassword();
    return;
  }
  w_.view->OpenAddressBook();
}

void ShellCommands::Notebook() {
  w_.lock->Enter(LockCommand::Notebook);
  if (w_.lock->NeedsLogin(LockCommand::Notebook, Flags())) {
    AskForPassword();
    return;
  }
  w_.view->OpenNotebook();
}

void ShellCommands::Settings() {
  w_.lock->Enter(LockCommand::Settings);
  if (w_.lock->NeedsLogin(LockCommand::Settings, Flags())) {
    AskForPassword();
    return;
  }
  w_.view->ShowPage(pagekeys::kSettings);
}

void ShellCommands::Skin() {
  w_.lock->Enter(LockCommand::Skin);
  w_.view->ShowPage(pagekeys::kSkin);
}

void ShellCommands::Calendar() {
  w_.lock->Enter(LockCommand::Calendar);
  w_.view->OpenCalendar();
}

void ShellCommands::CloseButton() {
  w_.lock->Enter(LockCommand::CloseButton);
  // Without a stored digest no password can pass, so asking for one would trap the user.
  if (!w_.lock->NeedsLogin(LockCommand::CloseButton, Flags()) || !w_.lock->CanCheckPasswords()) {
    if (w_.dialogs->AskConfirm(QStringLiteral("是否要退出Quellora？"))) w_.endProgram();
    return;
  }
  w_.lock->SetPendingExit();
  AskForPassword();
}

void ShellCommands::MenuExit() {
  w_.lock->Enter(LockCommand::MenuExit);
  if (!w_.lock->NeedsLogin(LockCommand::MenuExit, Flags()) || !w_.lock->CanCheckPasswords()) {
    if (w_.dialogs->AskConfirm(QStringLiteral("是否要退出Quellora？"))) w_.endProgram();
    return;
  }
  if (w_.showMainWindow) w_.showMainWindow();
  w_.lock->SetPendingExit();
  AskForPassword();
}

void ShellCommands::Logout() {
  w_.lock->Logout();
  View();
  w_.view->SetLoggedInTitle(false);
}

void ShellCommands::Login(const QString &password) {
  PasswordLock &lock = *w_.lock;
  if (!lock.Login(password)) {
    w_.dialogs->ShowNotice(lock.CanCheckPasswords() ? QStringLiteral("密码错误，请重新输入！")
                                                    : NoDigestMessage());
    return;
  }
  const QString pending = lock.State().pendingOperation;
  if (pending == lockkeys::kExit) {
    // The program ends here; nothing of the window may be touched after this.
    w_.endProgram();
    return;
  }
  ContinueAfterLogin(pending);
  if (lock.State().loggedIn) w_.view->SetLoggedInTitle(true);
}

void ShellCommands::ContinueAfterLogin(const QString &pending) {
  MainView &view = *w_.view;
  if (pending == lockkeys::kAdd) {
    view.ShowPage(pagekeys::kAdd);
    view.FocusScratchBox();
  } else if (pending == lockkeys::kModify || pending == lockkeys::kDelete) {
    view.ShowPage(pagekeys::kList);
    view.FocusScratchBox();
  } else if (pending == lockkeys::kAddressBook) {
    view.OpenAddressBook();
  } else if (pending == lockkeys::kNotebook) {
    view.OpenNotebook();
  } else if (pending == lockkeys::kSettings) {
    view.ShowPage(pagekeys::kSettings);
    view.FocusScratchBox();
  }
}

void ShellCommands::KeepLoginClicked(bool keep) { w_.lock->SetKeepLogin(keep); }

bool ShellCommands::ChangePassword(const QString &oldPassword, const QString &newPassword,
                                   const QString &confirmation) {
  const PasswordChangeResult result =
      w_.lock->ChangePassword(oldPassword, newPassword, confirmation);
  // A written change logs the user out, so the title must stop saying logged in.
  if (result.written) w_.view->SetLoggedInTitle(false);
  w_.dialogs->ShowNotice(result.message);
  return result.written;
}

}  // namespace quellora
