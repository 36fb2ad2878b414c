#pragma once

#include "dialogs/MessageLayout.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace quellora {

class GraphicButton;
class WindowChrome;

// The modal message window: one message, 确定, closed by 确定, 关闭 or Enter. It widens to fit
// long messages and centres itself horizontally on the screen.
class NoticeBox : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 249;
  static constexpr int kDesignHeight = 153;

  NoticeBox(const QString &message, const QString &title, QWidget *parent = nullptr);
  WindowChrome *Chrome() const { return chrome_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  WindowChrome *chrome_;
  QLabel *label_;
  QPushButton *focusOk_;
};

}  // namespace quellora
