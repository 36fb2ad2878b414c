/*
 * Shows the reminders that have fired, one page per entry in the shared entry list, opening on the
 * newest entry with Previous and Next to move between pages. Fill runs when the popup opens and
 * again for each later arrival through the host. It jumps to the last page, runs the newest
 * entry's arrival items and starts an optional close countdown. The buttons snooze or close,
 * cancel the current record's repeat or loop, and page through the entries. A password strip
 * covers records whose txjm is 1 until the lock accepts a password. Finish, reached from closing
 * or destruction, stops the timers and sound, writes the pending position and clears the entries.
 */
#include "reminderui/ReminderPopup.h"

#include "widgets/FormParts.h"

#include "common/Clock.h"
#include "dialogs/DialogService.h"
#include "lock/PasswordLock.h"
#include "platform/SoundPlayer.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderStore.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "widgets/GraphicButton.h"
#include "widgets/PasswordBox.h"
#include "widgets/TextBoxLines.h"
#include "widgets/WindowChrome.h"
#include "widgets/WindowDrag.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace quellora {
namespace {

// Violet marks the start text for nltx records and the pause-loop caption; pink marks the other
// start texts and the cancel-repeat caption.
const QColor kViolet(0x90, 0x00, 0xFF);
const QColor kPink(0xFF, 0x50, 0x80);
// This title is used when no shown entry is late; kMissedCaption replaces it when any is, and the
// countdown is appended to whichever one is current.
const QString kCaption = QStringLiteral("提醒：");
const QString kMissedCaption = QStringLiteral("错过的提醒：");

// A graphic button whose caption has a colour of its own: the skin's picture without a caption,
// the caption written over it.
class ColouredCaptionButton final : public GraphicButton {
 public:
  ColouredCaptionButton(const QString &objectName, QWidget *parent)
      : GraphicButton(objectName, QString(), parent) {}
  void SetCaption(const QString &caption, const QColor &colour) {
    setText(caption);
    colour_ = colour;
    update();
  }
  QColor CaptionColour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setFont(font());
    Painter().PaintButton(painter, rect(), QString(), ChromeIcon::None, Look());
    painter.setPen(colour_);
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  // Black until SetCaption is called, which is also the colour the Disabled state sets.
  QColor colour_ = Qt::black;
};

QLabel *MakeLabel(const QString &name, const QString &text, QWidget *parent, const QRect &where) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(where);
  return label;
}

void SetTextColour(QLabel *label, const QColor &colour) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
}

// Used for entries flagged missed; Render puts the reminder's content after this text, separated
// by a blank line.
QString MissedText(const PopupEntry &e) {
  return QStringLiteral(
             "错过的任务：%1\n应执行时间：%2\n电脑当时处于休眠或程序未能及时运行，此任务没有执行。")
      .arg(TaskText(e.record.txrw), FormatDateTime(e.firedAt));
}

QString LateText(const PopupEntry &e) {
  return QStringLiteral("应提醒时间：%1（%2）")
      .arg(FormatDateTime(e.firedAt), LatenessText(e.lateSeconds));
}

QString SkippedText(const PopupEntry &e) {
  // cqqx appears in the message as the number of minutes.
  return QStringLiteral("已超过 %1 分钟的取消时限，未执行提醒。").arg(e.record.cqqx);
}

}  // namespace

