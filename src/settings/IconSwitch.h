#pragma once

#include <QObject>
#include <QString>

namespace quellora {

class HotKey;
class SettingsStore;

// Where the program's icon shows: the notification area, or a stand-in in tests.
class TrayIconView {
 public:
  virtual ~TrayIconView() = default;
  virtual void ShowTrayIcon(const QString &toolTip) = 0;
  virtual void HideTrayIcon() = 0;
};

// Whether the notification icon shows, and the Ctrl+F9 key that brings a hidden icon back. The
// settings page hides the icon for good ([gjsz] yctb); the key only toggles it for this run.
class IconSwitch : public QObject {
  Q_OBJECT
 public:
  static inline const QString kToolTip = QStringLiteral("Quellora");
  static inline const QString kHotKeyToolTip = QStringLiteral("Quellora专业版");

  IconSwitch(SettingsStore &store, HotKey &hotKey, TrayIconView &view, QObject *parent = nullptr);

  // From the stored choice: a hidden icon takes the key, a shown one gives it back.
  void SetUpAtStart();
  // The settings page's box: hides the icon (and takes the key) or shows it (and gives the key
  // back), and records the choice.
  void SetHiddenBySettings(bool hidden);
  // The key's own action: shows or hides the icon without recording it.
  void Toggle();

  bool IconHidden() const { return hidden_; }
  // The id of the key's registration in use, 0 when the key could not be had or was never
  // asked for.
  int HotKeyId() const { return hotKeyId_; }

 private:
  void TakeHotKey();
  void GiveBackHotKey();

  SettingsStore &store_;
  HotKey &hotKey_;
  TrayIconView &view_;
  bool hidden_ = false;
  int hotKeyId_ = 0;
};

}  // namespace quellora
