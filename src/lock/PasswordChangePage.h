#pragma once

#include "widgets/PageFrameWidget.h"

class QLineEdit;

namespace quellora {

// The longest password, in GBK bytes: the digest is taken of those bytes.
inline constexpr int kPasswordBytes = 32;

// The password-change page 密码修改框: old, new and confirmation boxes, 确定 and 取消.
class PasswordChangePage : public PageFrameWidget {
  Q_OBJECT
 public:
  explicit PasswordChangePage(QWidget *parent);

  QString OldPassword() const;
  QString NewPassword() const;
  QString Confirmation() const;
  void ClearBoxes();

 signals:
  void ChangeRequested();
  void CancelRequested();

 private:
  QLineEdit *old_;
  QLineEdit *new_;
  QLineEdit *confirm_;
};

}  // namespace quellora
