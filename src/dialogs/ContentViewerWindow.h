#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quellora {

class DialogService;
class GraphicButton;
class WindowChrome;

// The frame both content viewers share: the caption "提醒内容", the label, the multi-line box
// 提醒内容框 and the two graphic buttons. The box shows its vertical scroll bar only when its
// lines do not fit (more lines than its height / 12).
class ContentViewerWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 386;
  static constexpr int kHeight = 246;

  QPlainTextEdit *TextBox() const { return text_; }
  WindowChrome *Chrome() const { return chrome_; }
  // Lines of the box as laid out, wrapped lines counted.
  int TextLineCount() const;

 protected:
  ContentViewerWindow(const QString &objectName, QWidget *parent);
  void UpdateScrollBar();
  void resizeEvent(QResizeEvent *event) override;

  WindowChrome *chrome_;
  QPlainTextEdit *text_;
  GraphicButton *first_;   // 图形按钮3
  GraphicButton *second_;  // 图形按钮1
  GraphicButton *close_;   // 关闭
};

// The editing viewer: a roomy box for the editor's one-line content. 图形按钮3 hands the text back
// and closes; 图形按钮1 and 关闭 drop it and close, leaving the editor's text as it was.
class ContentEditorWindow : public ContentViewerWindow {
  Q_OBJECT
 public:
  using TakeOver = std::function<void(const QString &)>;
  explicit ContentEditorWindow(TakeOver takeOver, QWidget *parent = nullptr);
  void SetText(const QString &text);
  void SetTakeOver(TakeOver takeOver);

 private:
  TakeOver takeOver_;
};

// What the reading viewer needs from the rest of the program.
struct ContentReaderAccess {
  std::function<bool(int id)> isProtected;   // the reminder's txjm
  std::function<QString(int id)> contentOf;  // its full text from the table
  std::function<bool()> loggedIn;            // the lock's LoggedIn
  std::function<bool(const QString &)> checkPassword;
};

// The reading viewer of one reminder's full text. A protected reminder shows the password strip
// 验证密码框 first unless the user is logged in; edits in the box are never stored.
class ContentReaderWindow : public ContentViewerWindow {
  Q_OBJECT
 public:
  ContentReaderWindow(ContentReaderAccess access, DialogService &dialogs,
                      QWidget *parent = nullptr);
  // The set-up for the reminder `id`; runs again when the viewer is asked for another one.
  void SetUp(int id);
  int ViewedId() const { return id_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void ConfirmPassword();

  ContentReaderAccess access_;
  DialogService &dialogs_;
  QWidget *strip_;
  QLineEdit *password_;
  QLabel *confirm_;
  int id_ = 0;
};

// At most one viewer of each kind: opening one that is open refreshes it.
class ContentViewers {
 public:
  ContentViewers(ContentReaderAccess access, DialogService &dialogs)
      : access_(std::move(access)), dialogs_(dialogs) {}
  ~ContentViewers();
  ContentViewers(const ContentViewers &) = delete;
  ContentViewers &operator=(const ContentViewers &) = delete;

  // Opens the editing viewer unless it is open, then puts `text` (the editor's 提醒内容框) in it;
  // its confirming button calls `takeOver` with the edited text.
  ContentEditorWindow *OpenContentEditor(const QString &text,
                                         ContentEditorWindow::TakeOver takeOver);
  // Shows the full text of the reminder `id`, in the open reading viewer or a new one.
  ContentReaderWindow *OpenContentReader(int id);

  ContentEditorWindow *Editor() const { return editor_; }
  ContentReaderWindow *Reader() const { return reader_; }

 private:
  ContentReaderAccess access_;
  DialogService &dialogs_;
  QPointer<ContentEditorWindow> editor_;
  QPointer<ContentReaderWindow> reader_;
};

}  // namespace quellora
