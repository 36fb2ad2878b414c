/*
 * Runs the quick-add line and the preview label under it. Every text change rereads the line
 * through PreviewQuickAdd at the clock's moment and colours the result by tone. After a save,
 * ShowAdded empties the line without a reread and starts a one-shot timer whose reread, on the now
 * empty line, hides the preview. FitHeight is called after each geometry or preview change and
 * emits Resized only when the height actually changes.
 */
#include "reminderui/QuickAddBox.h"

#include "common/Clock.h"
#include "reminders/QuickAdd.h"
#include "reminderui/QuickAddPreview.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace quellora {
namespace {

constexpr int kLineHeight = 22;
constexpr int kGap = 2;
// How long "已添加" stays under an empty box.
constexpr int kDoneShownMs = 4000;

}  // namespace

QuickAddBox::QuickAddBox(const Clock &clock, DayCalendars calendars, QWidget *parent)
    : QWidget(parent),
      clock_(clock),
      calendars_(calendars),
      line_(new QLineEdit(this)),
      preview_(new QLabel(this)),
      doneTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("快速添加"));
  line_->setObjectName(QStringLiteral("快速添加框"));
  line_->setPlaceholderText(QStringLiteral("一句话添加提醒，例如：明天下午3点开会"));
  line_->setClearButtonEnabled(true);
  line_->setToolTip(QStringLiteral("回车保存；双击下面的说明可在编辑器里补充"));
  preview_->setObjectName(QStringLiteral("快速添加预览"));
  preview_->setWordWrap(true);
  preview_->setTextFormat(Qt::PlainText);
  preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  preview_->setToolTip(QStringLiteral("双击在编辑器里打开"));
  preview_->installEventFilter(this);
  preview_->hide();
  QFont font = line_->font();
  font.setPointSize(10);
  line_->setFont(font);
  preview_->setFont(font);
  doneTimer_->setSingleShot(true);
  doneTimer_->setInterval(kDoneShownMs);
  // When "已添加" has been shown long enough, the reread of the empty line yields an empty preview,
  // which hides the label.
  connect(doneTimer_, &QTimer::timeout, this, &QuickAddBox::Reread);
  connect(line_, &QLineEdit::textChanged, this, &QuickAddBox::Reread);
  connect(line_, &QLineEdit::returnPressed, this, [this] {
    // A line of only spaces is not submitted, but a line that is submitted goes out untrimmed.
    if (!line_->text().trimmed().isEmpty()) emit Submitted(line_->text());
  });
  // Without a parent the box starts 400 pixels wide.
  SetWidth(parent != nullptr ? parent->width() : 400);
}

void QuickAddBox::SetWidth(int width) {
  resize(width, height());
  line_->setGeometry(0, 0, width, kLineHeight);
  FitHeight();
}

void QuickAddBox::Reread() {
  // Any change typed while "已添加" shows cancels the pending timeout, so it cannot overwrite the new
  // reading later.
  doneTimer_->stop();
  const QuickAddPreview preview = PreviewQuickAdd(line_->text(), clock_.Now(), calendars_);
  ShowPreview(preview.text, preview.understood ? Tone::Reading : Tone::Problem);
}

void QuickAddBox::ShowAdded(const QString &content) {
  {
    // Without the blocker, clear() would emit textChanged and Reread would replace the "已添加"
    // message at once.
    const QSignalBlocker quiet(line_);
    line_->clear();
  }
  ShowPreview(QStringLiteral("已添加：") + content, Tone::Done);
  doneTimer_->start();
}

void QuickAddBox::ShowProblem(const QString &message) { ShowPreview(message, Tone::Problem); }

void QuickAddBox::FocusLine() {
  const auto focus = [line = line_] {
    line->setFocus(Qt::ShortcutFocusReason);
    line->selectAll();
  };
  focus();
  // A window being brought up now is shown after this returns: the focus is given once more.
  QTimer::singleShot(0, line_, focus);
}

void QuickAddBox::ShowPreview(const QString &text, Tone tone) {
  preview_->setText(text);
  QPalette colours = preview_->palette();
  const QColor colour = tone == Tone::Problem ? QColor(0xb0, 0x20, 0x20)
                        : tone == Tone::Done  ? QColor(0x1c, 0x7a, 0x2c)
                                              : QColor(0x30, 0x30, 0x60);
  colours.setColor(QPalette::WindowText, colour);
  preview_->setPalette(colours);
  preview_->setVisible(!text.isEmpty());
  FitHeight();
}

void QuickAddBox::FitHeight() {
  int h = kLineHeight;
  if (!preview_->isHidden()) {
    // The label is inset by kGap on both sides. For example, a preview needing 48 pixels gives 22
    // + 2 + 48 + 2 = 74.
    const int w = width() - 2 * kGap;
    const int textHeight = preview_->heightForWidth(w);
    preview_->setGeometry(kGap, kLineHeight + kGap, w, textHeight);
    h += kGap + textHeight + kGap;
  }
  // Resized is emitted only on a real change, so parents relayout only when needed.
  if (h != height()) {
    resize(width(), h);
    emit Resized();
  }
}

bool QuickAddBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == preview_ && event->type() == QEvent::MouseButtonDblClick) {
    // The line is parsed again rather than reused from the preview. The double-click is consumed
    // even when the line is not understood and no record is emitted.
    QuickAddResult parsed = ParseQuickAdd(line_->text(), clock_.Now(), calendars_.lunar);
    if (parsed.record) emit EditRequested(*parsed.record);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quellora
