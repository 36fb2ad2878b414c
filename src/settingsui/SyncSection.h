#pragma once

#include "settings/SyncAccountSettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quellora {

class DialogService;
class SecretStore;
class SettingsStore;
class SyncControl;
struct CalDavAccount;

// The settings' 同步 section (同步设置框): the calendar account, how often to sync, the status of
// the last sync. The password goes to the secret store and only after the server took it; a
// refused password or address stores nothing.
class SyncSection : public QWidget {
  Q_OBJECT
 public:
  struct Wiring {
    SettingsStore &settings;
    SecretStore &secrets;
    DialogService &dialogs;
    SyncControl &sync;
  };
  SyncSection(Wiring wiring, QWidget *parent);

  // 保存: checks the account with the server when its address, user or password changed, then
  // keeps it. False when nothing was stored.
  bool Apply();

 private:
  void Fill();
  // Asks the server until it takes the account, the user declines a certificate or gives up.
  bool Verified(CalDavAccount &account);
  // Keeps a typed password in the secret store (the old account's is removed).
  bool StorePassword(const SyncAccountSettings &old, const SyncAccountSettings &now,
                     const QString &password);
  void ShowStatus(const QString &status);

  Wiring wiring_;
  QLineEdit *url_;
  QLineEdit *user_;
  QLineEdit *password_;
  QSpinBox *interval_;
  QCheckBox *lunarAsDates_;
  QLabel *status_;
};

}  // namespace quellora
