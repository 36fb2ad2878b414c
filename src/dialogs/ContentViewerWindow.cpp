/*
 * Builds the shared frame of two reminder-content windows, the two windows themselves, and
 * ContentViewers, which keeps at most one of each. The base places the box, the buttons and the
 * chrome, and keeps the vertical scroll bar in step with the text on every text change and resize.
 * The editor hands its text back through a TakeOver callback. The reader fetches a reminder's text
 * through ContentReaderAccess callbacks, showing a password strip first when the reminder is
 * protected and nobody is logged in. ContentViewers creates each window lazily, without a parent,
 * and reuses it while it still exists.
 */
#include "dialogs/ContentViewerWindow.h"

#include "dialogs/DialogService.h"
#include "dialogs/WorkingSet.h"
#include "widgets/GraphicButton.h"
#include "widgets/PasswordBox.h"
#include "widgets/TextBoxLines.h"
#include "widgets/WindowChrome.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

namespace quellora {
namespace {

constexpr int kBoxLeft = 82;
constexpr int kBoxTop = 32;
constexpr int kBoxWidth = 296;
constexpr int kBoxHeight = 195;
// The pixel height used to decide overflow: the 195-pixel box holds 16 lines (195 / 12, rounded
// down).
constexpr int kLineHeight = 12;

}  // namespace

ContentViewerWindow::ContentViewerWindow(const QString &objectName, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), text_(new QPlainTextEdit(this)) {
  setObjectName(objectName);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(kWidth, kHeight);
  chrome_ = new WindowChrome(this, QStringLiteral("提醒内容"));

  auto *label = new QLabel(QStringLiteral("提醒内容："), this);
  label->setGeometry(10, kBoxTop + 2, 70, 16);
  text_->setObjectName(QStringLiteral("提醒内容框"));
  text_->setGeometry(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
  // Both bars start off; UpdateScrollBar turns the vertical one on when the lines overflow.
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(text_, &QPlainTextEdit::textChanged, this, &ContentViewerWindow::UpdateScrollBar);

  first_ = new GraphicButton(QStringLiteral("图形按钮3"), QStringLiteral("确定"), this);
  // The two buttons stack in the left column, at y = 32 + 195 − 58 = 169 and 32 + 195 − 26 = 201.
  first_->setGeometry(12, kBoxTop + kBoxHeight - 58, 62, 24);
  second_ = new GraphicButton(QStringLiteral("图形按钮1"), QStringLiteral("取消"), this);
  second_->setGeometry(12, kBoxTop + kBoxHeight - 26, 62, 24);
  close_ = new GraphicButton(QStringLiteral("关闭"), QString(), this, ChromeIcon::Close);
  chrome_->PlaceTitleButton(close_, 1);
  chrome_->SetChromePainter(&chrome_->Painter());

  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

int ContentViewerWindow::TextLineCount() const { return TextBoxLineCount(*text_); }

void ContentViewerWindow::UpdateScrollBar() { ShowScrollBarWhenOverflowing(*text_, kLineHeight); }

void ContentViewerWindow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // A new size changes the wrapping, so overflow is checked again.
  UpdateScrollBar();
}

ContentEditorWindow::ContentEditorWindow(TakeOver takeOver, QWidget *parent)
    : ContentViewerWindow(QStringLiteral("ContentEditor"), parent), takeOver_(std::move(takeOver)) {
  connect(first_, &QAbstractButton::clicked, this, [this] {
    // The window closes even when no takeOver callback is set.
    if (takeOver_) takeOver_(text_->toPlainText());
    close();
  });
  const auto discard = [this] {
    text_->clear();
    close();
  };
  // 取消 and the close button both discard the text without calling takeOver_.
  connect(second_, &QAbstractButton::clicked, this, discard);
  connect(close_, &QAbstractButton::clicked, this, discard);
  TrimWorkingSet();
}

void ContentEditorWindow::SetText(const QString &text) { text_->setPlainText(text); }

void ContentEditorWindow::SetTakeOver(TakeOver takeOver) { takeOver_ = std::move(takeOver); }

ContentReaderWindow::ContentReaderWindow(ContentReaderAccess access, DialogService &dialogs,
                                         QWidget *parent)
    : ContentViewerWindow(QStringLiteral("ContentReader"), parent),
      access_(std::move(access)),
      dialogs_(dialogs),
      strip_(new QWidget(this)),
      password_(new QLineEdit(strip_)),
      confirm_(new QLabel(QStringLiteral("确定"), strip_)) {
  strip_->setObjectName(QStringLiteral("验证密码框"));
  // The strip covers the middle of the box: x = 102, y = 112, 256 wide.
  strip_->setGeometry(kBoxLeft + 20, kBoxTop + 80, kBoxWidth - 40, 28);
  strip_->setAutoFillBackground(true);
  auto *caption = new QLabel(QStringLiteral("密码："), strip_);
  caption->setGeometry(8, 6, 40, 16);
  password_->setObjectName(QStringLiteral("密码框"));
  MakePasswordBox(password_);
  password_->setGeometry(50, 4, 150, 20);
  // The filters on the password field and on the 确定 label send Enter and clicks to
  // ConfirmPassword.
  password_->installEventFilter(this);
  confirm_->setObjectName(QStringLiteral("查看密码确定标签"));
  confirm_->setGeometry(210, 6, 36, 16);
  confirm_->setCursor(Qt::PointingHandCursor);
  confirm_->installEventFilter(this);
  strip_->hide();

  for (GraphicButton *button : {first_, second_, close_}) {
    // In the reader every button just closes, so edits in the box are lost.
    connect(button, &QAbstractButton::clicked, this, &QWidget::close);
  }
}

void ContentReaderWindow::SetUp(int id) {
  id_ = id;
  chrome_->SetChromePainter(&chrome_->Painter());
  text_->clear();
  text_->setFocus();
  strip_->hide();
  // A missing callback counts as false: with neither loggedIn nor isProtected set, the text is
  // shown directly, and without contentOf the box stays empty.
  const bool loggedIn = access_.loggedIn && access_.loggedIn();
  const bool isProtected = access_.isProtected && access_.isProtected(id);
  if (loggedIn || !isProtected) {
    text_->setPlainText(access_.contentOf ? access_.contentOf(id) : QString());
  } else {
    strip_->show();
    strip_->raise();
    password_->setFocus();
  }
  TrimWorkingSet();
}

void ContentReaderWindow::ConfirmPassword() {
  const QString entered = password_->text();
  // The field is cleared before the check, so a wrong entry does not stay in it.
  password_->clear();
  if (access_.checkPassword && access_.checkPassword(entered)) {
    strip_->hide();
    text_->setPlainText(access_.contentOf ? access_.contentOf(id_) : QString());
    text_->setFocus();
  } else {
    // The strip stays up with the field emptied, ready for another try once the modal notice
    // closes.
    dialogs_.ShowNotice(QStringLiteral("密码错误，请重新输入！"), QString());
  }
}

bool ContentReaderWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == confirm_ && event->type() == QEvent::MouseButtonPress) {
    ConfirmPassword();
    // The press is consumed so the label handles nothing else.
    return true;
  }
  if (watched == password_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ConfirmPassword();
      return true;
    }
  }
  return ContentViewerWindow::eventFilter(watched, event);
}

ContentViewers::~ContentViewers() {
  // The viewers have no parent, so the owner deletes them; a QPointer is already null once its
  // window has closed and deleted itself, and deleting null does nothing.
  delete editor_.data();
  delete reader_.data();
}

ContentEditorWindow *ContentViewers::OpenContentEditor(const QString &text,
                                                       ContentEditorWindow::TakeOver takeOver) {
  // The window deletes itself on close, which resets the QPointer, so a closed editor is rebuilt
  // here.
  if (!editor_) editor_ = new ContentEditorWindow(nullptr);
  // The callback is replaced before the text is set, so only the latest caller receives the edited
  // text.
  editor_->SetTakeOver(std::move(takeOver));
  editor_->SetText(text);
  editor_->show();
  editor_->raise();
  return editor_;
}

ContentReaderWindow *ContentViewers::OpenContentReader(int id) {
  // The reader gets its own copy of the access callbacks.
  if (!reader_) reader_ = new ContentReaderWindow(access_, dialogs_);
  reader_->SetUp(id);
  reader_->show();
  reader_->raise();
  return reader_;
}

}  // namespace quellora
