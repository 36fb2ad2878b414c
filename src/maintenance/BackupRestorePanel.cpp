/*
 * Builds the bar of backup and restore buttons for the three data sets, laid out left to right,
 * and a password bar that covers the same area. The password bar stays hidden until a restore
 * waits for the backup's password. The buttons call BackupRestore. 确定 and Enter call
 * ConfirmBackupPassword, and 取消 drops the waiting restore. Whether the bar shows is decided by
 * asking maintenance_ whether a restore still waits.
 */
#include "maintenance/BackupRestorePanel.h"

#include "maintenance/BackupRestore.h"
#include "widgets/FormParts.h"
#include "widgets/GraphicButton.h"
#include "widgets/PasswordBox.h"

#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>

namespace quellora {
namespace {

// The length limit handed to MakePasswordBox for the password field.
constexpr int kPasswordBytes = 32;

}  // namespace

PressableLabel::PressableLabel(const QString &objectName, const QString &text, QWidget *parent)
    : QLabel(text, parent) {
  setObjectName(objectName);
  setCursor(Qt::PointingHandCursor);
  setAlignment(Qt::AlignCenter);
}

void PressableLabel::mousePressEvent(QMouseEvent *event) {
  // Only the left button emits Pressed; the event still goes on to QLabel.
  if (event->button() == Qt::LeftButton) emit Pressed();
  QLabel::mousePressEvent(event);
}

BackupRestorePanel::BackupRestorePanel(BackupRestore &maintenance, QWidget *parent)
    : QWidget(parent), maintenance_(maintenance) {
  setObjectName(QStringLiteral("备份恢复栏"));
  resize(kWidth, kHeight);
  struct Group {
    const char *label;
    int labelWidth;
    const char *backup;
    const char *restore;
    DataSet set;
  };
  const Group groups[] = {
      {"备份提醒：", 66, "提醒备份按钮", "提醒恢复按钮", DataSet::Reminders},
      {"备份通讯录：", 78, "通讯录备份按钮", "通讯录恢复按钮", DataSet::AddressBook},
      {"备份记事本：", 78, "记事本备份按钮", "记事本恢复按钮", DataSet::Notebook},
  };
  // x grows by the label width, then by 76 for two 36-px buttons with 2-px gaps. The groups start
  // at 0, 142 and 296, and the last ends at 450.
  int x = 0;
  for (const Group &g : groups) {
    auto *label = new QLabel(QString::fromUtf8(g.label), this);
    label->setGeometry(x, 0, g.labelWidth, kHeight);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    x += g.labelWidth;
    auto *backup = new GraphicButton(QString::fromUtf8(g.backup), QStringLiteral("备份"), this);
    SetTag(backup, QStringLiteral("备份"));
    backup->setGeometry(x, 1, 36, 22);
    auto *restore = new GraphicButton(QString::fromUtf8(g.restore), QStringLiteral("恢复"), this);
    SetTag(restore, QStringLiteral("恢复"));
    restore->setGeometry(x + 38, 1, 36, 22);
    x += 76;
    // Copied out of the loop variable so each lambda keeps its own data set.
    const DataSet set = g.set;
    connect(backup, &QAbstractButton::clicked, this, [this, set] {
      // A backup first drops any waiting restore and its working copy.
      HideBar();
      maintenance_.CancelPendingRestore();
      maintenance_.BackupDataSet(set);
    });
    connect(restore, &QAbstractButton::clicked, this, [this, set] { Restore(set); });
  }

  // Created after the buttons and given the same geometry, so it lies over them.
  // autoFillBackground keeps them from showing through.
  bar_ = new QFrame(this);
  bar_->setObjectName(QStringLiteral("备份密码验证框"));
  bar_->setGeometry(0, 0, kWidth, kHeight);
  bar_->setAutoFillBackground(true);
  caption_ = new QLabel(bar_);
  caption_->setObjectName(QStringLiteral("密码说明标签"));
  caption_->setGeometry(4, 0, 150, kHeight);
  caption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  password_ = new QLineEdit(bar_);
  password_->setObjectName(QStringLiteral("备份密码框"));
  MakePasswordBox(password_, kPasswordBytes);
  password_->setGeometry(158, 2, 190, 20);
  auto *ok = new PressableLabel(QStringLiteral("备份密码确定标签"), QStringLiteral("确定"), bar_);
  ok->setGeometry(356, 0, 44, kHeight);
  auto *cancel =
      new PressableLabel(QStringLiteral("备份密码取消标签"), QStringLiteral("取消"), bar_);
  cancel->setGeometry(404, 0, 44, kHeight);
  bar_->hide();
  connect(ok, &PressableLabel::Pressed, this, &BackupRestorePanel::ConfirmBackupPassword);
  connect(password_, &QLineEdit::returnPressed, this, &BackupRestorePanel::ConfirmBackupPassword);
  connect(cancel, &PressableLabel::Pressed, this, &BackupRestorePanel::CancelPassword);
}

void BackupRestorePanel::Restore(DataSet set) {
  HideBar();
  // Every other outcome has already been reported by BackupRestore's notices.
  if (maintenance_.RestoreDataSet(set) != RestoreOutcome::AwaitingPassword) return;
  caption_->setText(maintenance_.PasswordCaption());
  password_->clear();
  bar_->show();
  bar_->raise();
  password_->setFocus();
}

void BackupRestorePanel::ConfirmBackupPassword() {
  // Nothing waits, for example Enter in a field that was hidden meanwhile.
  if (!maintenance_.PendingRestoreSet()) return;
  maintenance_.ConfirmBackupPassword(password_->text());
  // A wrong password keeps the bar and what was typed, to be mended.
  if (!maintenance_.PendingRestoreSet()) HideBar();
}

void BackupRestorePanel::CancelPassword() {
  HideBar();
  maintenance_.CancelPendingRestore();
}

void BackupRestorePanel::ForgetPendingRestore() { CancelPassword(); }

// The typed password is cleared so it does not stay in the hidden field.
void BackupRestorePanel::HideBar() {
  bar_->hide();
  password_->clear();
}

}  // namespace quellora
