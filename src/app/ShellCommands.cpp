/*
 * Carries out the main window's commands against the password lock, the view, the reminder list
 * and the program. Each command first tells the lock which command was entered, so a login started
 * from it can carry on with it. Then it checks the login rule, the page shown and the selection in
 * turn, stopping at the first failure with a notice or the login page. After a successful Login,
 * the lock's pending operation decides what follows, and a pending exit ends the program.
 */
#include "app/ShellCommands.h"

#include "app/MainView.h"
#include "app/ProgramControl.h"
#include "dialogs/DialogService.h"
#include "reminderui/ReminderListAccess.h"

namespace quellora {

ShellCommands::ShellCommands(PasswordLock &lock, DialogService &dialogs, MainView &view,
                             ReminderListAccess &reminders, ProgramControl &program)
    : lock_(lock), dialogs_(dialogs), view_(view), reminders_(reminders), program_(program) {}

LockFlags ShellCommands::Flags() const { return program_.PasswordFlags(); }

void ShellCommands::AskForPassword() {
  // Without a stored digest no password could pass on the login page, so a notice is shown
  // instead.
  if (!lock_.CanCheckPasswords()) {
    dialogs_.ShowNotice(NoDigestMessage());
    return;
  }
  view_.ShowPage(PageKey::Login);
}

void ShellCommands::View() {
  lock_.Enter(LockCommand::View);
  view_.ShowPage(PageKey::List);
  if (reminders_.CurrentReminderId()) reminders_.RevealCurrentRow();
}

void ShellCommands::Add() {
  lock_.Enter(LockCommand::Add);
  // The editor is reset before the login check, so an add that is resumed after logging in finds
  // it empty.
  reminders_.ResetEditor();
  if (lock_.NeedsLogin(LockCommand::Add, Flags())) {
    AskForPassword();
    return;
  }
  view_.ShowPage(PageKey::Add);
}

void ShellCommands::Modify() {
  PasswordLock &lock = lock_;
  ReminderListAccess &list = reminders_;
  lock.Enter(LockCommand::Modify);
  // This check uses only the command's rule; the second one, once a single row is known, also
  // weighs whether that reminder is protected.
  if (lock.NeedsLogin(LockCommand::Modify, Flags())) {
    AskForPassword();
    return;
  }
  // When the list is not shown, the first press only brings it up, and a further press does the
  // modifying.
  if (!view_.IsPageShown(PageKey::List)) {
    view_.ShowPage(PageKey::List);
    return;
  }
  if (list.PopupOpen()) {
    dialogs_.ShowNotice(QStringLiteral("请先关闭提醒窗口!"));
    return;
  }
  const auto id = list.CurrentReminderId();
  if (!id) {
    dialogs_.ShowNotice(QStringLiteral("请选择要修改的提醒！"));
    return;
  }
  // More than one selected row is refused even though the current id names a single row.
  if (list.SelectedCount() >= 2) {
    dialogs_.ShowNotice(QStringLiteral("请选择要修改的提醒，只能单选！"));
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
  PasswordLock &lock = lock_;
  ReminderListAccess &list = reminders_;
  lock.Enter(LockCommand::Delete);
  // Unlike Modify, the popup check comes before the login check, and showing the list does not end
  // the command.
  if (list.PopupOpen()) {
    dialogs_.ShowNotice(QStringLiteral("请先关闭提醒窗口!"));
    return;
  }
  if (lock.NeedsLogin(LockCommand::Delete, Flags())) {
    AskForPassword();
    return;
  }
  if (!view_.IsPageShown(PageKey::List)) view_.ShowPage(PageKey::List);
  const auto id = list.CurrentReminderId();
  if (!id) {
    dialogs_.ShowNotice(QStringLiteral("请选择要删除的提醒！"));
    return;
  }
  if (lock.NeedsLogin(LockCommand::Delete, Flags(), list.IsPasswordProtected(*id))) {
    AskForPassword();
    return;
  }
  // Nothing is deleted unless the user confirms.
  if (dialogs_.AskConfirm(QStringLiteral("是否真的要删除选中的提醒！"))) list.DeleteSelected();
}

void ShellCommands::ChangePasswordPage() {
  lock_.Enter(LockCommand::ChangePassword);
  view_.ShowPage(PageKey::ChangePassword);
}

void ShellCommands::AddressBook() {
  lock_.Enter(LockCommand::AddressBook);
  if (lock_.NeedsLogin(LockCommand::AddressBook, Flags())) {
    AskForPassword();
    return;
  }
  view_.OpenAddressBook();
}

void ShellCommands::Notebook() {
  lock_.Enter(LockCommand::Notebook);
  if (lock_.NeedsLogin(LockCommand::Notebook, Flags())) {
    AskForPassword();
    return;
  }
  view_.OpenNotebook();
}

void ShellCommands::Settings() {
  lock_.Enter(LockCommand::Settings);
  if (lock_.NeedsLogin(LockCommand::Settings, Flags())) {
    AskForPassword();
    return;
  }
  view_.ShowPage(PageKey::Settings);
}

void ShellCommands::Skin() {
  lock_.Enter(LockCommand::Skin);
  view_.ShowPage(PageKey::Skin);
}

void ShellCommands::Calendar() {
  lock_.Enter(LockCommand::Calendar);
  view_.OpenCalendar();
}

void ShellCommands::CloseButton() {
  lock_.Enter(LockCommand::CloseButton);
  // Without a stored digest no password can pass, so asking for one would trap the user.
  if (!lock_.NeedsLogin(LockCommand::CloseButton, Flags()) || !lock_.CanCheckPasswords()) {
    if (dialogs_.AskConfirm(QStringLiteral("是否要退出Quellora？"))) program_.EndProgram();
    return;
  }
  // The exit now waits on the lock: Login sees the pending exit and ends the program.
  lock_.SetPendingExit();
  AskForPassword();
}

void ShellCommands::MenuExit() {
  lock_.Enter(LockCommand::MenuExit);
  if (!lock_.NeedsLogin(LockCommand::MenuExit, Flags()) || !lock_.CanCheckPasswords()) {
    if (dialogs_.AskConfirm(QStringLiteral("是否要退出Quellora？"))) program_.EndProgram();
    return;
  }
  // The menu can be reached while the window is hidden, so the window is shown before the login
  // page is asked for.
  program_.ShowHiddenMainWindow();
  lock_.SetPendingExit();
  AskForPassword();
}

void ShellCommands::Logout() {
  lock_.Logout();
  View();
  view_.SetLoggedInTitle(false);
}

void ShellCommands::Login(const QString &password) {
  PasswordLock &lock = lock_;
  if (!lock.Login(password)) {
    dialogs_.ShowNotice(lock.CanCheckPasswords() ? QStringLiteral("密码错误，请重新输入！")
                                                 : NoDigestMessage());
    return;
  }
  // The pending operation is read only after a successful login.
  const LockOperation pending = lock.State().pendingOperation;
  if (pending == LockOperation::Exit) {
    // The program ends here; nothing of the window may be touched after this.
    program_.EndProgram();
    return;
  }
  ContinueAfterLogin(pending);
  // The title follows the lock's state after the continuation, not the success of the login alone.
  if (lock.State().loggedIn) view_.SetLoggedInTitle(true);
}

void ShellCommands::ContinueAfterLogin(LockOperation pending) {
  MainView &view = view_;
  // Operations not named here need nothing further: View, Skin, Calendar and the password page
  // never ask for a login, and Exit is handled in Login.
  if (pending == LockOperation::Add) {
    view.ShowPage(PageKey::Add);
    view.FocusScratchBox();
  } else if (pending == LockOperation::Modify || pending == LockOperation::Delete) {
    view.ShowPage(PageKey::List);
    view.FocusScratchBox();
  } else if (pending == LockOperation::AddressBook) {
    view.OpenAddressBook();
  } else if (pending == LockOperation::Notebook) {
    view.OpenNotebook();
  } else if (pending == LockOperation::Settings) {
    view.ShowPage(PageKey::Settings);
    view.FocusScratchBox();
  }
}

void ShellCommands::KeepLoginClicked(bool keep) { lock_.SetKeepLogin(keep); }

bool ShellCommands::ChangePassword(const QString &oldPassword, const QString &newPassword,
                                   const QString &confirmation) {
  const PasswordChangeResult result = lock_.ChangePassword(oldPassword, newPassword, confirmation);
  // A written change logs the user out, so the title must stop saying logged in.
  if (result.written) view_.SetLoggedInTitle(false);
  dialogs_.ShowNotice(result.message);
  return result.written;
}

}  // namespace quellora
