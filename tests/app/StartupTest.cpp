/*
 * Tests the start-up pieces in-process, without launching the program: argument parsing, the
 * per-home single-instance lock and its socket, the decision `ClaimHome` makes from a claim's
 * answer, repair of a damaged config.ini, the install record, the skin choice and the toolkit
 * translations. Each test works in a fresh folder from `test::FreshFolder`, so cases share no
 * files. `ClaimHome` is driven through `test::RecordingSingleInstance`, whose answer, reachability
 * and error the test sets before the call and whose `claimed` list it checks after.
 */
#include "RecordingPlatform.h"
#include "TestEnvironment.h"
#include "app/InstallRecord.h"
#include "app/StartupOptions.h"
#include "app/StartupSteps.h"
#include "app/ToolkitTranslations.h"
#include "common/Home.h"
#include "platform/LinuxSingleInstance.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTranslator>

#include <memory>

namespace quellora {
namespace {

// `ParseStartupOptions` is checked case by case. The two `--home` spellings give the same result,
// even with a space in the value. A `--home` with no value, or an empty one, sets `error` and
// leaves `homeOption` empty. "aa" turns autostart on except in the case where it follows "bb".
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
    // `error` holds a message, so only whether it is empty is compared.
    EXPECT_EQ(!o.error.isEmpty(), c.error) << c.arguments.join(u' ').toStdString();
  }
}

TEST(SingleInstanceTest, OneHolderPerHomeUntilReleased) {
  const QString home = test::FreshFolder();
  {
    // The first claim on a home takes the lock file inside that home.
    LinuxSingleInstance first;
    ASSERT_EQ(first.Claim(home), InstanceClaim::Held);
    EXPECT_EQ(first.LockFile(), QDir(home).filePath(QStringLiteral(".quellora.lock")));
    {
      LinuxSingleInstance second;
      // A second claim on the same home, made while the first is alive, is refused.
      EXPECT_EQ(second.Claim(home), InstanceClaim::HeldByAnother);
    }
    // The refused copy's destructor must not remove a lock file it never held.
    EXPECT_TRUE(QFile::exists(first.LockFile())) << "a second copy removed the holder's file";
  }
  // The holder that ends removes its lock file from the home.
  EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
  // Once the holder is gone, the home can be claimed afresh.
  LinuxSingleInstance again;
  EXPECT_EQ(again.Claim(home), InstanceClaim::Held);
}

// A home where the lock file cannot be made (read-only, or not even creatable) still allows one
// copy and no more: the lock moves to the runtime folder, keyed by the home.
TEST(SingleInstanceTest, HomeWithoutRoomForTheLockFileLocksInTheRuntimeFolder) {
  // Below a plain file nothing can be created, whoever runs the test.
  const QString file = QDir(test::FreshFolder()).filePath(QStringLiteral("plain"));
  ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
  // This home sits below a plain file, so neither it nor a lock file inside it can ever be
  // created.
  const QString home = QDir(file).filePath(QStringLiteral("home"));
  LinuxSingleInstance first;
  ASSERT_EQ(first.Claim(home), InstanceClaim::Held) << first.Error().toStdString();
  // `RuntimeLockFile` derives its path from the home alone. That is why the same home meets the
  // same lock here, and a different home gets a lock of its own.
  EXPECT_EQ(first.LockFile(), LinuxSingleInstance::RuntimeLockFile(home));
  EXPECT_FALSE(first.LockFile().isEmpty());
  LinuxSingleInstance second;
  EXPECT_EQ(second.Claim(home), InstanceClaim::HeldByAnother);
  LinuxSingleInstance elsewhere;
  EXPECT_EQ(elsewhere.Claim(QDir(file).filePath(QStringLiteral("other"))), InstanceClaim::Held);
}