// The widgets must exist before Fill renders into them, and Fill must run before the repeat button
// is set, since Fill sets page_.
ReminderPopup::ReminderPopup(Services services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      services_(services),
      closeTimer_(new QTimer(this)),
      clockTimer_(new QTimer(this)),
      // Dragging moves the window many times a second; the position is written once it rests.
      place_(new RestingPlace(this, [this](QPoint at) {
        WriteNumbersBestEffort(services_.settings,
                               {{settingkeys::kPopupX, at.x()}, {settingkeys::kPopupY, at.y()}});
      })) {
  setObjectName(QStringLiteral("ReminderPopup"));
  // Closing destroys the window; the destructor then calls Finish again, which returns at once
  // because closed_ is already set.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
  chrome_ = new WindowChrome(this, kCaption);

  BuildContent();
  BuildButtons();
  chrome_->SetChromePainter(&chrome_->Painter());

  closeTimer_->setObjectName(QStringLiteral("时钟1"));
  // Both timers tick once a second: one counts down to closing, the other refreshes the clock
  // label.
  closeTimer_->setInterval(1000);
  connect(closeTimer_, &QTimer::timeout, this, &ReminderPopup::CloseCountdownTick);
  clockTimer_->setObjectName(QStringLiteral("时钟2"));
  clockTimer_->setInterval(1000);
  connect(clockTimer_, &QTimer::timeout, this, &ReminderPopup::ClockTick);

  // Centred on the primary screen's free area; placing_ keeps this move from being saved as a
  // position.
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    placing_ = true;
    move(screen->availableGeometry().center() - rect().center());
    placing_ = false;
  }
  Fill();
  if (services_.entries.Count() > 0) {
    // Replaces the Filled state that Fill just set with the Opened state for the same newest
    // entry; page_ equals the entry count here.
    SetRepeatButton(RepeatButtonFor(PopupStep::Opened, services_.entries.At(page_ - 1).record));
  }
  // Shows the time at once instead of a blank label for the first second.
  ClockTick();
  clockTimer_->start();
}

void ReminderPopup::BuildContent() {
  content_ = new QPlainTextEdit(this);
  content_->setObjectName(QStringLiteral("提醒内容框"));
  content_->setGeometry(76, 32, 302, 170);
  content_->setReadOnly(true);
  content_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll bars start off; each text change lets ShowScrollBarWhenOverflowing decide again.
  connect(content_, &QPlainTextEdit::textChanged, this,
          [this] { ShowScrollBarWhenOverflowing(*content_, kLineHeight); });

  // When shown, the strip lies over the middle of the content box; autoFillBackground makes it
  // opaque.
  strip_ = new QWidget(this);
  strip_->setObjectName(QStringLiteral("验证密码框"));
  strip_->setGeometry(96, 100, 262, 30);
  strip_->setAutoFillBackground(true);
  password_ = new QLineEdit(strip_);
  password_->setObjectName(QStringLiteral("密码框"));
  MakePasswordBox(password_);
  password_->setGeometry(48, 5, 150, 20);
  // Filtered so that Return or Enter in the box confirms the password.
  password_->installEventFilter(this);

  struct LabelSpec {
    QLabel *ReminderPopup::*member;  // null for a label nothing changes
    const char *name;
    const char *text;
    bool onStrip;  // on the password strip rather than the window
    QRect rect;
  };
  // Each member field stays null until this loop runs, so nothing may use those labels before
  // BuildContent.
  const LabelSpec labels[] = {
      {nullptr, "内容标签", "提醒内容：", false, {8, 34, 66, 16}},
      {nullptr, "密码标签", "密码：", true, {8, 7, 40, 16}},
      {&ReminderPopup::passwordConfirm_, "透明标签8", "确定", true, {208, 7, 36, 16}},
      {nullptr, "标签2", "共有：", false, {8, 60, 66, 16}},
      {&ReminderPopup::total_, "提醒总数标签", "", false, {8, 78, 66, 16}},
      {&ReminderPopup::position_, "显示数目标签", "", false, {8, 96, 66, 16}},
      {&ReminderPopup::clock_, "时间标签", "", false, {8, 184, 66, 16}},
      {&ReminderPopup::start_, "开始时间标签", "", false, {76, 208, 180, 16}},
      {&ReminderPopup::mode_, "提醒方式标签", "", false, {258, 208, 120, 16}},
      {nullptr, "透明标签5", "分钟后再次提醒", false, {150, 244, 100, 16}},
  };
  for (const LabelSpec &l : labels) {
    QLabel *label = MakeLabel(QString::fromUtf8(l.name), QString::fromUtf8(l.text),
                              l.onStrip ? strip_ : this, l.rect);
    // A pointer to member stores the new label in the field named in its table entry, for example
    // clock_ for the 时间标签 entry.
    if (l.member != nullptr) this->*l.member = label;
  }
  mode_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  passwordConfirm_->setCursor(Qt::PointingHandCursor);
  // The confirm label is a plain QLabel, so its clicks reach ConfirmPassword only through
  // eventFilter.
  passwordConfirm_->installEventFilter(this);
  strip_->hide();
}

