#include "TestEnvironment.h"
#include "app/InstallRecord.h"
#include "app/InstanceLock.h"
#include "app/StartupOptions.h"
#include "common/Home.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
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
      {{QStringLiteral("--home=")}, {}, false, true},
      {{QStringLiteral("--home"), QString()}, {}, false, true},
  };
  for (const OptionCase &c : cases) {
    const StartupOptions o = ParseStartupOptions(c.arguments);
    EXPECT_EQ(o.homeOption, c.home) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(o.autostart, c.autostart) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(!o.error.isEmpty(), c.error) << c.arguments.join(u' ').toStdString();
  }
}

TEST(InstanceLockTest, OneHolderPerFileUntilReleased) {
  const QString path = QDir(test::FreshFolder()).filePath(QStringLiteral(".lock"));
  {
    InstanceLock first(path);
    ASSERT_TRUE(first.Held());
    InstanceLock second(path);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.HeldByAnother());
  }
  InstanceLock again(path);
  EXPECT_TRUE(again.Held());
  InstanceLock nowhere(QStringLiteral("/nonexistent-folder/x/.lock"));
  EXPECT_FALSE(nowhere.Held());
  EXPECT_FALSE(nowhere.HeldByAnother());
  EXPECT_FALSE(nowhere.Error().isEmpty());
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
