/*
 * Builds a modal, frameless yes/no dialog whose width comes from LayOutMessage measuring the
 * message, with 确定 and 取消 graphic buttons and a close button in the title chrome. Keyboard control
 * runs through two focus holders from MakeFocusHolder, one per answer. The box filters their key
 * presses, so Enter and the left and right arrows act on whichever holder has focus. accept or
 * reject sets the QDialog result that ConfirmResult reads.
 */
#include "dialogs/ConfirmBox.h"

#include "dialogs/DialogService.h"
#include "dialogs/MessageBoxParts.h"
#include "widgets/GraphicButton.h"
#include "widgets/WindowChrome.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace quellora {

ConfirmBox::ConfirmBox(const QString &message, const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ConfirmBox"));
  setModal(true);
  label_ = MakeMessageLabel(this, message);
  // The window width depends on the label's measured text width; the height stays at
  // kDesignHeight.
  const MessageLayout layout = LayOutMessage(message, kDesignWidth, DrawnTextWidth(label_));
  setFixedSize(layout.windowWidth, kDesignHeight);
  // An empty title falls back to kDefaultConfirmTitle.
  chrome_ = new WindowChrome(this, title.isEmpty() ? kDefaultConfirmTitle : title);

  label_->setGeometry(layout.labelLeft, 32, layout.labelWidth, 72);

  // The frame only measures where the two buttons go; it is never seen.
  auto *focusFrame = new QFrame(this);
  focusFrame->setObjectName(QStringLiteral("焦点框"));
  // Centred horizontally: its left edge is (windowWidth − kConfirmFocusFrameWidth) / 2.
  focusFrame->setGeometry((layout.windowWidth - kConfirmFocusFrameWidth) / 2, 114,
                          kConfirmFocusFrameWidth, 23);
  focusFrame->hide();

  auto *ok = new GraphicButton(QStringLiteral("确定按钮"), QStringLiteral("确定"), this);
  ok->setGeometry(layout.confirmOkLeft, 114, kMessageButtonWidth, 24);
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
  auto *cancel = new GraphicButton(QStringLiteral("取消按钮"), QStringLiteral("取消"), this);
  cancel->setGeometry(layout.confirmCancelLeft, 114, kMessageButtonWidth, 24);
  connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);

  auto *close = new GraphicButton(QStringLiteral("关闭按钮"), QString(), this, ChromeIcon::Close);
  chrome_->PlaceTitleButton(close, 1);
  // The close button answers no, the same as 取消.
  connect(close, &QAbstractButton::clicked, this, &QDialog::reject);

  focusOk_ = MakeFocusHolder(this, QStringLiteral("确定按钮1"), ok);
  focusCancel_ = MakeFocusHolder(this, QStringLiteral("取消按钮1"), cancel);
  focusOk_->installEventFilter(this);
  focusCancel_->installEventFilter(this);
  chrome_->SetChromePainter(&chrome_->Painter());
}

void ConfirmBox::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The box is centred again each time it is shown, after the base handling has run.
  CentreOnScreen(this);
  // Without a window manager only the stacking order keeps the box above the window it blocks.
  raise();
  activateWindow();
  // Focus starts on 确定, so a bare Enter confirms.
  focusOk_->setFocus();
}

bool ConfirmBox::eventFilter(QObject *watched, QEvent *event) {
  // Only key presses on the two holders are handled here; every other event goes to the base
  // filter.
  if (event->type() != QEvent::KeyPress || (watched != focusOk_ && watched != focusCancel_)) {
    return QDialog::eventFilter(watched, event);
  }
  const int key = static_cast<QKeyEvent *>(event)->key();
  if (IsEnterKey(key)) {
    if (watched == focusOk_) {
      accept();
    } else {
      reject();
    }
    // Returning true consumes the key, so the holder never acts on it as well.
    return true;
  }
  // Only Right from 确定 and Left from 取消 move the focus; Left on 确定, for example, falls through to
  // the swallowing test below, and focus stays put.
  if (watched == focusOk_ && key == Qt::Key_Right) {
    focusCancel_->setFocus();
    return true;
  }
  if (watched == focusCancel_ && key == Qt::Key_Left) {
    focusOk_->setFocus();
    return true;
  }
  // A standard button would move the focus on any arrow key; only the two above may.
  if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quellora