// A second copy asks the first through the socket, and leaves [cx] yyx only when the socket
// cannot reach it; when neither works it says so.
TEST(SingleInstanceTest, SecondCopySignalsTheFirstAndAnUnknownAnswerRunsOn) {
  // Each case sets the answer `Claim` gives and whether the holder's socket answers. It also sets
  // whether config.ini can be written, then gives whether the program runs on, the value expected
  // under cx/yyx, the number of problems and a part of the first one.
  struct ClaimCase {
    InstanceClaim answer;
    bool holderReachable;
    bool homeWritable;
    bool runs;
    const char *signal;
    qsizetype problems;
    const char *problem;
  };
  // Held runs on and writes nothing. HeldByAnother stops and writes nothing when the holder is
  // reachable. If the holder is unreachable, it writes "1" to cx/yyx, or, when config.ini cannot
  // be written, reports one problem instead. Unavailable runs on and reports the claim's own
  // error.
  const ClaimCase cases[] = {
      {InstanceClaim::Held, false, true, true, "", 0, ""},
      {InstanceClaim::HeldByAnother, true, true, false, "", 0, ""},
      {InstanceClaim::HeldByAnother, true, false, false, "", 0, ""},
      {InstanceClaim::HeldByAnother, false, true, false, "1", 0, ""},
      {InstanceClaim::HeldByAnother, false, false, false, "", 1, "无法通知正在运行的Quellora"},
      {InstanceClaim::Unavailable, false, true, true, "", 1, "no room for a lock"}};
  for (const ClaimCase &c : cases) {
    // Labels any failure with the case's answer and two flags.
    SCOPED_TRACE(testing::Message() << int(c.answer) << c.holderReachable << c.homeWritable);
    const HomePaths paths = PathsOf(test::FreshFolder());
    // A config.ini that is a folder cannot be replaced, whoever runs the test.
    if (!c.homeWritable) {
      ASSERT_TRUE(QDir().mkpath(paths.configFile));
    }
    SettingsStore settings(paths.configFile);
    test::RecordingSingleInstance instance;
    instance.answer = c.answer;
    instance.holderReachable = c.holderReachable;
    // This is the text the Unavailable case expects to find among the problems.
    instance.error = QStringLiteral("no room for a lock");
    QStringList problems;
    EXPECT_EQ(ClaimHome(instance, settings, paths.home, problems), c.runs);
    // Every case claims exactly the given home, once.
    EXPECT_EQ(instance.claimed, QStringList{paths.home});
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("cx"), QStringLiteral("yyx")),
              QString::fromUtf8(c.signal));
    ASSERT_EQ(problems.size(), c.problems);
    if (c.problems > 0) {
      EXPECT_TRUE(problems.first().contains(QString::fromUtf8(c.problem)))
          << problems.first().toStdString();
    }
  }
}

// The holder of a home listens in the runtime folder, which needs no write to the home: a second
// start's request reaches it once, and nothing reaches a home nobody holds.
TEST(SingleInstanceTest, SecondStartReachesTheHolderThroughTheRuntimeFolder) {
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) GTEST_SKIP() << "no runtime folder";
  const QString home = test::FreshFolder();
  LinuxSingleInstance nobody;
  // With no holder there is no socket, so signalling fails.
  EXPECT_FALSE(nobody.SignalHolder(home));
  {
    LinuxSingleInstance first;
    ASSERT_EQ(first.Claim(home), InstanceClaim::Held);
    // A new holder starts with no pending show request.
    EXPECT_FALSE(first.TakeShowRequests());
    LinuxSingleInstance second;
    ASSERT_EQ(second.Claim(home), InstanceClaim::HeldByAnother);
    EXPECT_TRUE(second.SignalHolder(home));
    EXPECT_TRUE(second.SignalHolder(home));
    // Two signals arrived, but `TakeShowRequests` reports true once and then clears.
    EXPECT_TRUE(first.TakeShowRequests());
    EXPECT_FALSE(first.TakeShowRequests()) << "two starts in one second are one request";
    LinuxSingleInstance otherHome;
    // A signal for another home reaches no one, and nothing reaches the first holder from it.
    EXPECT_FALSE(otherHome.SignalHolder(test::FreshFolder()));
    EXPECT_FALSE(first.TakeShowRequests());
  }
  EXPECT_FALSE(nobody.SignalHolder(home)) << "the socket outlived its holder";
  // The holder's end removes the runtime socket file as well.
  EXPECT_FALSE(QFile::exists(LinuxSingleInstance::RuntimeSocket(home)));
}

