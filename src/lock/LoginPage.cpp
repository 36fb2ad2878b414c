/*
 * Builds the password login page at fixed positions: a labeled password box, a check box for
 * entering the password only once, login and back buttons, and a label showing the initial
 * password. Pressing Enter in the box and clicking login both emit LoginRequested. The back button
 * emits BackRequested, and a user's toggle of the check box emits KeepLoginToggled. The owner
 * reads the typed text through Password and sets or reads the check box through SetKeepLogin and
 * KeepLogin.
 */
#include "lock/LoginPage.h"

#include "lock/PasswordChangePage.h"

#include "widgets/GraphicButton.h"
#include "widgets/PasswordBox.h"

#include <QLabel>
#include <QLineEdit>

namespace quellora {

LoginPage::LoginPage(const QString &initialPassword, QWidget *parent)
    : PageFrameWidget(QStringLiteral("密码登录框"), parent) {
  auto *caption = new QLabel(QStringLiteral("密码："), this);
  caption->setGeometry(96, 100, 60, 24);
  caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("密码框"));
  MakePasswordBox(password_, kPasswordBytes);
  password_->setGeometry(160, 100, 190, 24);
  connect(password_, &QLineEdit::returnPressed, this, &LoginPage::LoginRequested);

  keep_ = new GraphicCheckBox(QStringLiteral("一次密码选择框"), QStringLiteral("只需输入一次密码"),
                              this);
  keep_->setGeometry(160, 134, 190, 20);
  connect(keep_, &QAbstractButton::toggled, this, &LoginPage::KeepLoginToggled);

  auto *login = new GraphicButton(QStringLiteral("登录按钮"), QStringLiteral("登录"), this);
  login->setGeometry(160, 166, 62, 24);
  connect(login, &QAbstractButton::clicked, this, &LoginPage::LoginRequested);
  auto *back = new GraphicButton(QStringLiteral("密码修改按钮"), QStringLiteral("返回"), this);
  back->setGeometry(236, 166, 62, 24);
  connect(back, &QAbstractButton::clicked, this, &LoginPage::BackRequested);

  auto *hint = new QLabel(QStringLiteral("初始密码：") + initialPassword, this);
  hint->setObjectName(QStringLiteral("初始密码标签"));
  hint->setGeometry(160, 206, 240, 22);
}

QString LoginPage::Password() const { return password_->text(); }
void LoginPage::ClearPassword() { password_->clear(); }
void LoginPage::FocusPassword() { password_->setFocus(); }

void LoginPage::SetKeepLogin(bool keep) {
  // Signals are blocked while the box is set from outside, so KeepLoginToggled fires only for the
  // user's own toggles.
  const QSignalBlocker quiet(keep_);
  keep_->setChecked(keep);
}

bool LoginPage::KeepLogin() const { return keep_->isChecked(); }

}  // namespace quellora
