/*
 * Prepares one sync of the reminder file with the configured CalDAV account. Prepare reads the
 * account settings and gets the password through Password, then returns either a refusal outcome
 * or a work closure. The closure holds its own copies of the account, the imported workday years,
 * the file path and the remote factory, and builds a fresh client and WorkCalendar each time it
 * runs. SyncWithCollection checks the collection before syncing.
 */
#include "sync/AccountSyncJob.h"

#include "lunar/LunarCalendar.h"
#include "platform/SecretStore.h"
#include "settings/SyncAccountSettings.h"
#include "sync/ReminderSync.h"
#include "workdays/WorkCalendar.h"

namespace quellora {

SyncOutcome SyncWithCollection(RemoteCollection &remote, const QUrl &collection,
                               const QString &reminderFile, bool lunarAsDates,
                               const WorkCalendar &workdays, const Clock &clock) {
  SyncOutcome outcome;
  // Check runs before anything is read or written. A refused password, missing collection or
  // untrusted certificate therefore comes back with its own status and fingerprint, not as a
  // generic failure.
  const RemoteError checked = remote.Check();
  if (!checked.Ok()) {
    outcome.status = checked.status;
    outcome.fingerprint = checked.fingerprint;
    outcome.report.error = checked.words;
    return outcome;
  }
  LunarCalendar lunar;
  SyncOptions options;
  options.lunarAsDates = lunarAsDates;
  // User info is stripped, so the collection name kept with the sync state never carries
  // credentials.
  options.collectionUrl = collection.toString(QUrl::RemoveUserInfo);
  outcome.report = SyncReminderFile(reminderFile, remote, options, {lunar, workdays}, clock);
  // A report that did not complete turns the outcome into Failed, even though the account check
  // passed.
  if (!outcome.report.Completed()) outcome.status = RemoteStatus::Failed;
  return outcome;
}

std::optional<QString> AccountSyncJob::Password(const QString &key, SyncOutcome &refused) {
  // This is set before any branch, so each nullopt return below carries NotAuthorized together
  // with its own error text.
  refused.status = RemoteStatus::NotAuthorized;
  SecretStore &secrets = wiring_.secrets;
  if (secrets.Available()) {
    const SecretStore::ReadResult read = secrets.Read(key);
    if (!read.Ok()) {
      refused.report.error = QStringLiteral("读不到同步帐户的密码：%1").arg(read.error);
      return std::nullopt;
    }
    if (read.secret) return read.secret;
    refused.report.error =
        QStringLiteral("密钥存储中没有同步帐户的密码，请在设置页的“同步”中输入密码。");
    return std::nullopt;
  }
  const QString why =
      QStringLiteral("%1，密码无法保存，每次同步都要输入；它只留在内存中。").arg(secrets.Why());
  std::optional<QString> asked;
  // With no askPassword callback, asked stays empty and the sync is refused. An empty answer
  // counts the same as a cancel.
  if (wiring_.askPassword) asked = wiring_.askPassword(why);
  if (!asked || asked->isEmpty()) {
    refused.report.error = QStringLiteral("没有输入密码，这次不同步。%1").arg(why);
    return std::nullopt;
  }
  return asked;
}

SyncJob::Prepared AccountSyncJob::Prepare() {
  Prepared prepared;
  const SyncAccountSettings settings = ReadSyncAccount(wiring_.settings);
  if (!settings.Configured()) {
    prepared.refused.status = RemoteStatus::NotAuthorized;
    prepared.refused.report.error = QStringLiteral("尚未设置同步帐户。");
    return prepared;
  }
  const std::optional<QString> password =
      Password(SecretKeyForAccount(settings.url, settings.user), prepared.refused);
  if (!password) return prepared;

  CalDavAccount account{QUrl(settings.url), settings.user, *password, settings.fingerprint};
  // Everything is copied into the closure except clock, which is captured by reference and so must
  // outlive every run of the work.
  prepared.work = [account = std::move(account), imported = wiring_.workdays.Imported(),
                   lunarAsDates = settings.lunarAsDates, file = wiring_.reminderFile,
                   make = wiring_.makeRemote, &clock = wiring_.clock]() -> SyncOutcome {
    std::unique_ptr<RemoteCollection> remote =
        make ? make(account) : std::make_unique<CalDavClient>(account);
    const WorkCalendar workdays(imported);
    return SyncWithCollection(*remote, account.collection, file, lunarAsDates, workdays, clock);
  };
  return prepared;
}

}  // namespace quellora