void ReminderPopup::BuildButtons() {
  // Made as a ColouredCaptionButton so that SetRepeatButton can cast repeat_ back and colour its
  // caption.
  repeat_ = new ColouredCaptionButton(QStringLiteral("取消重复按钮"), this);
  repeat_->setGeometry(8, 240, 74, 24);
  connect(repeat_, &QAbstractButton::clicked, this, &ReminderPopup::CancelRepeat);

  // The list sits under the edit box; the small button, made after both, drops it down.
  minuteChoice_ = new QComboBox(this);
  minuteChoice_->setObjectName(QStringLiteral("时间选择组合框"));
  minuteChoice_->setGeometry(96, 242, 50, 20);
  // Picking an entry copies its text into the edit box; the box also accepts any number of up to
  // four digits typed by hand.
  for (const char *item : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "15", "20", "30",
                           "40", "50", "60"}) {
    minuteChoice_->addItem(QString::fromLatin1(item));
  }
  connect(minuteChoice_, &QComboBox::activated, this,
          [this](int index) { minutes_->setText(minuteChoice_->itemText(index)); });
  minutes_ = new QLineEdit(QStringLiteral("0"), this);
  minutes_->setObjectName(QStringLiteral("重复时间框"));
  minutes_->setGeometry(96, 242, 34, 20);
  // The pattern allows an empty text, which toInt reads as 0, so ConfirmSnooze closes instead of
  // snoozing.
  minutes_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), minutes_));

  struct ButtonSpec {
    const char *name;
    const char *caption;
    const char *tag;
    QRect rect;
    std::function<void()> action;
  };
  const ButtonSpec buttons[] = {
      {"上一页按钮", "上页", "T上页图标上页", {8, 124, 62, 24}, [this] { PreviousPage(); }},
      {"下一页按钮", "下页", "T下页图标下页", {8, 152, 62, 24}, [this] { NextPage(); }},
      {"时间选择按钮", "▼", "X下拉", {130, 242, 16, 20}, [this] { minuteChoice_->showPopup(); }},
      {"确定按钮", "取消", "T取消图标取消", {316, 240, 62, 24}, [this] { ConfirmSnooze(); }},
  };
  for (const ButtonSpec &b : buttons) {
    auto *button = new GraphicButton(QString::fromUtf8(b.name), QString::fromUtf8(b.caption), this);
    button->setGeometry(b.rect);
    SetTag(button, QString::fromUtf8(b.tag));
    connect(button, &QAbstractButton::clicked, this, b.action);
  }
  // The OK button is found by object name because the loop above keeps no pointer to it, so this
  // line must come after that loop.
  ok_ = findChild<GraphicButton *>(QStringLiteral("确定按钮"), Qt::FindDirectChildrenOnly);
  connect(minutes_, &QLineEdit::textChanged, this, [this](const QString &text) {
    // Example: typing 5 sets the caption to 确定 and the tag to T确定图标确定; clearing to 0 or empty
    // brings back 取消, matching ConfirmSnooze, which then only closes.
    const bool snooze = text.toInt() > 0;
    const QString caption = snooze ? QStringLiteral("确定") : QStringLiteral("取消");
    ok_->setText(caption);
    SetTag(ok_, QLatin1Char('T') + caption + QStringLiteral("图标") + caption);
  });

  struct TitleButton {
    const char *name;
    ChromeIcon icon;
    int slot;  // from the right
    std::function<void()> action;
  };
  const TitleButton titleButtons[] = {
      {"最小化按钮", ChromeIcon::Minimise, 2, [this] { showMinimized(); }},
      {"关闭按钮", ChromeIcon::Close, 1, [this] { close(); }},
  };
  for (const TitleButton &b : titleButtons) {
    auto *button = new GraphicButton(QString::fromUtf8(b.name), QString(), this, b.icon);
    chrome_->PlaceTitleButton(button, b.slot);
    connect(button, &QAbstractButton::clicked, this, b.action);
  }
}

