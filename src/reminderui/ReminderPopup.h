#pragma once

#include "reminders/PopupReminders.h"
#include "reminders/ReminderPopupControl.h"
#include "reminders/ReminderRowIcons.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace quellora {

class Clock;
class DialogService;
class GraphicButton;
class PasswordLock;
class ReminderStore;
class RestingPlace;
class SettingsStore;
class ShellOpener;
class SoundPlayer;
class WindowChrome;

// The window in which fired reminders appear, one at a time, the newest on arrival: content (or a
// password strip for a protected one), moment and mode, paging, a snooze of some minutes, the
// cancel of a repeat or the pause of a loop, and a close countdown in the caption. It plays the
// sound and opens the program and web page of each new arrival; closing it stops the sound and
// empties PopupReminders.
class ReminderPopup : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 386;
  static constexpr int kHeight = 278;
  static constexpr int kLineHeight = 12;

  // Everything the popup works with; all must outlive it.
  struct Services {
    PopupReminders &entries;
    ReminderStore &store;
    SoundPlayer &sound;
    ShellOpener &shell;
    PasswordLock &lock;
    DialogService &dialogs;
    SettingsStore &settings;
    ReminderRowIcons &rowIcons;
    const Clock &clock;
  };

  // Opens on the entries of PopupReminders (there must be at least one); show() it afterwards.
  explicit ReminderPopup(Services services, QWidget *parent = nullptr);
  ~ReminderPopup() override;

  // Takes in the entries that arrived since the last fill and shows the newest.
  void Fill();
  // 时钟1: one second of the close countdown.
  void CloseCountdownTick();
  // 时钟2: the clock label.
  void ClockTick();
  void PreviousPage();
  void NextPage();
  // 确定按钮: snoozes the shown entry for the minutes in 重复时间框, or closes without any.
  void ConfirmSnooze();
  // 取消重复按钮.
  void CancelRepeat();
  // 透明标签8 (or Enter in 密码框).
  void ConfirmPassword();

  int ShownCount() const { return shown_; }
  int CurrentPage() const { return page_; }
  int CloseCountdown() const { return countdown_; }
  bool Closed() const { return closed_; }
  RepeatButton RepeatButtonState() const { return repeatState_; }

 protected:
  void closeEvent(QCloseEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void BuildContent();
  void BuildButtons();
  void Render(int page, bool unlocked = false);
  void SetRepeatButton(RepeatButton state);
  void ShowCounts();
  void PlaceAndRaise();
  void Finish();

  Services services_;
  WindowChrome *chrome_;
  QPlainTextEdit *content_;
  QWidget *strip_;
  QLineEdit *password_;
  QLabel *passwordConfirm_;
  QLabel *start_;
  QLabel *mode_;
  QLabel *total_;
  QLabel *position_;
  GraphicButton *repeat_;
  QLineEdit *minutes_;
  QComboBox *minuteChoice_;
  GraphicButton *ok_;
  QLabel *clock_;
  QTimer *closeTimer_;
  QTimer *clockTimer_;
  RestingPlace *place_;
  int shown_ = 0;
  int page_ = 0;
  int countdown_ = 0;
  QString caption_;  // "提醒：", or "错过的提醒：" while the popup holds missed reminders
  bool rememberPosition_ = false;
  bool placing_ = false;
  bool closed_ = false;
  RepeatButton repeatState_ = RepeatButton::Disabled;
};

// Opens the popup for the tick and closes it for the tray menu; at most one popup exists.
class ReminderPopupHost final : public ReminderPopupControl {
 public:
  explicit ReminderPopupHost(ReminderPopup::Services services) : services_(services) {}
  ~ReminderPopupHost() override;
  ReminderPopupHost(const ReminderPopupHost &) = delete;
  ReminderPopupHost &operator=(const ReminderPopupHost &) = delete;

  bool IsOpen() const override;
  void ShowArrivals() override;
  // The tray command 关闭提醒窗口.
  void Close();
  ReminderPopup *Popup() const { return popup_; }

 private:
  ReminderPopup::Services services_;
  QPointer<ReminderPopup> popup_;
};

}  // namespace quellora
