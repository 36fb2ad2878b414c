#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliStore.h"
#include "cli/ReminderWriter.h"
#include "common/Clock.h"
#include "common/Home.h"
#include "platform/KeychainSecretStore.h"
#include "settings/SettingsStore.h"
#include "settings/SyncAccountSettings.h"
#include "sync/AccountSyncJob.h"
#include "sync/CalDavClient.h"
#include "sync/SyncReportText.h"
#include "workdays/WorkCalendar.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>
#include <optional>

namespace quellora::cli {
namespace {

struct SyncOptions {
  QString url;
  QString user;
  QString fingerprint;  // --trust-fingerprint: a certificate the user checked by hand
  bool passwordFromStdin = false;
};

// The options, or the usage error in *problem.
std::optional<SyncOptions> ParseSyncOptions(const QStringList &args, QString *problem) {
  SyncOptions options;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &word = args[i];
    if (word == QLatin1String("--password-stdin")) {
      options.passwordFromStdin = true;
      continue;
    }
    QString *target = word == QLatin1String("--url")                 ? &options.url
                      : word == QLatin1String("--user")              ? &options.user
                      : word == QLatin1String("--trust-fingerprint") ? &options.fingerprint
                                                                     : nullptr;
    if (target == nullptr) {
      *problem = QStringLiteral("sync does not know %1").arg(word);
      return std::nullopt;
    }
    if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
      *problem = QStringLiteral("%1 needs a value").arg(word);
      return std::nullopt;
    }
    *target = args[++i];
  }
  if (options.url.isEmpty() != options.user.isEmpty()) {
    *problem = QStringLiteral("--url and --user go together");
    return std::nullopt;
  }
  return options;
}

QString ReadPasswordFromStdin() {
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) return {};
  QString password = QString::fromUtf8(in.readAll());
  // The line break of `echo` or of a typed line is no part of it.
  while (password.endsWith(u'\n') || password.endsWith(u'\r')) password.chop(1);
  return password;
}

// The password for this run: from standard input, else from the secret store.
std::optional<QString> Password(const SyncOptions &options, SecretStore &secrets,
                                const SyncAccountSettings &account, QString *problem) {
  if (options.passwordFromStdin) {
    QString password = ReadPasswordFromStdin();
    if (password.isEmpty()) *problem = QStringLiteral("no password on standard input");
    return password.isEmpty() ? std::nullopt : std::optional(password);
  }
  if (!secrets.Available()) {
    *problem = QStringLiteral("%1; give the password with --password-stdin").arg(secrets.Why());
    return std::nullopt;
  }
  SecretStore::ReadResult read = secrets.Read(SecretKeyForAccount(account.url, account.user));
  if (!read.Ok()) *problem = read.error;
  if (read.Ok() && !read.secret) {
    *problem = QStringLiteral("no password is stored for %1 at %2; give it with --password-stdin")
                   .arg(account.user, account.url);
  }
  return read.secret;
}

// Asks the server whether it takes the account, before anything of it is kept.
int CheckAccount(const CalDavAccount &account) {
  CalDavClient client(account);
  const RemoteError error = client.Check();
  if (error.Ok()) return 0;
  if (error.status == RemoteStatus::UntrustedCertificate) {
    return Fail(QStringLiteral("%1\nThe certificate's SHA-256 fingerprint is %2; if it is your "
                               "server's, run again with --trust-fingerprint %2")
                    .arg(error.words, error.fingerprint));
  }
  return Fail(error.words + QStringLiteral("\nNothing was stored."));
}

// Keeps a checked account and its password; without a secret store the password served this run
// only, and the user learns so.
int KeepAccount(SettingsStore &settings, SecretStore &secrets, const SyncAccountSettings &account,
                const std::optional<QString> &newPassword) {
  if (newPassword) {
    if (secrets.Available()) {
      // A locked keyring whose unlock prompt cannot be shown (no display, the user said no) is no
      // reason to refuse a password the server took: this run uses it, and the user learns why
      // the next one will ask for it again.
      const SecretStore::Result written =
          secrets.Write(SecretKeyForAccount(account.url, account.user), *newPassword);
      if (!written.Ok()) {
        Print(stderr, QStringLiteral("quellora-cli: the secret store did not keep the password "
                                     "(%1): it is used for this run only; give it again with "
                                     "--password-stdin next time")
                          .arg(written.error));
      }
    } else {
      Print(stderr, QStringLiteral("quellora-cli: %1: the password is used for this run only and "
                                   "not kept")
                        .arg(secrets.Why()));
    }
  }
  if (!WriteSyncAccount(settings, account)) {
    return Fail(QStringLiteral("cannot write %1: %2").arg(settings.Path(), settings.LastError()));
  }
  return 0;
}

