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

}  // namespace quellora
