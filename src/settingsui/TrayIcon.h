#pragma once

#include "settings/IconSwitch.h"

#include <QObject>
#include <QRect>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace quellora {

class PowerControl;
class SettingsStore;
class SoundPlayer;
class WorkingSet;

// The program's notification icon and its menu (菜单). A left click asks for the main window, a
// right click opens the menu. Commands that act on windows of the program are signals; the power
// actions and stopping the sound are carried out here.
class TrayIcon : public QObject, public TrayIconView {
  Q_OBJECT
 public:
  struct Wiring {
    SettingsStore &settings;
    PowerControl &power;
    SoundPlayer &sound;
    // Trimmed after the clock closes; optional, a caller without a working set leaves it null.
    WorkingSet *workingSet = nullptr;
  };

  explicit TrayIcon(Wiring wiring, QObject *parent = nullptr);
  ~TrayIcon() override;

  // Whether the desktop offers a notification area at all.
  static bool AreaAvailable();

  // TrayIconView
  void ShowTrayIcon(const QString &toolTip) override;
  void HideTrayIcon() override;

  bool IconShown() const;
  // Where the icon is on the screen; empty while it is hidden or when the desktop does not say.
  QRect Geometry() const;
  QString ToolTip() const;
  // The last sync's summary, on a line of its own below the tooltip; empty for none.
  void SetSyncSummary(const QString &summary);
  QMenu *Menu() const { return menu_; }
  // The menu item with this text ("重启 " with its space); null when there is none.
  QAction *Item(const QString &text) const;

  // The command 时钟, also run by the title strip's 时钟按钮 and by the clock's own 退出: flips
  // the clock, records it and ticks or unticks the item.
  void ToggleClock();
  bool ClockTicked() const;

 signals:
  // A left click on the icon.
  void MainWindowRequested();
  void TodayWindowRequested();         // 今天提醒: open it, or close it when open
  void ClockShownChanged(bool shown);  // 时钟: open or close the desktop clock
  void CalendarRequested();            // 月历
  void QuickAddRequested();            // 快速添加…: the list page with its quick-add box
  void AddReminderRequested();         // 添加新的提醒
  void ClosePopupRequested();          // 关闭提醒窗口
  void HelpRequested();                // 帮助: open it, or close it when open
  void AboutRequested();               // 关于
  void LogoutRequested();              // 退出登录
  void ExitRequested();                // 退出

 private:
  QAction *AddItem(QMenu *menu, const QString &text);
  void UpdateToolTip();

  Wiring wiring_;
  QSystemTrayIcon *icon_;
  QMenu *menu_;
  QAction *clock_ = nullptr;
  QString baseToolTip_;
  QString syncSummary_;
};

}  // namespace quellora
