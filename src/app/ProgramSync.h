#pragma once

#include "settingsui/SyncControl.h"
#include "sync/AccountSyncJob.h"
#include "sync/SyncScheduler.h"

#include <functional>
#include <vector>

namespace quellora {

class Clock;
class DialogService;
class SecretStore;
class SettingsStore;
class WorkCalendar;

// The program's sync with its calendar account: when it runs (SyncScheduler), what it tells the
// user (the settings' status, the tray's tooltip), the question about a certificate that does not
// verify, and the reminder list loaded again after a sync that changed reminders here.
class ProgramSync final : public SyncControl {
  Q_OBJECT
 public:
  struct Wiring {
    SettingsStore &settings;
    SecretStore &secrets;
    DialogService &dialogs;
    const WorkCalendar &workdays;
    const Clock &clock;
    QString reminderFile;
    // Asks for the password where the desktop has no secret store.
    AccountSyncJob::AskPassword askPassword;
    // The client of the collection; empty: the real one (tests give a fake server).
    AccountSyncJob::MakeRemote makeRemote;
    // Loads the reminders afresh after a sync wrote them.
    std::function<void()> reload;
    // Shows the last sync's summary beside the program's icon.
    std::function<void(const QString &)> showSummary;
    SyncScheduler::Timing timing;
  };
  explicit ProgramSync(Wiring wiring);

  // At start: syncs now when an account is set up.
  void Start();
  // A reminder changed here.
  void LocalChange() { scheduler_.LocalChange(); }
  // Runs a sync now (or after the one that runs) and answers `done` with whether it completed
  // and its report in words; at once when no account is set up.
  void SyncAndReport(std::function<void(bool completed, const QString &text)> done);

  // SyncControl
  RemoteError CheckAccount(const CalDavAccount &account) override;
  void AccountChanged() override;
  void SyncNow() override { scheduler_.SyncNow(); }
  QString Status() const override { return status_; }

  const SyncScheduler &Scheduler() const { return scheduler_; }

 private:
  void Configure();
  void Finished(const SyncOutcome &outcome);
  void AskAboutCertificate(const QString &fingerprint, const QString &words);

  Wiring wiring_;
  AccountSyncJob job_;
  SyncScheduler scheduler_;
  QString status_;
  QString declinedFingerprint_;  // asked about once this run and refused
  int started_ = 0;
  struct Waiting {
    int startedBefore;
    std::function<void(bool, const QString &)> done;
  };
  std::vector<Waiting> waiting_;
};

}  // namespace quellora
