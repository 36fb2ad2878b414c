/*
 * Drives the sync settings section through its widgets, found by object name, and checks what
 * lands in the settings file, the in-memory secret store, the recording dialog service and the
 * fake sync control. Each test types into the account boxes with simulated keys, clicks the save
 * button, then reads the account back with ReadSyncAccount from the same SettingsStore the section
 * writes to. The fake sync control records each account check in `checked` and answers from the
 * queued `answers`. The dialog service records notices and questions and replays queued yes/no
 * answers.
 */
#include "Controls.h"
#include "FakeSyncControl.h"
#include "MemorySecretStore.h"
#include "RecordingDialogService.h"
#include "TestEnvironment.h"
#include "settings/SettingsStore.h"
#include "settings/SyncAccountSettings.h"
#include "settingsui/SyncControl.h"
#include "settingsui/SyncSection.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <deque>

namespace quellora {
namespace {

using test::FindControl;

const QString kUrl = QStringLiteral("https://dav.example/cal/lin/reminders/");
const QString kFingerprint = QStringLiteral("AB:CD:EF");

class SyncSectionTest : public ::testing::Test {
 protected:
  // Clears the box first so that a second fill in the same test replaces the text instead of
  // appending to it; keyClicks sends key events, so the section sees the edits as typed.
  void Type(const char *field, const QString &text) {
    auto *edit = FindControl<QLineEdit>(&section, QString::fromUtf8(field));
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  void FillAccount(const QString &password) {
    Type("同步地址框", kUrl);
    Type("同步用户框", QStringLiteral("lin"));
    Type("同步密码框", password);
  }
  void Save() {
    QTest::mouseClick(FindControl<QPushButton>(&section, QStringLiteral("同步保存按钮")),
                      Qt::LeftButton);
  }
  // The secret store is keyed by URL and user together, so the test looks up the password under
  // the key the section must have used.
  QString Key() const { return SecretKeyForAccount(kUrl, QStringLiteral("lin")); }
  // Raw file text, so a search proves the password is absent from every section and key.
  QString ConfigText() const { return test::FileText(settings.Path()); }

  // Each fixture gets a fresh folder, so no test sees another test's config.ini.
  SettingsStore settings{QDir(test::FreshFolder()).filePath(QStringLiteral("config.ini"))};
  test::MemorySecretStore secrets;
  RecordingDialogService dialogs;
  test::FakeSyncControl sync;
  // Declared last: members are built in declaration order, so every service the section takes by
  // reference already exists; nullptr gives it no parent widget.
  SyncSection section{{settings, secrets, dialogs, sync}, nullptr};
};

TEST_F(SyncSectionTest, AnAccountTheServerTakesIsKeptWithItsPasswordInTheSecretStoreOnly) {
  FillAccount(QStringLiteral("s3cret-pw"));
  FindControl<QSpinBox>(&section, QStringLiteral("同步间隔框"))->setValue(30);
  FindControl<QCheckBox>(&section, QStringLiteral("农历日期选择框"))->setChecked(false);
  Save();

  // Exactly one server check, carrying the typed password and the URL as the collection.
  ASSERT_EQ(sync.checked.size(), 1);
  EXPECT_EQ(sync.checked[0].password, u"s3cret-pw");
  EXPECT_EQ(sync.checked[0].collection, QUrl(kUrl));
  EXPECT_EQ(secrets.secrets.value(Key()), u"s3cret-pw");
  const SyncAccountSettings kept = ReadSyncAccount(settings);
  EXPECT_EQ(kept.url, kUrl);
  EXPECT_EQ(kept.user, u"lin");
  EXPECT_EQ(kept.intervalMinutes, 30);
  EXPECT_FALSE(kept.lunarAsDates);
  EXPECT_FALSE(ConfigText().contains(QStringLiteral("s3cret-pw")));
  EXPECT_EQ(sync.accountChanges, 1);
  auto *password = FindControl<QLineEdit>(&section, QStringLiteral("同步密码框"));
  // After a save the password box is emptied, and only its placeholder shows that a password is
  // stored.
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_EQ(password->placeholderText(), u"已保存");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);

