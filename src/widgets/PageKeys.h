#pragma once

#include <QString>

namespace quellora {

// The pages of the main window.
enum class PageKey {
  List,
  Add,
  Modify,
  Login,
  Settings,
  AddressBook,
  Notebook,
  Skin,
  ChangePassword,
  Conversion,
  Calendar,
};

// The page's short name, as its navigation button and menu command call it.
inline QString PageKeyText(PageKey key) {
  switch (key) {
    case PageKey::List:
      return QStringLiteral("查看");
    case PageKey::Add:
      return QStringLiteral("添加");
    case PageKey::Modify:
      return QStringLiteral("修改");
    case PageKey::Login:
      return QStringLiteral("密码");
    case PageKey::Settings:
      return QStringLiteral("设置");
    case PageKey::AddressBook:
      return QStringLiteral("通讯录");
    case PageKey::Notebook:
      return QStringLiteral("记事本");
    case PageKey::Skin:
      return QStringLiteral("皮肤");
    case PageKey::ChangePassword:
      return QStringLiteral("密码修改");
    case PageKey::Conversion:
      return QStringLiteral("转换");
    case PageKey::Calendar:
      return QStringLiteral("月历");
  }
  return QString();
}

}  // namespace quellora
