#pragma once

#include "sync/CalDavClient.h"
#include "sync/SyncScheduler.h"

#include <functional>
#include <memory>
#include <optional>

namespace quellora {

class Clock;
class SecretStore;
class SettingsStore;
class WorkCalendar;

// The program's sync of its reminder file with the account of config.ini: the password from the
// secret store or, on a desktop without one, asked for once per run and kept only for that run.
// The server is reached and the file written on the worker thread, with calendars of its own.
class AccountSyncJob final : public SyncJob {
 public:
  // Asks the user for the password, saying `why`; nothing when they cancel.
  using AskPassword = std::function<std::optional<QString>(const QString &why)>;
  // Makes the client of the collection, on the worker thread (a test gives a fake server).
  using MakeRemote = std::function<std::unique_ptr<RemoteCollection>(const CalDavAccount &)>;

  struct Wiring {
    SettingsStore &settings;
    SecretStore &secrets;
    const WorkCalendar &workdays;  // its imported years are copied for each run
    const Clock &clock;
    QString reminderFile;
    AskPassword askPassword;  // may be empty: then a missing password refuses the sync
    MakeRemote makeRemote;    // empty: the real CalDAV client
  };
  explicit AccountSyncJob(Wiring wiring) : wiring_(std::move(wiring)) {}

  Prepared Prepare() override;

 private:
  // The password for this run, or the outcome that says why there is none.
  std::optional<QString> Password(const QString &key, SyncOutcome &refused);

  Wiring wiring_;
};

// Syncs `reminderFile` with the collection: checks the account first, so that a refused password
// or certificate is told apart from the rest. Blocks; the command line calls it directly.
// `collection` names the collection the sync state belongs to (state kept for another one is not
// trusted: that sync merges).
SyncOutcome SyncWithCollection(RemoteCollection &remote, const QUrl &collection,
                               const QString &reminderFile, bool lunarAsDates,
                               const WorkCalendar &workdays, const Clock &clock);

}  // namespace quellora
