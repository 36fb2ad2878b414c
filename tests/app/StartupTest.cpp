#include "RecordingPlatform.h"
#include "TestEnvironment.h"
#include "app/InstallRecord.h"
#include "app/StartupOptions.h"
#include "app/StartupSteps.h"
#include "common/Home.h"
#include "platform/LinuxSingleInstance.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace quellora {
namespace {

TEST(StartupOptionsTest, ReadsHomeAndTheAutostartArgument) {
  struct OptionCase {
    QStringList arguments;
    QString home;
    bool autostart;
    bool error;
  };
  const OptionCase cases[] = {
      {{}, {}, false, false},
      {{QStringLiteral("aa")}, {}, true, false},
      {{QStringLiteral("bb"), QStringLiteral("aa")}, {}, false, false},
      {{QStringLiteral("aa"), QStringLiteral("--home"), QStringLiteral("/h")}, "/h", true, false},
      {{QStringLiteral("--home=/x y"), QStringLiteral("aa")}, "/x y", true, false},
      {{QStringLiteral("--home")}, {}, false, true},
      {{QStringLiteral("--home"), QString()}, {}, false, true},
      {{QStringLiteral("--home=")}, {}, false, true},
  };
  for (const OptionCase &c : cases) {
    const StartupOptions o = ParseStartupOptions(c.arguments);
    EXPECT_EQ(o.homeOption, c.home) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(o.autostart, c.autostart) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(!o.error.isEmpty(), c.error) << c.arguments.join(u' ').toStdString();
  }
}

TEST(SingleInstanceTest, OneHolderPerHomeUntilReleased) {
  const QString home = test::FreshFolder();
  {
    LinuxSingleInstance first;
    ASSERT_EQ(first.Claim(home), InstanceClaim::Held);
    EXPECT_EQ(first.LockFile(), QDir(home).filePath(QStringLiteral(".quellora.lock")));
    LinuxSingleInstance second;
    EXPECT_EQ(second.Claim(home), InstanceClaim::HeldByAnother);
  }
  LinuxSingleInstance again;
  EXPECT_EQ(again.Claim(home), InstanceClaim::Held);
}

// A home where the lock file cannot be made (read-only, or not even creatable) still allows one
// copy and no more: the lock moves to the runtime folder, keyed by the home.
TEST(SingleInstanceTest, HomeWithoutRoomForTheLockFileLocksInTheRuntimeFolder) {
  // Below a plain file nothing can be created, whoever runs the test.
  const QString file = QDir(test::FreshFolder()).filePath(QStringLiteral("plain"));
  ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
  const QString home = QDir(file).filePath(QStringLiteral("home"));
  LinuxSingleInstance first;
  ASSERT_EQ(first.Claim(home), InstanceClaim::Held) << first.Error().toStdString();
  EXPECT_EQ(first.LockFile(), LinuxSingleInstance::RuntimeLockFile(home));
  EXPECT_FALSE(first.LockFile().isEmpty());
  LinuxSingleInstance second;
  EXPECT_EQ(second.Claim(home), InstanceClaim::HeldByAnother);
  LinuxSingleInstance elsewhere;
  EXPECT_EQ(elsewhere.Claim(QDir(file).filePath(QStringLiteral("other"))), InstanceClaim::Held);
}

TEST(SingleInstanceTest, SecondCopyLeavesItsSignalAndAnUnknownAnswerRunsOn) {
  struct ClaimCase {
    InstanceClaim answer;
    bool runs;
    const char *signal;
    qsizetype problems;
  };
  const ClaimCase cases[] = {{InstanceClaim::Held, true, "", 0},
                             {InstanceClaim::HeldByAnother, false, "1", 0},
                             {InstanceClaim::Unavailable, true, "", 1}};
  for (const ClaimCase &c : cases) {
    const HomePaths paths = PathsOf(test::FreshFolder());
    SettingsStore settings(paths.configFile);
    test::RecordingSingleInstance instance;
    instance.answer = c.answer;
    instance.error = QStringLiteral("no room for a lock");
    QStringList problems;
    EXPECT_EQ(ClaimHome(instance, settings, paths.home, problems), c.runs);
    EXPECT_EQ(instance.claimed, QStringList{paths.home});
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("cx"), QStringLiteral("yyx")),
              QString::fromUtf8(c.signal));
    ASSERT_EQ(problems.size(), c.problems);
    if (c.problems > 0) {
      EXPECT_TRUE(problems.first().contains(instance.error));
    }
  }
}

TEST(InstallRecordTest, FirstStartRecordsTheVersionInBothPlaces) {
  const HomePaths paths = PathsOf(test::FreshFolder());
  SettingsStore store(paths.configFile);
  QSettings registry(QDir(paths.home).filePath(QStringLiteral("registry.ini")),
                     QSettings::IniFormat);
  EXPECT_FALSE(InstallIsCurrent(registry, store));
  RecordInstall(registry, store, QStringLiteral("/opt/quellora/bin"));
  EXPECT_TRUE(InstallIsCurrent(registry, store));
  EXPECT_EQ(registry.value(QStringLiteral("Path")).toString(),
            QStringLiteral("/opt/quellora/bin/"));
  EXPECT_EQ(registry.value(QStringLiteral("name")).toString(), QStringLiteral("Quellora"));
  EXPECT_EQ(registry.value(QStringLiteral("Version")).toString(), QStringLiteral("4.05"));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("qlra"), QStringLiteral("bbh")),
            QStringLiteral("4.05"));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("pf"), QStringLiteral("pfys")),
            QStringLiteral("紫色"));

  // An older config.ini beside a current registry entry is not current.
  store.WriteSetting(QStringLiteral("qlra"), QStringLiteral("bbh"), QStringLiteral("4.04"));
  EXPECT_FALSE(InstallIsCurrent(registry, store));
}

TEST(InstallRecordTest, SkinChoiceByName) {
  const HomePaths paths = PathsOf(test::FreshFolder());
  SettingsStore store(paths.configFile);
  const struct {
    const char *name;
    const char *file;
  } cases[] = {{"", "purple.cskn"},
               {"紫色", "purple.cskn"},
               {"蓝色", "blue.cskn"},
               {"橙色", "orange.cskn"},
               {"绿色", nullptr}};
  for (const auto &c : cases) {
    store.WriteSetting(QStringLiteral("pf"), QStringLiteral("pfys"), QString::fromUtf8(c.name));
    const QString expected =
        c.file ? QDir(paths.skinDir).filePath(QString::fromUtf8(c.file)) : QString();
    EXPECT_EQ(ChooseSkinFile(store, paths), expected) << c.name;
  }
  EXPECT_EQ(store.ReadSetting(QStringLiteral("pf"), QStringLiteral("pfys")),
            QStringLiteral("绿色"));
}

}  // namespace
}  // namespace quellora
