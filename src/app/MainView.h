#pragma once

#include <QString>

namespace quellora {

// Page keys of the main window.
namespace pagekeys {
inline const QString kList = QStringLiteral("查看");
inline const QString kAdd = QStringLiteral("添加");
inline const QString kModify = QStringLiteral("修改");
inline const QString kLogin = QStringLiteral("密码");
inline const QString kSettings = QStringLiteral("设置");
inline const QString kAddressBook = QStringLiteral("通讯录");
inline const QString kNotebook = QStringLiteral("记事本");
inline const QString kSkin = QStringLiteral("皮肤");
inline const QString kChangePassword = QStringLiteral("密码修改");
inline const QString kConversion = QStringLiteral("转换");
inline const QString kCalendar = QStringLiteral("月历");
}  // namespace pagekeys

// What the commands of the main window need from the window itself.
class MainView {
 public:
  virtual ~MainView() = default;
  virtual void ShowPage(const QString &key) = 0;
  // The frame of the page key is the one shown.
  virtual bool IsPageShown(const QString &key) const = 0;
  // Takes the keyboard focus away from the visible controls.
  virtual void FocusScratchBox() = 0;
  virtual void SetLoggedInTitle(bool loggedIn) = 0;
  // The address book and the notebook: caption, page, list reloaded, search box emptied and
  // focused.
  virtual void OpenAddressBook() = 0;
  virtual void OpenNotebook() = 0;
  // The calendar page on the current month.
  virtual void OpenCalendar() = 0;
};

}  // namespace quellora
