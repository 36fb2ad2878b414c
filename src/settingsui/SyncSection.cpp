/*
 * A settings panel for the calendar sync account, with boxes for address, user, password, interval
 * and the lunar-dates choice, plus a status label that follows SyncControl's StatusChanged signal.
 * Fill loads the saved account into the boxes. Apply reads the boxes and rejects a bad address or
 * an empty user. When the address, user or a typed password changed, it checks the account through
 * Verified. It then stores a typed password with StorePassword, writes the settings and refills
 * the boxes before calling AccountChanged. The password box always comes back empty; a placeholder
 * marks that a password is already stored.
 */
#include "settingsui/SyncSection.h"

#include "dialogs/DialogService.h"
#include "platform/SecretStore.h"
#include "settingsui/SyncControl.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quellora {
namespace {

// Shown as the password box's placeholder when the secret store holds a password for the saved
// account.
const QString kSavedPlaceholder = QStringLiteral("已保存");

// Returns the widget it names, so construction and naming fit into one member initializer.
template <typename T>
T *Named(T *widget, const char *name) {
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

}  // namespace

SyncSection::SyncSection(Wiring wiring, QWidget *parent)
    : QWidget(parent),
      wiring_(wiring),
      url_(Named(new QLineEdit(this), "同步地址框")),
      user_(Named(new QLineEdit(this), "同步用户框")),
      password_(Named(new QLineEdit(this), "同步密码框")),
      interval_(Named(new QSpinBox(this), "同步间隔框")),
      lunarAsDates_(
          Named(new QCheckBox(QStringLiteral("农历提醒以日期写入（手机等都能显示）"), this),
                "农历日期选择框")),
      status_(Named(new QLabel(this), "同步状态标签")) {
  setObjectName(QStringLiteral("同步设置框"));
  setWindowTitle(QStringLiteral("同步"));
  url_->setPlaceholderText(QStringLiteral("https://example.org/dav/calendars/me/reminders/"));
  url_->setMinimumWidth(320);
  password_->setEchoMode(QLineEdit::Password);
  // From 0 to 1440 minutes (one day). At the minimum of 0 the spin box shows the special text
  // instead of "0 分钟".
  interval_->setRange(0, 24 * 60);
  interval_->setSuffix(QStringLiteral(" 分钟"));
  interval_->setSpecialValueText(QStringLiteral("仅启动时和手动"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("日历地址："), url_);
  form->addRow(QStringLiteral("用户名："), user_);
  form->addRow(QStringLiteral("密码："), password_);
  form->addRow(QStringLiteral("同步间隔："), interval_);
  form->addRow(QString(), lunarAsDates_);

  auto *apply = Named(new QPushButton(QStringLiteral("保存"), this), "同步保存按钮");
  auto *now = Named(new QPushButton(QStringLiteral("立即同步"), this), "立即同步按钮");
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(now);

  auto *column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addLayout(buttons);
  column->addWidget(status_);

  // The button drops Apply's result; only direct callers of Apply use it.
  connect(apply, &QPushButton::clicked, this, [this] { static_cast<void>(Apply()); });
  connect(now, &QPushButton::clicked, this, [this] {
    // This reads the saved settings, not the boxes, so 立即同步 refuses an account that was typed in
    // but not yet saved.
    if (!ReadSyncAccount(wiring_.settings).Configured()) {
      wiring_.dialogs.ShowNotice(QStringLiteral("请先填写日历地址、用户名和密码并保存。"));
      return;
    }
    wiring_.sync.SyncNow();
  });
  connect(&wiring_.sync, &SyncControl::StatusChanged, this, &SyncSection::ShowStatus);
  Fill();
  // Shows the current status once at construction; later changes arrive through the connection
  // above.
  ShowStatus(wiring_.sync.Status());
}

// The password is never read back into the box. Only the placeholder tells whether one is stored,
// and the store is asked only for a configured account when the store is available.
void SyncSection::Fill() {
  const SyncAccountSettings account = ReadSyncAccount(wiring_.settings);
  url_->setText(account.url);
  user_->setText(account.user);
  interval_->setValue(account.intervalMinutes);
  lunarAsDates_->setChecked(account.lunarAsDates);
  password_->clear();
  bool stored = false;
  if (account.Configured() && wiring_.secrets.Available()) {
    stored =
        wiring_.secrets.Read(SecretKeyForAccount(account.url, account.user)).secret.has_value();
  }
  password_->setPlaceholderText(stored ? kSavedPlaceholder : QString());
}

void SyncSection::ShowStatus(const QString &status) { status_->setText(status); }

// Takes the account by reference so that Apply can read back the fingerprint the user accepted.
// Trace: the first check reports an untrusted certificate, the user confirms, and the second check
// with that fingerprint returns Ok, so the result is true. For Failed, the user's answer decides
// whether the account is saved unchecked.
bool SyncSection::Verified(CalDavAccount &account) {
  // A certificate the user accepts is asked about once; a changed one asks again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const RemoteError error = wiring_.sync.CheckAccount(account);
    switch (error.status) {
      case RemoteStatus::Ok:
        return true;
      case RemoteStatus::UntrustedCertificate:
        if (!wiring_.dialogs.AskConfirm(TrustCertificateQuestion(error))) {
          return false;
        }
        // The next CheckAccount call carries this fingerprint as the accepted one.
        account.acceptedFingerprint = error.fingerprint;
        continue;
      case RemoteStatus::Failed:
        return wiring_.dialogs.AskConfirm(
            QStringLiteral("%1\n\n现在无法确认这个帐户。仍然保存它，稍后再同步吗？")
                .arg(error.words));
      // Any other status is shown to the user and ends the save.
      default:
        wiring_.dialogs.ShowNotice(error.words);
        return false;
    }
  }
  return false;
}

bool SyncSection::Apply() {
  const SyncAccountSettings old = ReadSyncAccount(wiring_.settings);
  // Starts from the saved account so that fields not in the form, such as the fingerprint, carry
  // over.
  SyncAccountSettings now = old;
  now.url = url_->text().trimmed();
  now.user = user_->text().trimmed();
  now.intervalMinutes = interval_->value();
  now.lunarAsDates = lunarAsDates_->isChecked();
  if (const QString problem = SyncUrlProblem(now.url); !problem.isEmpty()) {
    wiring_.dialogs.ShowNotice(problem);
    return false;
  }
  if (now.user.isEmpty()) {
    wiring_.dialogs.ShowNotice(QStringLiteral("请填写用户名。"));
    return false;
  }
  const bool sameAccount = now.url == old.url && now.user == old.user;
  // An accepted fingerprint belongs to the old address and user, so a new account starts without
  // one.
  if (!sameAccount) now.fingerprint.clear();
  QString password = password_->text();
  const bool store = wiring_.secrets.Available();
  // With an empty box, the password stored under the new address and user is used. A read error or
  // a missing entry stops the save with a notice.
  if (password.isEmpty() && store) {
    const SecretStore::ReadResult read =
        wiring_.secrets.Read(SecretKeyForAccount(now.url, now.user));
    if (!read.Ok()) {
      wiring_.dialogs.ShowNotice(read.error);
      return false;
    }
    if (!read.secret) {
      wiring_.dialogs.ShowNotice(QStringLiteral("请填写密码。"));
      return false;
    }
    password = *read.secret;
  }
  // Without a secret store and without a typed password there is nothing to check with: each
  // sync asks for the password.
  const bool check = !password.isEmpty() && (!sameAccount || !password_->text().isEmpty());
  if (check) {
    CalDavAccount account{QUrl(now.url), now.user, password, now.fingerprint};
    if (!Verified(account)) return false;
    // Unchanged if no certificate question was asked, because the account was built with the
    // current fingerprint.
    now.fingerprint = account.acceptedFingerprint;
  }
  // Only a typed password is written, and only after the server check. If writing it fails, the
  // settings are left untouched.
  if (store && !password_->text().isEmpty() && !StorePassword(old, now, password)) return false;
  if (!WriteSyncAccount(wiring_.settings, now)) {
    wiring_.dialogs.ShowNotice(
        QStringLiteral("无法保存同步设置：%1").arg(wiring_.settings.LastError()));
    return false;
  }
  if (!store) {
    wiring_.dialogs.ShowNotice(
        QStringLiteral("%1，密码无法保存：每次同步时都会询问密码。").arg(wiring_.secrets.Why()));
  }
  // Refills the boxes so they show the trimmed text and the placeholder that matches the store.
  Fill();
  // Called after the settings are written, so the sync reads the new account.
  wiring_.sync.AccountChanged();
  return true;
}

// Writes the new entry first; the old one is removed only after that succeeds. The old account is
// removed only if it was configured and its key differs from the new one.
bool SyncSection::StorePassword(const SyncAccountSettings &old, const SyncAccountSettings &now,
                                const QString &password) {
  const SecretStore::Result written =
      wiring_.secrets.Write(SecretKeyForAccount(now.url, now.user), password);
  if (!written.Ok()) {
    wiring_.dialogs.ShowNotice(QStringLiteral("无法把密码存入密钥存储：%1").arg(written.error));
    return false;
  }
  const QString oldKey = SecretKeyForAccount(old.url, old.user);
  if (old.Configured() && oldKey != SecretKeyForAccount(now.url, now.user)) {
    static_cast<void>(wiring_.secrets.Remove(oldKey));  // a stale entry harms nobody
  }
  return true;
}

}  // namespace quellora
