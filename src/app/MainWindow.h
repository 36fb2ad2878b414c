#pragma once

#include "app/MainView.h"
#include "app/ShellCommands.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTimer;

namespace quellora {

class DialogService;
class GraphicButton;
class LoginPage;
class PageFrameWidget;
class PasswordChangePage;
class ProgramControl;
class MainWindow;
class ReminderListAccess;
class WindowChrome;

// The pages the program puts into each new main window beside the window's own (login, password
// change): the reminder list among them answers the window's reminder commands.
class MainWindowPages {
 public:
  virtual ~MainWindowPages() = default;
  // Installs the pages into `window` (which is complete but for its commands, which exist once
  // this returns) and hands back the reminder list.
  virtual ReminderListAccess &InstallPages(MainWindow &window) = 0;
};

// The main window: the title strip with its buttons, the navigation column and the page frames,
// one shown at a time. It only frames and switches pages; each page is a class of its own.
class MainWindow : public QWidget, public MainView {
  Q_OBJECT
 public:
  static constexpr int kWidth = 560;
  static constexpr int kHeight = 350;

  // `initialPassword` is the hint the login page shows. The window's own parts are built first,
  // then `pages` installs the rest.
  MainWindow(PasswordLock &lock, DialogService &dialogs, MainWindowPages &pages,
             ProgramControl &program, const QString &initialPassword, QWidget *parent = nullptr);
  ~MainWindow() override;

  // MainView
  void ShowPage(PageKey key) override;
  bool IsPageShown(PageKey key) const override;
  void FocusScratchBox() override;
  void SetLoggedInTitle(bool loggedIn) override;
  void OpenAddressBook() override;
  void OpenNotebook() override;
  void OpenCalendar() override;

  ShellCommands &Commands() { return *commands_; }
  WindowChrome *Chrome() const { return chrome_; }
  // 启动时间时钟: runs while the settings page shows, which refreshes its running-time label on
  // each timeout.
  QTimer *RunningTimeTimer() const { return runningTimeTimer_; }
  // The frame of a page by its object name (提醒框, 高级设置框, …).
  QWidget *Frame(const QString &frameName) const;
  // Puts a page's own class in place of the empty frame of that name.
  void InstallPage(PageFrameWidget *page);
  // The page caption 项目标签, for pages that change it themselves (the editors).
  void SetCaption(const QString &caption);

 signals:
  // After ShowPage showed the page of `key`.
  void PageShown(PageKey key);
  // 时钟按钮: the desktop clock is opened or closed outside the window.
  void ClockButtonClicked();

 public:
  // Opens the conversion page when files of the older version lie in the home, showing only
  // their strips; otherwise the reminder list.
  void ChooseFirstPage(const QString &home);
  // 最小化按钮: minimised and hidden; the program keeps running.
  void Minimise();
  // Without a notification area a hidden window could not be brought back, so minimising then
  // leaves it on the task bar. Asked at each minimise: the area may come and go.
  void SetMinimiseHides(std::function<bool()> hides) { minimiseHides_ = std::move(hides); }

 private:
  void BuildTitleStrip();
  void BuildNavigation();
  void BuildPages(const QString &initialPassword);
  void ClearBox(const QString &name);
  PageFrameWidget *AddFrame(const QString &name);

  PasswordLock &lock_;
  ProgramControl &program_;
  WindowChrome *chrome_ = nullptr;
  QLabel *caption_ = nullptr;
  QLineEdit *scratch_ = nullptr;
  QTimer *runningTimeTimer_ = nullptr;
  LoginPage *loginPage_ = nullptr;
  PasswordChangePage *changePage_ = nullptr;
  QHash<QString, QPointer<QWidget>> frames_;  // by frame name
  std::unique_ptr<ShellCommands> commands_;
  std::function<bool()> minimiseHides_;
};

}  // namespace quellora
