#pragma once

#include "settings/SettingsStore.h"

#include <QString>

namespace quellora {

// The calendar account of config.ini's [sync] section: everything but the password.
struct SyncAccountSettings {
  QString url;  // the calendar collection
  QString user;
  int intervalMinutes = 15;  // 0: only at start, after a change here and on demand
  bool lunarAsDates = true;
  QString fingerprint;  // of a certificate the user accepted; empty for none

  // Sync runs only for an account with both an address and a user.
  bool Configured() const { return !url.isEmpty() && !user.isEmpty(); }
};

SyncAccountSettings ReadSyncAccount(const SettingsStore &store);
// All keys in one replacement of the file; false (file untouched) when it cannot be written.
[[nodiscard]] bool WriteSyncAccount(SettingsStore &store, const SyncAccountSettings &account);

// What is wrong with a collection address typed by the user, in words; empty when it will do
// (http or https, with a host).
QString SyncUrlProblem(const QString &url);

}  // namespace quellora
