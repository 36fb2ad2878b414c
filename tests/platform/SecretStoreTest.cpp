#include "platform/KeychainSecretStore.h"

#include "SecretServiceDaemon.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace quellora {
namespace {

// One private session bus for the whole program: the secret store's client keeps the first bus
// it reached for the life of the process, so the cases run in order on that bus: first without
// any service on it, then with gnome-keyring-daemon.
class SecretStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = std::make_unique<test::BusWithoutActivation>(test::FreshFolder(QStringLiteral("bus")));
    ASSERT_FALSE(bus_->Address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->Address().toUtf8());
  }
  static void TearDownTestSuite() {
    daemon_.reset();
    bus_.reset();
  }
  static void StartDaemon() {
    if (daemon_) return;
    home_ = test::FreshFolder(QStringLiteral("keyring-home"));
    daemon_ = std::make_unique<test::SecretServiceDaemon>(bus_->Address(), home_);
    ASSERT_TRUE(daemon_->Serving());
  }

  static inline std::unique_ptr<test::BusWithoutActivation> bus_;
  static inline std::unique_ptr<test::SecretServiceDaemon> daemon_;
  static inline QString home_;
};

TEST_F(SecretStoreTest, WithoutAServiceTheStoreSaysSoInWords) {
  KeychainSecretStore store(std::chrono::seconds(20));
  EXPECT_FALSE(store.Available());
  EXPECT_TRUE(store.Why().contains(QStringLiteral("没有可用的密钥存储")))
      << store.Why().toStdString();
}

TEST_F(SecretStoreTest, PasswordGoesToTheServiceAndNowhereInTheHome) {
  StartDaemon();
  KeychainSecretStore store(std::chrono::seconds(20));
  ASSERT_TRUE(store.Available()) << store.Why().toStdString();
  const QString key =
      SecretKeyForAccount(QStringLiteral("https://dav.example/cal/"), QStringLiteral("lin"));
  const QString password = QStringLiteral("Zq7-unlikely-秘密-4711");

  EXPECT_FALSE(store.Read(key).secret.has_value());  // none yet, and no error
  EXPECT_TRUE(store.Read(key).Ok());
  ASSERT_TRUE(store.Write(key, password).Ok());
  // A fresh store object finds it: it lives in the service, not in this object.
  KeychainSecretStore again(std::chrono::seconds(20));
  const SecretStore::ReadResult read = again.Read(key);
  ASSERT_TRUE(read.Ok()) << read.error.toStdString();
  EXPECT_EQ(read.secret, password);

  // It went to the keyring of the test's daemon, whose file is there, encrypted.
  EXPECT_TRUE(QFile::exists(home_ + QStringLiteral("/data/keyrings/login.keyring")));
  // Nothing below the test's folders (its home, the program's home, the keyring's own files)
  // holds it in clear.
  QProcess grep;
  grep.start(QStringLiteral("grep"), {QStringLiteral("-r"), QStringLiteral("-l"),
                                      QStringLiteral("-F"), password, test::TestRoot()});
  ASSERT_TRUE(grep.waitForFinished(30000));
  EXPECT_EQ(grep.exitCode(), 1) << "found in: " << grep.readAllStandardOutput().toStdString();

  ASSERT_TRUE(again.Remove(key).Ok());
  EXPECT_FALSE(store.Read(key).secret.has_value());
  EXPECT_TRUE(store.Remove(key).Ok());  // removing what is gone is no error
}

}  // namespace
}  // namespace quellora
