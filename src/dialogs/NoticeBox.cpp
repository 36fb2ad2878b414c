#include "dialogs/NoticeBox.h"

#include "dialogs/DialogService.h"
#include "dialogs/MessageBoxParts.h"
#include "widgets/GraphicButton.h"
#include "widgets/WindowChrome.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace quellora {

NoticeBox::NoticeBox(const QString &message, const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("NoticeBox"));
  setModal(true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  label_ = MakeMessageLabel(this, message);
  // With a widest line of 50 GBK bytes drawn under 300 px, the label gets 300 px, past the design
  // 249, so the window becomes 310 wide.
  const MessageLayout layout = LayOutMessage(message, kDesignWidth, DrawnTextWidth(label_));
  setFixedSize(layout.windowWidth, kDesignHeight);
  chrome_ = new WindowChrome(this, title.isEmpty() ? kDefaultNoticeTitle : title);

  label_->setGeometry(layout.labelLeft, 32, layout.labelWidth, 72);

  auto *ok = new GraphicButton(QStringLiteral("确定按钮"), QStringLiteral("确定"), this);
  ok->setGeometry(layout.okLeft, 114, kMessageButtonWidth, 24);
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);

  auto *close = new GraphicButton(QStringLiteral("关闭按钮"), QString(), this, ChromeIcon::Close);
  chrome_->PlaceTitleButton(close, 1);
  connect(close, &QAbstractButton::clicked, this, &QDialog::accept);

  focusOk_ = MakeFocusHolder(this, QStringLiteral("确定按钮1"), ok);
  focusOk_->installEventFilter(this);
  chrome_->SetChromePainter(&chrome_->Painter());
}

void NoticeBox::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  // Without a window manager only the stacking order keeps the box above the window it blocks.
  raise();
  activateWindow();
  focusOk_->setFocus();
}

bool NoticeBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == focusOk_ && event->type() == QEvent::KeyPress &&
      IsEnterKey(static_cast<QKeyEvent *>(event)->key())) {
    accept();
    // Consumed, so the holder's own key handling never sees the Enter.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quellora
