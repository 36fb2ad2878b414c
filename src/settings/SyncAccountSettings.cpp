/*
 * Maps the calendar account between the [sync] keys of the settings store and a
 * SyncAccountSettings value, and checks an address the user typed. Reading and writing apply the
 * same cleaning: the address is trimmed and the interval is clamped to 0, so a written account
 * reads back unchanged.
 */
#include "settings/SyncAccountSettings.h"

#include "settings/SettingKeys.h"

#include <QUrl>

namespace quellora {

using namespace settingkeys;

SyncAccountSettings ReadSyncAccount(const SettingsStore &store) {
  SyncAccountSettings account;
  account.url = ReadText(store, kSyncUrl).trimmed();
  account.user = ReadText(store, kSyncUser);
  account.intervalMinutes = ReadNumber(store, kSyncInterval);
  // A stored negative interval such as "-5" becomes 0, the same clamp WriteSyncAccount applies.
  if (account.intervalMinutes < 0) account.intervalMinutes = 0;
  account.lunarAsDates = ReadFlag(store, kSyncLunarAsDates);
  account.fingerprint = ReadText(store, kSyncFingerprint);
  return account;
}

bool WriteSyncAccount(SettingsStore &store, const SyncAccountSettings &account) {
  const auto entry = [](const SettingKey &key, const QString &value) {
    return SettingsStore::Entry{key.Section(), key.Key(), value};
  };
  // One WriteSettings call, so either all five keys land in a single replacement of the file or
  // none do.
  return store.WriteSettings({
      entry(kSyncUrl, account.url.trimmed()),
      entry(kSyncUser, account.user),
      entry(kSyncInterval, QString::number(qMax(0, account.intervalMinutes))),
      entry(kSyncLunarAsDates, account.lunarAsDates ? QStringLiteral("1") : QStringLiteral("0")),
      entry(kSyncFingerprint, account.fingerprint),
  });
}

QString SyncUrlProblem(const QString &url) {
  const QUrl parsed(url.trimmed(), QUrl::StrictMode);
  if (url.trimmed().isEmpty()) return QStringLiteral("请填写日历集合的地址。");
  const QString scheme = parsed.scheme().toLower();
  if (!parsed.isValid() || (scheme != u"https" && scheme != u"http") || parsed.host().isEmpty()) {
    return QStringLiteral(
        "日历集合的地址应以 https:// 或 http:// 开头，例如 "
        "https://example.org/dav/calendars/me/reminders/");
  }
  return {};
}

}  // namespace quellora