// A popup destroyed without a close event still stops its sound and clears the entries; closed_
// makes a second call do nothing.
ReminderPopup::~ReminderPopup() { Finish(); }

void ReminderPopup::Fill() {
  // The countdown stops first so that a refill restarts it from the newest record's gbsj. An empty
  // entry list leaves the popup as it is, with the timer stopped.
  closeTimer_->stop();
  const int count = services_.entries.Count();
  if (count == 0) return;
  shown_ = count;
  // Jumps to the last page, which is the newest entry. Example: two more arrive while 3 are shown,
  // giving count 5 and page 5 of 5.
  page_ = count;
  Render(page_);
  PopupEntry &newest = services_.entries.At(count - 1);
  // A late reminder's items were run by the tick, with one sound for all.
  if (!newest.missed && !newest.late) RunArrivalItems(newest, services_.sound, services_.shell);
  ShowCounts();
  minutes_->setText(QStringLiteral("0"));
  SetRepeatButton(RepeatButtonFor(PopupStep::Filled, newest.record));
  caption_ = kCaption;
  // Any late entry, not only the newest, switches the title to kMissedCaption.
  for (int i = 0; i < count; ++i) {
    if (services_.entries.At(i).late) caption_ = kMissedCaption;
  }
  chrome_->SetTitle(caption_);
  // A negative gbsj counts as 0, which means no automatic close.
  countdown_ = std::max(0, newest.record.gbsj);
  if (countdown_ > 0) closeTimer_->start();
  PlaceAndRaise();
}

void ReminderPopup::Render(int page, bool unlocked) {
  const PopupEntry &e = services_.entries.At(page - 1);
  const ReminderRecord &r = e.record;
  // The strip shows unless the lock has already accepted a password or this call follows a correct
  // one. The start and mode labels are masked so nothing of the record shows.
  if (r.txjm == 1 && !unlocked && !services_.lock.State().passwordAccepted) {
    strip_->show();
    strip_->raise();
    content_->clear();
    password_->clear();
    password_->setFocus();
    start_->setText(QStringLiteral("****-**-** **:**:**"));
    mode_->setText(QStringLiteral("****"));
    return;
  }
  strip_->hide();
  QString text = services_.store.ContentOf(r.id);
  // Each prefix goes above what is already there, so the final order from the top is the skipped
  // note, the late text, the missed text, then the content.
  if (e.missed) text = MissedText(e) + (text.isEmpty() ? QString() : QStringLiteral("\n\n") + text);
  if (e.late) text = LateText(e) + (text.isEmpty() ? QString() : QStringLiteral("\n\n") + text);
  if (e.skipped) text = SkippedText(e) + QLatin1Char('\n') + text;
  content_->setPlainText(text);
  if (e.missed || e.late) {
    start_->setText(FormatDateTime(e.firedAt));
    SetTextColour(start_, kPink);
  } else if (r.nltx == 1) {
    // nlsj is split on '-' and only its first three parts are kept, followed by the time of
    // ksdate; for example, a-b-c-d shows as a-b-c and the time.
    start_->setText(r.nlsj.split(QLatin1Char('-')).mid(0, 3).join(QLatin1Char('-')) +
                    QLatin1Char(' ') + FormatDateTime(r.ksdate, DateTimeFormat::Time));
    SetTextColour(start_, kViolet);
  } else {
    start_->setText(FormatDateTime(r.ksdate));
    SetTextColour(start_, kPink);
  }
  mode_->setText(PopupModeText(r) +
                 (e.missed ? QStringLiteral("[已错过]")
                  : e.late ? QStringLiteral("[迟到]")
                           : QString()) +
                 (e.skipped ? QStringLiteral("[已取消]") : QString()));
}