int PrintReport(bool completed, const QString &report) {
  Print(stdout, report);
  return completed ? 0 : 1;
}

int SyncHere(const CliContext &context, const HomePaths &paths, const CalDavAccount &account,
             bool lunarAsDates) {
  WorkCalendar workdays;
  LoadHomeHolidays(context, workdays);
  SystemClock clock;
  CalDavClient client(account);
  const SyncOutcome outcome = SyncWithCollection(client, account.collection, paths.reminderDb,
                                                 lunarAsDates, workdays, clock);
  return PrintReport(outcome.report.Completed(), SyncReportText(outcome.report));
}

// Asks the program running for the home to sync now: its exit code, or nothing when no program
// answers on the bus (`busProblem` says why, when one should have).
std::optional<int> SyncInProgram(const CliContext &context, QString *busProblem) {
  const std::unique_ptr<ProgramOnBus> program = ProgramOnBus::Find(context, busProblem);
  if (!program) return std::nullopt;
  bool completed = false;
  QString report;
  QString error;
  if (!program->Sync(&completed, &report, &error)) return Fail(error);
  return PrintReport(completed, report);
}

}  // namespace

int RunSyncCommand(const CliContext &context) {
  QString problem;
  const std::optional<SyncOptions> options = ParseSyncOptions(context.args, &problem);
  if (!options) return Usage(problem);
  if (!options->url.isEmpty()) {
    if (const QString bad = SyncUrlProblem(options->url); !bad.isEmpty()) return Usage(bad);
  }
  const HomePaths paths = PathsOf(ResolveHome(context.homeOption));
  QStringList problems;
  PrepareHome(paths, &problems);
  if (!problems.isEmpty()) return Fail(problems.join(u'\n'));

  // QtKeychain, the client and the bus answer through an event loop.
  static int argc = 1;
  static char name[] = "quellora-cli";
  static char *argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (QCoreApplication::instance() == nullptr) app = std::make_unique<QCoreApplication>(argc, argv);

  SettingsStore settings(paths.configFile);
  const SyncAccountSettings stored = ReadSyncAccount(settings);
  SyncAccountSettings account = stored;
  if (!options->url.isEmpty()) {
    account.url = options->url.trimmed();
    account.user = options->user;
    if (account.url != stored.url || account.user != stored.user) account.fingerprint.clear();
  }
  if (!options->fingerprint.isEmpty()) account.fingerprint = options->fingerprint;
  if (!account.Configured()) {
    return Fail(QStringLiteral("no calendar account is set up for the home %1: run quellora-cli "
                               "sync --url URL --user NAME --password-stdin")
                    .arg(paths.home));
  }

  const bool changed = options->passwordFromStdin || account.url != stored.url ||
                       account.user != stored.user || account.fingerprint != stored.fingerprint;
  // With nothing new to keep, a running program syncs with the account and the password it has.
  if (!changed) {
    QString busProblem;
    if (std::optional<int> code = SyncInProgram(context, &busProblem)) return *code;
  }

  KeychainSecretStore secrets;
  const std::optional<QString> password = Password(*options, secrets, account, &problem);
  if (!password) return Fail(problem);
  const CalDavAccount remote{QUrl(account.url), account.user, *password, account.fingerprint};
  if (changed) {
    if (const int code = CheckAccount(remote); code != 0) return code;
    const std::optional<QString> newPassword =
        options->passwordFromStdin ? password : std::optional<QString>();
    if (const int code = KeepAccount(settings, secrets, account, newPassword); code != 0) {
      return code;
    }
  }

  // The running program owns the reminder file: it syncs, and says what it did.
  QString busProblem;
  if (std::optional<int> code = SyncInProgram(context, &busProblem)) return *code;
  if (!busProblem.isEmpty() || ProgramHoldsHome(paths.home)) {
    // The program would not learn of what the sync wrote into its file.
    return Fail(
        QStringLiteral("Quellora runs for the home %1 but does not answer on this session "
                       "bus%2; sync from its settings page instead")
            .arg(paths.home, busProblem.isEmpty() ? QString() : QStringLiteral(": ") + busProblem));
  }
  return SyncHere(context, paths, remote, account.lunarAsDates);
}

}  // namespace quellora::cli
