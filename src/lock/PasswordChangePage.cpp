/*
 * Builds the password-change page from three labelled password rows and two buttons, gives out the
 * boxes' texts through getters and turns the buttons' clicks into signals. The page checks nothing
 * itself: whoever handles ChangeRequested reads the three texts and calls ClearBoxes when the
 * boxes should be emptied.
 */
#include "lock/PasswordChangePage.h"

#include "widgets/GraphicButton.h"
#include "widgets/PasswordBox.h"

#include <QLabel>
#include <QLineEdit>

namespace quellora {
namespace {

// Adds one row: a right-aligned caption ending at x = 156 and a 190-pixel box at x = 160, both 24
// pixels high at y. The three rows sit 36 pixels apart (76, 112, 148).
QLineEdit *AddPasswordRow(QWidget *page, const QString &caption, const QString &name, int y) {
  auto *label = new QLabel(caption, page);
  label->setGeometry(70, y, 86, 24);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto *box = new QLineEdit(page);
  box->setObjectName(name);
  // The box is set up with the 32-byte limit that the digest is taken over.
  MakePasswordBox(box, kPasswordBytes);
  box->setGeometry(160, y, 190, 24);
  return box;
}

}  // namespace

PasswordChangePage::PasswordChangePage(QWidget *parent)
    : PageFrameWidget(QStringLiteral("密码修改框"), parent) {
  old_ = AddPasswordRow(this, QStringLiteral("原密码："), QStringLiteral("原密码框"), 76);
  new_ = AddPasswordRow(this, QStringLiteral("新的密码："), QStringLiteral("新密码框"), 112);
  confirm_ = AddPasswordRow(this, QStringLiteral("确认密码："), QStringLiteral("确认密码框"), 148);

  // The two buttons sit under the last row, 14 pixels apart: 160 + 62 = 222, and the next starts
  // at 236.
  auto *ok = new GraphicButton(QStringLiteral("确定按钮3"), QStringLiteral("确定"), this);
  ok->setGeometry(160, 192, 62, 24);
  connect(ok, &QAbstractButton::clicked, this, &PasswordChangePage::ChangeRequested);
  auto *cancel = new GraphicButton(QStringLiteral("取消按钮3"), QStringLiteral("取消"), this);
  cancel->setGeometry(236, 192, 62, 24);
  connect(cancel, &QAbstractButton::clicked, this, &PasswordChangePage::CancelRequested);
}

QString PasswordChangePage::OldPassword() const { return old_->text(); }
QString PasswordChangePage::NewPassword() const { return new_->text(); }
QString PasswordChangePage::Confirmation() const { return confirm_->text(); }

void PasswordChangePage::ClearBoxes() {
  old_->clear();
  new_->clear();
  confirm_->clear();
}

}  // namespace quellora
