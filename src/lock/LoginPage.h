#pragma once

#include "widgets/PageFrameWidget.h"

class QLabel;
class QLineEdit;

namespace quellora {

class GraphicButton;
class GraphicCheckBox;

// The login page 密码登录框: the password box, 登录, the way back to the list, and the box that
// keeps the user logged in.
class LoginPage : public PageFrameWidget {
  Q_OBJECT
 public:
  // `initialPassword` is shown as the hint for a first login.
  LoginPage(const QString &initialPassword, QWidget *parent);

  QString Password() const;
  void ClearPassword();
  void FocusPassword();
  void SetKeepLogin(bool keep);
  bool KeepLogin() const;

 signals:
  void LoginRequested();
  void BackRequested();
  void KeepLoginToggled(bool keep);

 private:
  QLineEdit *password_;
  GraphicCheckBox *keep_;
};

}  // namespace quellora
