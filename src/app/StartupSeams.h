#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quellora {

class MainWindow;
struct HomePaths;

// The steps of start-up and of the running program that other parts of the program provide.
// An unset step is skipped: the program then runs without that part.
struct StartupSeams {
  // Writes the three built-in skin files into the home's Skin folder.
  std::function<void(const HomePaths &)> writeBuiltInSkins;
  // Loads the chosen skin file ("" when the setting names no known skin).
  std::function<void(const QString &skinFile)> loadSkin;
  // Writes missing database files from their templates, opens the reminder file through the
  // reminder store (loading the reminders) and the address-book and notebook files. Answers the
  // messages of the files that failed to open, in that order.
  std::function<QStringList()> openDatabases;
  // Reads the settings and applies them (may open the desktop clock and the today window).
  std::function<void()> applySettings;
  // One tick of 提醒时钟.
  std::function<void()> reminderTick;
  // The automatic shutdown's share of each 监视时钟 tick.
  std::function<void()> monitorTick;
  // The notification icon or the hot key, by [gjsz] yctb.
  std::function<void()> setUpTrayAndHotKey;
  // The desktop clock on or off (时钟按钮).
  std::function<void()> toggleDesktopClock;
  // Puts the pages built outside the shell into a newly made main window.
  std::function<void(MainWindow &)> installPages;
  // Main-window page hooks (see MainWindow::Hooks).
  std::function<void(const QString &key)> pageOpened;
  std::function<void()> refreshRunningTime;
  std::function<void()> forgetPendingBackup;
};

}  // namespace quellora