// The button is enabled only in the two active states; Disabled keeps the 取消重复 caption, in black.
void ReminderPopup::SetRepeatButton(RepeatButton state) {
  repeatState_ = state;
  auto *button = static_cast<ColouredCaptionButton *>(repeat_);
  switch (state) {
    case RepeatButton::PauseLoop:
      button->SetCaption(QStringLiteral("暂停循环"), kViolet);
      break;
    case RepeatButton::CancelRepeat:
      button->SetCaption(QStringLiteral("取消重复"), kPink);
      break;
    case RepeatButton::Disabled:
      button->SetCaption(QStringLiteral("取消重复"), Qt::black);
      break;
  }
  button->setEnabled(state != RepeatButton::Disabled);
}

void ReminderPopup::ShowCounts() {
  total_->setText(QString::number(shown_) + QStringLiteral(" 条提醒"));
  // Example: page 2 of 5 entries reads 2/5.
  position_->setText(QStringLiteral("%1/%2").arg(page_).arg(shown_));
}

void ReminderPopup::PlaceAndRaise() {
  const bool onTop = ReadFlag(services_.settings, settingkeys::kPopupOnTop);
  // The on-top setting is read each time the popup is filled, so a change applies from the next
  // arrival.
  if (onTop != windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    // Changing the flags of a window that shows hides it.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) show();
  }
  // Kept for moveEvent, which saves positions only while this is on.
  rememberPosition_ = ReadFlag(services_.settings, settingkeys::kPopupRememberPosition);
  // No position is remembered before the window was first moved: it stays where it opened.
  if (rememberPosition_ && !ReadText(services_.settings, settingkeys::kPopupX).isEmpty() &&
      !ReadText(services_.settings, settingkeys::kPopupY).isEmpty()) {
    int x = ReadNumber(services_.settings, settingkeys::kPopupX);
    int y = ReadNumber(services_.settings, settingkeys::kPopupY);
    // Kept wholly on the screen, which may have become smaller since.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      // Clamped to the full screen rect, not the available area: with a 1280-pixel-wide screen, x
      // runs from 0 to 1280 minus the window width.
      x = std::clamp(x, 0, std::max(0, area.width() - width()));
      y = std::clamp(y, 0, std::max(0, area.height() - height()));
    }
    placing_ = true;
    // The max with 0 still applies when no screen is found and the stored values are used as read.
    move(std::max(0, x), std::max(0, y));
    placing_ = false;
  }
  if (isVisible()) raise();
}

void ReminderPopup::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  // Only the user's moves are saved: placing_ skips the program's own moves, closed_ skips moves
  // after Finish, and moves while minimised are ignored.
  if (rememberPosition_ && !placing_ && !closed_ && !isMinimized()) place_->Moved(pos());
}

void ReminderPopup::CloseCountdownTick() {
  // Example: gbsj 3 gives titles ending in 2 and then 1, and the window closes on the third tick.
  --countdown_;
  if (countdown_ <= 0) {
    closeTimer_->stop();
    close();
    return;
  }
  chrome_->SetTitle(caption_ + QString::number(countdown_));
}

void ReminderPopup::ClockTick() {
  clock_->setText(FormatDateTime(services_.clock.Now(), DateTimeFormat::Time));
}

void ReminderPopup::PreviousPage() {
  // Page 1 is the oldest entry; nothing happens on it or when there is only one entry.
  if (shown_ < 2 || page_ < 2) return;
  --page_;
  ShowCounts();
  Render(page_);
  SetRepeatButton(RepeatButtonFor(PopupStep::Paged, services_.entries.At(page_ - 1).record));
}

void ReminderPopup::NextPage() {
  if (page_ >= shown_) return;
  ++page_;
  ShowCounts();
  Render(page_);
  SetRepeatButton(RepeatButtonFor(PopupStep::Paged, services_.entries.At(page_ - 1).record));
}

