/*
 * Runs the account sync through SyncScheduler and AccountSyncJob, and turns each finished run into
 * a status line, a summary beside the icon, a reminder reload when the run changed reminders here,
 * and answers to callers of SyncAndReport. started_ counts runs as they begin; a waiting caller
 * keeps the count it saw and is answered by the first run that began after its request. An
 * untrusted certificate is asked about at most once per fingerprint while the program runs, and an
 * accepted one is saved before syncing again.
 */
#include "app/ProgramSync.h"

#include "common/Clock.h"
#include "dialogs/DialogService.h"
#include "settings/SyncAccountSettings.h"
#include "sync/SyncReportText.h"

namespace quellora {

// job_ and scheduler_ are built from wiring_ and job_, which the member order sets up before them.
ProgramSync::ProgramSync(Wiring wiring)
    : wiring_(std::move(wiring)),
      job_({.settings = wiring_.settings,
            .secrets = wiring_.secrets,
            .workdays = wiring_.workdays,
            .clock = wiring_.clock,
            .reminderFile = wiring_.reminderFile,
            .askPassword = wiring_.askPassword,
            .makeRemote = wiring_.makeRemote}),
      scheduler_(job_, wiring_.timing, this),
      status_(QStringLiteral("尚未同步")) {
  connect(&scheduler_, &SyncScheduler::SyncStarted, this, [this] {
    ++started_;
    emit StatusChanged(QStringLiteral("正在同步…\n") + status_);
  });
  connect(&scheduler_, &SyncScheduler::SyncFinished, this, &ProgramSync::Finished);
}

void ProgramSync::Configure() {
  const SyncAccountSettings account = ReadSyncAccount(wiring_.settings);
  scheduler_.Configure(account.Configured(), account.intervalMinutes);
  // A configured account keeps the last run's status until the next run finishes.
  if (!account.Configured()) status_ = QStringLiteral("尚未设置同步帐户");
}

void ProgramSync::Start() {
  Configure();
  scheduler_.SyncNow();
}

void ProgramSync::AccountChanged() {
  declinedFingerprint_.clear();
  Configure();
  scheduler_.SyncNow();
}

RemoteError ProgramSync::CheckAccount(const CalDavAccount &account) {
  std::unique_ptr<RemoteCollection> remote =
      wiring_.makeRemote ? wiring_.makeRemote(account) : std::make_unique<CalDavClient>(account);
  return remote->Check();
}

void ProgramSync::SyncAndReport(std::function<void(bool, const QString &)> done) {
  Configure();
  if (!scheduler_.Enabled()) {
    done(false, QStringLiteral("尚未设置同步帐户：请用 quellora-cli sync --url 地址 --user 用户名 "
                               "--password-stdin 或设置页的“同步”设置。"));
    return;
  }
  // With started_ at 3 and a run in flight, the request keeps 3; that run's finish passes it over
  // (3 >= 3), and the run that starts next raises started_ to 4 and answers it.
  waiting_.push_back({started_, std::move(done)});
  scheduler_.SyncNow();
}

void ProgramSync::Finished(const SyncOutcome &outcome) {
  const QString when = FormatDateTime(wiring_.clock.Now());
  const QString summary = SyncReportSummary(outcome.report);
  status_ = when + u' ' + summary;
  // The retry note appears only for an incomplete run with a pause scheduled; the pause is rounded
  // up, so 1500 ms reads as 2 seconds.
  if (!outcome.report.Completed() && scheduler_.RetryPause().count() > 0) {
    status_ += QStringLiteral("\n%1 秒后重试。")
                   .arg(std::chrono::ceil<std::chrono::seconds>(scheduler_.RetryPause()).count());
  }
  if (wiring_.showSummary) wiring_.showSummary(summary);
  emit StatusChanged(status_);
  if (outcome.ChangedHere() && wiring_.reload) wiring_.reload();

  // A request answers with the first sync that started after it was made.
  std::vector<Waiting> answered;
  // Answered entries are moved out before their callbacks run, so a callback that calls
  // SyncAndReport again only appends to waiting_.
  std::erase_if(waiting_, [&](Waiting &w) {
    if (w.startedBefore >= started_) return false;
    answered.push_back(std::move(w));
    return true;
  });
  const QString text = SyncReportText(outcome.report);
  for (Waiting &w : answered) w.done(outcome.report.Completed(), text);

  if (outcome.status == RemoteStatus::UntrustedCertificate) {
    AskAboutCertificate(outcome.fingerprint, outcome.report.error);
  }
}

void ProgramSync::AskAboutCertificate(const QString &fingerprint, const QString &words) {
  // An empty fingerprint cannot be saved, and one refused earlier in this run is not asked about
  // again.
  if (fingerprint.isEmpty() || fingerprint == declinedFingerprint_) return;
  const bool trust = wiring_.dialogs.AskConfirm(
      TrustCertificateQuestion({RemoteStatus::UntrustedCertificate, words, fingerprint}));
  if (!trust) {
    declinedFingerprint_ = fingerprint;
    return;
  }
  SyncAccountSettings account = ReadSyncAccount(wiring_.settings);
  account.fingerprint = fingerprint;
  // No new sync starts when the fingerprint could not be saved.
  if (!WriteSyncAccount(wiring_.settings, account)) {
    wiring_.dialogs.ShowNotice(
        QStringLiteral("无法保存同步设置：%1").arg(wiring_.settings.LastError()));
    return;
  }
  scheduler_.SyncNow();
}

}  // namespace quellora
