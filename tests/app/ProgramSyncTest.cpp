/*
 * Tests ProgramSync against a scripted server. The fixture writes a sync account for user "lin"
 * and puts its password in the in-memory secret store. The makeRemote hook records each account it
 * is handed and returns a CheckOnlyRemote that answers Check with the value set through Answer and
 * fails every other request. makeRemote runs on the sync's thread, so answer_ is read and written
 * under mutex, and the tests wait with QTest::qWaitFor. The askPassword, reload and showSummary
 * hooks record into asked, reloads and summaries, and typed supplies the password answer.
 */
#include "app/ProgramSync.h"

#include "MemorySecretStore.h"
#include "RecordingDialogService.h"
#include "TestEnvironment.h"
#include "common/Clock.h"
#include "settings/SettingsStore.h"
#include "settings/SyncAccountSettings.h"
#include "workdays/WorkCalendar.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace quellora {
namespace {

// A server that answers the account check from the test's script and fails everything else.
class CheckOnlyRemote final : public RemoteCollection {
 public:
  explicit CheckOnlyRemote(RemoteError answer) : answer_(std::move(answer)) {}
  RemoteError Check() override { return answer_; }
  // Every request other than Check returns the Down error with an empty result.
  RemoteResult<RemoteChanges> Changes(const QByteArray &) override { return {Down(), {}}; }
  RemoteResult<std::vector<RemoteResource>> Fetch(const std::vector<QString> &) override {
    return {Down(), {}};
  }
  RemoteResult<QByteArray> Create(const QString &, const QByteArray &) override {
    return {Down(), {}};
  }
  RemoteResult<QByteArray> Replace(const QString &, const QByteArray &,
                                   const QByteArray &) override {
    return {Down(), {}};
  }
  RemoteError Remove(const QString &, const QByteArray &) override { return Down(); }
  // An href is the uid with ".ics" appended.
  QString HrefFor(const QString &uid) const override { return uid + QStringLiteral(".ics"); }

 private:
  // A Failed status with a message and an empty third field.
  static RemoteError Down() { return {RemoteStatus::Failed, QStringLiteral("服务器已停止"), {}}; }
  RemoteError answer_;
};

const QString kUrl = QStringLiteral("https://dav.example/cal/");

class ProgramSyncTest : public ::testing::Test {
 protected:
  ProgramSyncTest() {
    SyncAccountSettings account;
    account.url = kUrl;
    account.user = QStringLiteral("lin");
    account.intervalMinutes = 0;
    EXPECT_TRUE(WriteSyncAccount(settings, account));
    // The password is stored under the key built from the same URL and user as the account, so a
    // sync finds "pw" there.
    secrets.secrets.insert(SecretKeyForAccount(kUrl, QStringLiteral("lin")), QStringLiteral("pw"));
  }

  // The next checks' answer; the remote is made on the sync's thread.
  void Answer(RemoteError answer) {
    std::lock_guard lock(mutex);
    answer_ = std::move(answer);
  }

  SettingsStore settings{QDir(test::FreshFolder()).filePath(QStringLiteral("config.ini"))};
  test::MemorySecretStore secrets;
  RecordingDialogService dialogs;
  WorkCalendar workdays;
  ManualClock clock{DateTime::FromParts(2026, 5, 1, 8, 0, 0)};
  std::mutex mutex;
  // Default-constructed until a test calls Answer.
  RemoteError answer_;
  QList<CalDavAccount> accounts;  // as the sync's thread made remotes for them
  QStringList asked;              // why the password was asked for, each time
  std::optional<QString> typed;   // the answer; nothing: cancelled
  int reloads = 0;
  QStringList summaries;
  // Declared last: members are initialised in declaration order, so every field the options refer
  // to already exists when the sync is built.
  ProgramSync sync{
      {.settings = settings,
       .secrets = secrets,
       .dialogs = dialogs,
       .workdays = workdays,
       .clock = clock,
       .reminderFile = test::FreshFolder() + QStringLiteral("/tx.db"),
       .askPassword =
           [this](const QString &why) {
             asked << why;
             return typed;
           },
       .makeRemote =
           [this](const CalDavAccount &account) {
             std::lock_guard lock(mutex);
             accounts << account;
             // A certificate the account accepted passes, as in the real client.
             const bool accepted = answer_.status == RemoteStatus::UntrustedCertificate &&
                                   account.acceptedFingerprint == answer_.fingerprint;
             return std::make_unique<CheckOnlyRemote>(accepted ? RemoteError{} : answer_);
           },
       .reload = [this] { ++reloads; },
       .showSummary = [this](const QString &s) { summaries << s; },
       .timing = {}}};
};

TEST_F(ProgramSyncTest, AWrongPasswordIsToldInWordsAndNotRetried) {
  // A refused login is reported through the status, a summary and a zero retry pause.
  Answer({RemoteStatus::NotAuthorized, QStringLiteral("服务器拒绝了用户名或密码。"), {}});
  QSignalSpy status(&sync, &SyncControl::StatusChanged);
  sync.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sync.Scheduler().Last().has_value(); }, 5000));
  // The status starts with the manual clock's time, 2026-05-01 08:00:00.
  EXPECT_TRUE(
      sync.Status().startsWith(QStringLiteral("2026-05-01 08:00:00 同步失败：服务器拒绝了")))
      << sync.Status().toStdString();
  ASSERT_EQ(summaries.size(), 1);
  EXPECT_TRUE(summaries[0].contains(QStringLiteral("拒绝了用户名或密码")));
  // A zero pause means no retry is scheduled after a refusal.
  EXPECT_EQ(sync.Scheduler().RetryPause().count(), 0);
  EXPECT_EQ(reloads, 0);
  ASSERT_EQ(accounts.size(), 1);
  EXPECT_EQ(accounts[0].password, u"pw");  // from the secret store
  // The status changes at least twice: once when the sync starts and once when it ends.
  EXPECT_GE(status.size(), 2);             // running, then the end
}

