#include "platform/KeychainSecretStore.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace quellora {
namespace {

// What a finished job said, copied out before the job deletes itself.
struct JobEnd {
  bool finished = false;
  QKeychain::Error error = QKeychain::NoError;
  QString errorText;
  QString secret;
};

// Starts `job` (which deletes itself when done) and waits for it on a loop of this call's own.
JobEnd RunJob(QKeychain::Job *job, std::chrono::milliseconds timeout) {
  JobEnd end;
  QEventLoop loop;
  job->setAutoDelete(true);
  const QMetaObject::Connection done =
      QObject::connect(job, &QKeychain::Job::finished, &loop, [&end, &loop](QKeychain::Job *j) {
        end.finished = true;
        end.error = j->error();
        end.errorText = j->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j)) {
          end.secret = read->textData();
        }
        loop.quit();
      });
  QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
  job->start();
  if (!end.finished) loop.exec();
  // A job still running after the time-out deletes itself later and must not reach this frame.
  QObject::disconnect(done);
  return end;
}

QString Words(const JobEnd &end) {
  if (!end.finished) return QStringLiteral("密钥存储没有及时回答（也许在等待解锁）。");
  switch (end.error) {
    case QKeychain::NoError:
      return {};
    case QKeychain::AccessDeniedByUser:
      return QStringLiteral("密钥存储拒绝了访问（被用户取消）。");
    case QKeychain::AccessDenied:
      return QStringLiteral("密钥存储拒绝了访问：%1").arg(end.errorText);
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
      return QStringLiteral("这个桌面没有可用的密钥存储（Secret Service 或 KWallet）。");
    default:
      return QStringLiteral("密钥存储出错：%1").arg(end.errorText);
  }
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

QString KeychainSecretStore::Service() { return QStringLiteral("Quellora"); }

bool KeychainSecretStore::Available() {
  if (available_) return *available_;
  // Looking up a key nobody writes tells a store that answers from one that is not there.
  auto *job = new QKeychain::ReadPasswordJob(Service());
  job->setKey(QStringLiteral("availability probe"));
  const JobEnd end = RunJob(job, timeout_);
  const bool answered =
      end.finished && (end.error == QKeychain::NoError || end.error == QKeychain::EntryNotFound);
  if (!answered) {
    why_ = end.finished && end.error != QKeychain::AccessDeniedByUser
               ? QStringLiteral("这个桌面没有可用的密钥存储（Secret Service 或 KWallet）")
               : Words(end);
  }
  // A store that did not answer in time may answer later: ask again next time.
  if (end.finished) available_ = answered;
  return answered;
}

SecretStore::ReadResult KeychainSecretStore::Read(const QString &key) {
  auto *job = new QKeychain::ReadPasswordJob(Service());
  job->setKey(key);
  const JobEnd end = RunJob(job, timeout_);
  if (end.finished && end.error == QKeychain::EntryNotFound) return {};
  if (!end.finished || end.error != QKeychain::NoError) return {Words(end), std::nullopt};
  return {QString(), end.secret};
}

SecretStore::Result KeychainSecretStore::Write(const QString &key, const QString &secret) {
  auto *job = new QKeychain::WritePasswordJob(Service());
  job->setKey(key);
  job->setTextData(secret);
  return {Words(RunJob(job, timeout_))};
}

SecretStore::Result KeychainSecretStore::Remove(const QString &key) {
  auto *job = new QKeychain::DeletePasswordJob(Service());
  job->setKey(key);
  const JobEnd end = RunJob(job, timeout_);
  if (end.finished && end.error == QKeychain::EntryNotFound) return {};
  return {Words(end)};
}

}  // namespace quellora
