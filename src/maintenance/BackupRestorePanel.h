#pragma once

#include "db/DatabaseFiles.h"

#include <QLabel>
#include <QWidget>

class QFrame;
class QLineEdit;

namespace quellora {

class BackupRestore;

// A label that acts on a press of the left button, as the password bar's 确定 and 取消 do.
class PressableLabel : public QLabel {
  Q_OBJECT
 public:
  PressableLabel(const QString &objectName, const QString &text, QWidget *parent);

 signals:
  void Pressed();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
};

// The row at the foot of the settings page: "备份提醒：", "备份通讯录：", "备份记事本：" each with
// its backup and restore button, and over it the password bar 备份密码验证框 that a restore of a
// backup made under another lock password shows.
class BackupRestorePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 454;
  static constexpr int kHeight = 24;

  BackupRestorePanel(BackupRestore &maintenance, QWidget *parent);

  // A page switch drops a restore that waits for its password.
  void ForgetPendingRestore();

  QFrame *PasswordBar() const { return bar_; }
  QLineEdit *PasswordBox() const { return password_; }

 private:
  void Restore(DataSet set);
  void ConfirmBackupPassword();
  void CancelPassword();
  void HideBar();

  BackupRestore &maintenance_;
  QFrame *bar_;
  QLabel *caption_;
  QLineEdit *password_;
};

}  // namespace quellora
