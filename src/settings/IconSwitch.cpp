/*
 * Keeps the tray icon's visibility, the stored hidden choice and the Ctrl+F9 registration in step.
 * While the settings hide the icon the key is held, and its Activated signal toggles the icon for
 * this run only.
 */
#include "settings/IconSwitch.h"

#include "platform/HotKey.h"
#include "settings/SettingKeys.h"

namespace quellora {

IconSwitch::IconSwitch(SettingsStore &store, HotKey &hotKey, TrayIconView &view, QObject *parent)
    : QObject(parent), store_(store), hotKey_(hotKey), view_(view) {
  connect(&hotKey_, &HotKey::Activated, this, [this](int id) {
    // hotKeyId_ is 0 while nothing is registered, so a signal carrying id 0 must not count as this
    // key.
    if (id != 0 && id == hotKeyId_) Toggle();
  });
}

void IconSwitch::SetUpAtStart() {
  hidden_ = ReadNumber(store_, settingkeys::kIconHidden) == 1;
  if (hidden_) {
    TakeHotKey();
  } else {
    view_.ShowTrayIcon(kToolTip);
    GiveBackHotKey();
  }
}

void IconSwitch::SetHiddenBySettings(bool hidden) {
  hidden_ = hidden;
  WriteNumberBestEffort(store_, settingkeys::kIconHidden, hidden ? 1 : 0);
  if (hidden) {
    view_.HideTrayIcon();
    TakeHotKey();
  } else {
    view_.ShowTrayIcon(kToolTip);
    GiveBackHotKey();
  }
}

void IconSwitch::Toggle() {
  hidden_ = !hidden_;
  if (hidden_) {
    view_.HideTrayIcon();
  } else {
    view_.ShowTrayIcon(kHotKeyToolTip);
  }
}

void IconSwitch::TakeHotKey() {
  // A registration still held would make the new one fail as "taken".
  GiveBackHotKey();
  hotKeyId_ = hotKey_.Register(Qt::ControlModifier, Qt::Key_F9);
}

void IconSwitch::GiveBackHotKey() {
  // Only a positive id is unregistered; resetting to 0 makes the Activated handler ignore later
  // signals.
  if (hotKeyId_ > 0) hotKey_.Unregister(hotKeyId_);
  hotKeyId_ = 0;
}

}  // namespace quellora