// Without a secret store the password is asked for at each sync, saying why, and a cancelled
// question syncs nothing.
TEST_F(ProgramSyncTest, WithoutASecretStoreThePasswordIsAskedForEachSync) {
  // With the store unavailable, the typed password is used and the reason is given to askPassword.
  secrets.available = false;
  typed = QStringLiteral("typed-pw");
  sync.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sync.Scheduler().Last().has_value(); }, 5000));
  ASSERT_EQ(accounts.size(), 1) << sync.Status().toStdString();
  EXPECT_EQ(accounts[0].password, u"typed-pw");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(QStringLiteral("没有可用的密钥存储"))) << asked[0].toStdString();
  // The typed password is not written over the stored "pw".
  EXPECT_TRUE(secrets.secrets.value(SecretKeyForAccount(kUrl, QStringLiteral("lin"))) == u"pw");

  // Cancelling the question: the second sync asks again (asked becomes 2) but makes no remote, so
  // accounts stays at 1.
  typed.reset();
  QSignalSpy finished(&sync.Scheduler(), &SyncScheduler::SyncFinished);
  sync.SyncNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 5000));
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(accounts.size(), 1);  // no server was asked
  EXPECT_TRUE(sync.Status().contains(QStringLiteral("没有输入密码")))
      << sync.Status().toStdString();
  EXPECT_EQ(sync.Scheduler().RetryPause().count(), 0);
}

// Trace of accounts: the first remote fails with fingerprint 12:34, and the queued yes stores it.
// A second remote made with that fingerprint passes, which gives 2. After the switch to 56:78, the
// first SyncNow makes remote 3 and asks a second question. The second SyncNow makes remote 4 and
// asks nothing.
TEST_F(ProgramSyncTest, AnUntrustedCertificateIsAskedAboutAndATrustedOneSyncsAgain) {
  Answer({RemoteStatus::UntrustedCertificate, QStringLiteral("证书无法验证。"),
          QStringLiteral("12:34")});
  dialogs.QueueAnswer(true);
  sync.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return accounts.size() == 2; }, 5000));
  ASSERT_EQ(dialogs.Questions().size(), 1);
  EXPECT_TRUE(dialogs.Questions()[0].contains(QStringLiteral("12:34")));
  EXPECT_EQ(ReadSyncAccount(settings).fingerprint, u"12:34");
  EXPECT_EQ(accounts[1].acceptedFingerprint, u"12:34");

  // Declined, the same certificate is not asked about again in this run.
  Answer({RemoteStatus::UntrustedCertificate, QStringLiteral("证书无法验证。"),
          QStringLiteral("56:78")});
  sync.SyncNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.Questions().size() == 2; }, 5000));
  sync.SyncNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return accounts.size() == 4; }, 5000));
  // Gives a late question time to appear before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(dialogs.Questions().size(), 2);
  // The declined fingerprint is not saved; the accepted one stays.
  EXPECT_EQ(ReadSyncAccount(settings).fingerprint, u"12:34");
}

TEST_F(ProgramSyncTest, ARequestIsAnsweredByTheSyncAfterItAndWithoutAnAccountAtOnce) {
  Answer({RemoteStatus::Failed, QStringLiteral("无法连接服务器 dav.example"), {}});
  std::optional<std::pair<bool, QString>> answer;
  // The callback runs once the sync has finished, with completed false and the server's message.
  sync.SyncAndReport([&](bool completed, const QString &text) { answer = {completed, text}; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  EXPECT_FALSE(answer->first);
  EXPECT_TRUE(answer->second.contains(QStringLiteral("无法连接服务器 dav.example")));
  // A connection failure, unlike a refused login, schedules a retry.
  EXPECT_GT(sync.Scheduler().RetryPause().count(), 0);  // offline: tried again later

  // Clears the account so the next request has nothing to sync.
  ASSERT_TRUE(WriteSyncAccount(settings, {}));
  answer.reset();
  sync.SyncAndReport([&](bool completed, const QString &text) { answer = {completed, text}; });
  // Without an account the callback has already run before SyncAndReport returns, so no wait is
  // needed.
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->first);
  EXPECT_TRUE(answer->second.contains(QStringLiteral("尚未设置同步帐户")));
}

}  // namespace
}  // namespace quellora