  // Changing the interval later needs no new check: the stored password stays.
  FindControl<QSpinBox>(&section, QStringLiteral("同步间隔框"))->setValue(0);
  Save();
  EXPECT_EQ(sync.checked.size(), 1);
  EXPECT_EQ(ReadSyncAccount(settings).intervalMinutes, 0);
  // No notice at all over both saves.
  EXPECT_TRUE(dialogs.Notices().isEmpty()) << dialogs.Notices().join(u'|').toStdString();
}

TEST_F(SyncSectionTest, ARefusedAccountStoresNothing) {
  struct Case {
    const char *name;
    QString url;
    RemoteError answer;
    bool checked;
    const char *told;
  } cases[] = {
      {"wrong password",
       kUrl,
       {RemoteStatus::NotAuthorized, QStringLiteral("服务器拒绝了用户名或密码。"), {}},
       true,
       "拒绝了用户名或密码"},
      {"not a web address", QStringLiteral("dav.example/cal"), {}, false, "https://"},
      {"collection missing",
       kUrl,
       {RemoteStatus::NotFound, QStringLiteral("服务器上没有这个日历集合。"), {}},
       true,
       "没有这个日历集合"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared across cases, so the recorded dialogs and checks are cleared each
    // round; settings and secrets are not, so an earlier case that wrongly stored something would
    // fail the later ones.
    dialogs.Clear();
    sync.checked.clear();
    sync.answers = {c.answer};
    FillAccount(QStringLiteral("wrong-pw"));
    // Overwrites the address FillAccount typed, so the bad-address case sends its URL without a
    // scheme, which is refused before any server check.
    Type("同步地址框", c.url);
    Save();
    EXPECT_EQ(sync.checked.size(), c.checked ? 1 : 0);
    ASSERT_EQ(dialogs.Notices().size(), 1);
    EXPECT_TRUE(dialogs.Notices()[0].contains(QString::fromUtf8(c.told)))
        << dialogs.Notices()[0].toStdString();
    EXPECT_TRUE(secrets.secrets.isEmpty());
    EXPECT_FALSE(ReadSyncAccount(settings).Configured());
    EXPECT_EQ(sync.accountChanges, 0);
  }
}

TEST_F(SyncSectionTest, AnUntrustedCertificateIsKeptOnlyWhenTheUserTrustsItsFingerprint) {
  const RemoteError untrusted{RemoteStatus::UntrustedCertificate, QStringLiteral("证书无法验证。"),
                              kFingerprint};
  for (const bool trust : {false, true}) {
    SCOPED_TRACE(trust);
    sync.checked.clear();
    // The first check reports the untrusted certificate; the second, made only once the
    // fingerprint is trusted, succeeds with a default RemoteError.
    sync.answers = {untrusted, {}};
    dialogs.QueueAnswer(trust);
    FillAccount(QStringLiteral("pw"));
    Save();
    // Questions are not cleared between rounds, so the count is cumulative: one from the refused
    // round, one more from the trusted round.
    ASSERT_EQ(dialogs.Questions().size(), trust ? 2 : 1);
    EXPECT_TRUE(dialogs.Questions().back().contains(kFingerprint));
    EXPECT_EQ(sync.checked.size(), trust ? 2 : 1);
    // The refused round stored nothing, so the account is configured only after the trusted round.
    EXPECT_EQ(ReadSyncAccount(settings).Configured(), trust);
    EXPECT_EQ(secrets.secrets.contains(Key()), trust);
  }
  // The second check went with the accepted fingerprint, and it is kept for the syncs.
  EXPECT_EQ(sync.checked.back().acceptedFingerprint, kFingerprint);
  EXPECT_EQ(ReadSyncAccount(settings).fingerprint, kFingerprint);
}

TEST_F(SyncSectionTest, WithoutASecretStoreTheAccountIsKeptAndThePasswordIsNot) {
  // With the secret store unavailable, the save still keeps URL and user, drops the password and
  // tells the user with one notice.
  secrets.available = false;
  FillAccount(QStringLiteral("pw-for-now"));
  Save();
  EXPECT_TRUE(ReadSyncAccount(settings).Configured());
  EXPECT_TRUE(secrets.secrets.isEmpty());
  EXPECT_FALSE(ConfigText().contains(QStringLiteral("pw-for-now")));
  ASSERT_EQ(dialogs.Notices().size(), 1);
  EXPECT_TRUE(dialogs.Notices()[0].contains(QStringLiteral("每次同步时都会询问密码")));
}

TEST_F(SyncSectionTest, SyncNowNeedsAnAccountAndTheStatusFollowsTheProgram) {
  auto *now = FindControl<QPushButton>(&section, QStringLiteral("立即同步按钮"));
  // Before any account is saved the button only shows a notice and starts no sync.
  QTest::mouseClick(now, Qt::LeftButton);
  EXPECT_EQ(sync.syncs, 0);
  EXPECT_EQ(dialogs.Notices().size(), 1);
  FillAccount(QStringLiteral("pw"));
  Save();
  QTest::mouseClick(now, Qt::LeftButton);
  EXPECT_EQ(sync.syncs, 1);

  auto *status = FindControl<QLabel>(&section, QStringLiteral("同步状态标签"));
  EXPECT_EQ(status->text(), u"尚未同步");
  // The label takes the text of StatusChanged unchanged.
  emit sync.StatusChanged(QStringLiteral("无法连接服务器 dav.example"));
  EXPECT_EQ(status->text(), u"无法连接服务器 dav.example");
}

// The Chinese labels are shown whole at the section's own size.
TEST_F(SyncSectionTest, NoTextIsClipped) {
  // Sized to its own hint so that each widget gets its laid-out width; word-wrapped labels are
  // skipped because they may be narrower than their one-line hint.
  section.show();
  section.adjustSize();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
  for (QLabel *label : section.findChildren<QLabel *>()) {
    if (label->wordWrap()) continue;
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
  }
  for (QAbstractButton *button : section.findChildren<QAbstractButton *>()) {
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
  }
  // Setting QUELLORA_SHOTS to a folder also saves a picture of the section there.
  const QString shots = qEnvironmentVariable("QUELLORA_SHOTS");
  if (!shots.isEmpty()) section.grab().save(shots + QStringLiteral("/sync-section.png"));
}

}  // namespace
}  // namespace quellora
