#pragma once

#include "common/DateTime.h"
#include "reminders/ReminderStore.h"

#include <QIcon>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTreeWidget;

namespace quellora {

class Clock;
class DialogService;
class RestingPlace;
class SettingsStore;
class WindowChrome;
class WorkCalendar;
class WindowFader;

// A caption that reports a press of the left button.
class CaptionLabel : public QLabel {
  Q_OBJECT
 public:
  CaptionLabel(const QString &objectName, const QString &text, QWidget *parent);

 signals:
  void Pressed();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
};

// What the today window reaches outside itself; the five services must outlive it, the
// callbacks may be left unset.
struct TodayWindowServices {
  ReminderStore &store;
  const Clock &clock;
  SettingsStore &settings;
  DialogService &dialogs;
  const WorkCalendar &workdays;
  std::function<void(int id)> openReader{};    // the reading viewer of one reminder
  std::function<void()> openCalendar{};        // the main window on its calendar page
  std::function<void()> trimWorkingSet{};      // after fading out
  std::function<QIcon(RowIcon)> statusIcon{};  // the list's star pictures; drawn ones when empty
  // Where the notification icon is on the screen (empty when unknown): the window keeps off it.
  std::function<QRect()> trayIconArea{};
};

// The reminders falling on one day, in a small window that fades in and out.
class TodayWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 393;
  static constexpr int kHeight = 281;

  explicit TodayWindow(TodayWindowServices services, QWidget *parent = nullptr);
  ~TodayWindow() override;

  // Fills the window for `day`; with remember off the day shown before is shown again.
  void ShowDay(DateTime day, bool remember);
  DateTime ShownDay() const { return shownDay_; }
  QString Title() const;
  int Opacity() const;
  bool Closing() const;
  // Starts the fade-out; the window closes itself when it has faded.
  void BeginClose();
  // Fades in again from the opacity reached, on today.
  void Reopen();
  // One tick of each fade timer.
  void FadeInTick();
  void FadeOutTick();
  // Where the window goes without a remembered place: above the panels in the bottom-right corner,
  // and off the notification icon when a panel that reserves no room puts it there.
  QPoint DefaultPlace() const;

 protected:
  void moveEvent(QMoveEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QPoint ClearOfTrayIcon(QPoint place) const;
  void PlaceWindow();
  void OpenRow();

  TodayWindowServices services_;
  WindowChrome *chrome_;
  WindowFader *fader_;
  RestingPlace *place_;
  QLabel *dateLabel_;
  QTreeWidget *list_;
  DateTime shownDay_;
  bool remembering_ = false;
};

// Keeps the one today window: opens it, shows a day in it, refreshes it after a change of the
// reminders, closes it. Whoever changes reminders or picks a day talks to this, never to the
// window itself, which lives only while it is open.
class TodayWindowHost : public QObject {
  Q_OBJECT
 public:
  explicit TodayWindowHost(TodayWindowServices services, QObject *parent = nullptr);
  ~TodayWindowHost() override;

  TodayWindow *Window() const { return window_; }
  bool IsOpen() const { return window_ != nullptr && !window_->Closing(); }

 public slots:
  // Opens the window on today, or brings the open one forward.
  void Open();
  // Opens the window, or starts closing it when it is open.
  void Toggle();
  // The calendar's 查看: closes an open window, otherwise opens it on `day`.
  void ToggleOnDay(DateTime day);
  // Shows `day` in the open window; nothing when it is closed.
  void ShowDayIfOpen(DateTime day);
  // The day shown again, after reminders were saved or deleted.
  void Refresh();
  void Close();
  // 今日提醒置顶显示 changed: the open window follows at once.
  void SetOnTop(bool onTop);

 private:
  TodayWindowServices services_;
  QPointer<TodayWindow> window_;
};

}  // namespace quellora