void ReminderPopup::ConfirmSnooze() {
  const int minutes = minutes_->text().toInt();
  // Zero or empty minutes, or no entry left, just closes the window, and Finish then clears every
  // entry.
  if (minutes <= 0 || shown_ < 1) {
    close();
    return;
  }
  const int id = services_.entries.At(page_ - 1).record.id;
  // The snooze is stored and the row's icon updated through rowIcons before the entry leaves the
  // popup.
  SnoozeReminder(services_.store, services_.rowIcons, id, minutes);
  // If this is the only entry, closing is enough. Otherwise the entry is removed and the page
  // stays, or moves back if it was the last: 3 entries on page 3 become 2 entries on page 2.
  if (shown_ < 2) {
    close();
    return;
  }
  services_.entries.RemoveAt(page_ - 1);
  --shown_;
  page_ = std::min(page_, shown_);
  Render(page_);
  ShowCounts();
  SetRepeatButton(RepeatButtonFor(PopupStep::Snoozed, services_.entries.At(page_ - 1).record));
  minutes_->setText(QStringLiteral("0"));
}

void ReminderPopup::CancelRepeat() {
  if (shown_ < 1) return;
  ReminderRecord &r = services_.entries.At(page_ - 1).record;
  // Loop reminders always qualify; the others only when cftx is at least kRepeatPending and txzt
  // is kNotPaused.
  const bool loop = r.txfs == ReminderMode::Loop;
  if (!(r.cftx >= kRepeatPending && r.txzt == kNotPaused) && !loop) {
    services_.dialogs.ShowNotice(QStringLiteral("此条提醒没有设置重复时间或者已取消重复提醒！"));
    return;
  }
  // Disabled before the store call, so the same entry cannot be cancelled twice from the button.
  SetRepeatButton(RepeatButton::Disabled);
  const int index = services_.store.CancelRepeat(r.id);
  // The copy follows the store: a loop is paused, any other reminder has no repeat pending.
  if (loop) {
    r.txzt = kPaused;
  } else {
    r.cftx = kNoRepeatPending;
  }
  // The list row is found by id, so it is updated even though the popup knows no row number.
  services_.rowIcons.SetRowIcon(r.id, services_.store.StatusIcon(index));
}

void ReminderPopup::ConfirmPassword() {
  const QString entered = password_->text();
  // Cleared at once, whether or not the password is right.
  password_->clear();
  if (services_.lock.CheckPassword(entered)) {
    // For this display only: paging away and back asks again.
    Render(page_, true);
    return;
  }
  services_.dialogs.ShowNotice(QStringLiteral("密码错误，请重新输入！"));
}

bool ReminderPopup::eventFilter(QObject *watched, QEvent *event) {
  if (watched == passwordConfirm_ && event->type() == QEvent::MouseButtonPress) {
    ConfirmPassword();
    // Consumed so that the label gets no press of its own.
    return true;
  }
  if (watched == password_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ConfirmPassword();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ReminderPopup::closeEvent(QCloseEvent *event) {
  // Finish runs before the window is deleted on close, so the entries are cleared while the popup
  // still exists.
  Finish();
  event->accept();
}

void ReminderPopup::Finish() {
  if (closed_) return;
  closed_ = true;
  closeTimer_->stop();
  clockTimer_->stop();
  // The pending position is written now, since the window will not come to rest again.
  place_->Flush();
  services_.sound.StopSound();
  // Clearing the shared list leaves it empty for the entries that arrive after this popup is gone.
  services_.entries.Clear();
  shown_ = 0;
}

ReminderPopupHost::~ReminderPopupHost() { delete popup_.data(); }

bool ReminderPopupHost::IsOpen() const { return popup_ != nullptr && !popup_->Closed(); }

// An open popup is refilled in place, so new entries join the pages already there; otherwise a new
// popup is made from the same services.
void ReminderPopupHost::ShowArrivals() {
  if (IsOpen()) {
    // A new reminder must be seen, also when the popup was put away.
    if (popup_->isMinimized()) popup_->showNormal();
    popup_->Fill();
    return;
  }
  // Show and raise follow here; Fill in the constructor has already placed the window.
  popup_ = new ReminderPopup(services_);
  popup_->show();
  popup_->raise();
}

void ReminderPopupHost::Close() {
  if (IsOpen()) popup_->close();
}

}  // namespace quellora