// A config.ini that was no text is rewritten at start, and the user told once.
TEST(StartupStepsTest, DamagedSettingsAreRepairedAndToldOnce) {
  const HomePaths paths = PathsOf(test::FreshFolder());
  {
    QFile file(paths.configFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length of 14 covers the ten bytes of "[pf]\npfys=" plus four non-text bytes. It is
    // needed because the literal holds a NUL, at which a length-less QByteArray would stop.
    file.write(QByteArray("[pf]\npfys=\x00\x01\xff\x80", 14));
  }
  {
    SettingsStore settings(paths.configFile);
    // The repair moves the damaged file to config.ini.bad and returns a message that names that
    // path.
    const QString message = RepairDamagedSettings(settings);
    EXPECT_TRUE(message.contains(QStringLiteral("恢复为默认值"))) << message.toStdString();
    EXPECT_TRUE(message.contains(paths.configFile + QStringLiteral(".bad")))
        << message.toStdString();
    EXPECT_TRUE(QFile::exists(paths.configFile + QStringLiteral(".bad")));
  }
  SettingsStore nextStart(paths.configFile);
  // A store opened on the rewritten file finds nothing to repair, so the user is told only once.
  EXPECT_EQ(RepairDamagedSettings(nextStart), QString());
}

TEST(InstallRecordTest, FirstStartRecordsTheVersionInBothPlaces) {
  const HomePaths paths = PathsOf(test::FreshFolder());
  SettingsStore store(paths.configFile);
  QSettings registry(QDir(paths.home).filePath(QStringLiteral("registry.ini")),
                     QSettings::IniFormat);
  // A fresh home has no record, so it is not current.
  EXPECT_FALSE(InstallIsCurrent(registry, store));
  RecordInstall(registry, store, QStringLiteral("/opt/quellora/bin"));
  EXPECT_TRUE(InstallIsCurrent(registry, store));
  // `RecordInstall` adds a trailing slash to the given folder, so "/opt/quellora/bin" is stored as
  // "/opt/quellora/bin/".
  EXPECT_EQ(registry.value(QStringLiteral("Path")).toString(),
            QStringLiteral("/opt/quellora/bin/"));
  EXPECT_EQ(registry.value(QStringLiteral("name")).toString(), QStringLiteral("Quellora"));
  EXPECT_EQ(registry.value(QStringLiteral("Version")).toString(), QStringLiteral("4.05"));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("qlra"), QStringLiteral("bbh")),
            QStringLiteral("4.05"));
  // Recording an install also resets the skin choice pf/pfys.
  EXPECT_EQ(store.ReadSetting(QStringLiteral("pf"), QStringLiteral("pfys")),
            QStringLiteral("紫色"));

  // An older config.ini beside a current registry entry is not current.
  EXPECT_TRUE(
      store.WriteSetting(QStringLiteral("qlra"), QStringLiteral("bbh"), QStringLiteral("4.04")));
  // Being current needs both places to match, so config.ini at 4.04 beside a registry at 4.05
  // fails.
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
  // An empty choice falls back to the purple file. A name with no matching skin yields an empty
  // path.
  for (const auto &c : cases) {
    EXPECT_TRUE(store.WriteSetting(QStringLiteral("pf"), QStringLiteral("pfys"),
                                   QString::fromUtf8(c.name)));
    const QString expected =
        c.file ? QDir(paths.skinDir).filePath(QString::fromUtf8(c.file)) : QString();
    EXPECT_EQ(ChooseSkinFile(store, paths), expected) << c.name;
  }
  // `ChooseSkinFile` leaves an unknown choice in the store as it was.
  EXPECT_EQ(store.ReadSetting(QStringLiteral("pf"), QStringLiteral("pfys")),
            QStringLiteral("绿色"));
}

// The toolkit's own texts (an edit box's context menu, the file dialogs) speak the program's
// language, under an English locale as under a Chinese one.
TEST(ToolkitTranslationsTest, EditMenusAndFileDialogsSpeakChinese) {
  // Both an English and a Chinese locale must give the same Chinese texts.
  for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                QLocale(QLocale::Chinese, QLocale::China)}) {
    SCOPED_TRACE(locale.name().toStdString());
    // A null translator means the toolkit's translation files could not be found.
    const std::unique_ptr<QTranslator> translator(
        InstallToolkitTranslations(*QCoreApplication::instance(), locale));
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
    QLineEdit edit;
    // The caller owns the menu from `createStandardContextMenu`, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text();
    }
    ASSERT_FALSE(texts.isEmpty());
    for (const QString &english : {QStringLiteral("Undo"), QStringLiteral("Select All")}) {
      EXPECT_FALSE(texts.join(u'|').contains(english)) << texts.join(u'|').toStdString();
    }
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("全选")))
        << texts.join(u'|').toStdString();
    // The `QFileDialog` context checks that the file dialogs are translated too, not just the edit
    // menu.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    // The translator is removed before the unique_ptr deletes it, so no installed translator
    // dangles. It also means the next locale starts with none.
    QCoreApplication::removeTranslator(translator.get());
  }
}

}  // namespace
}  // namespace quellora
