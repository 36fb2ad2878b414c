#pragma once

#include "dialogs/MessageLayout.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace quellora {

class WindowChrome;

// The modal yes/no window. 确定 or Enter on 确定 answers yes; 取消, 关闭 or Enter on 取消 answers
// no; the arrow keys move the focus between the two answers.
class ConfirmBox : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 251;
  static constexpr int kDesignHeight = 153;

  ConfirmBox(const QString &message, const QString &title, QWidget *parent = nullptr);
  // The answer once the window closed: true for 确定.
  bool ConfirmResult() const { return result() == QDialog::Accepted; }
  WindowChrome *Chrome() const { return chrome_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  WindowChrome *chrome_;
  QLabel *label_;
  QPushButton *focusOk_;
  QPushButton *focusCancel_;
};

}  // namespace quellora
