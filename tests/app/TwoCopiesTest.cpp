#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "platform/XdgAutostart.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <functional>

namespace quellora {
namespace {

bool WaitFor(const std::function<bool()> &condition, int milliseconds = 10000) {
  return test::WaitFor(condition, milliseconds);
}

QProcess *StartCopy(const QString &home, const QString &trace, QObject *parent) {
  auto *process = new QProcess(parent);
  test::StartProgram(*process, test::ProgramEnvironment(trace),
                     {QStringLiteral("aa"), QStringLiteral("--home"), home});
  return process;
}

TEST(TwoCopiesTest, SecondCopySignalsTheFirstAndGoes) {
  const QString home = test::FreshFolder(QStringLiteral("two-copies"));
  const QString trace = QDir(home).filePath(QStringLiteral("trace.txt"));
  SettingsStore settings(QDir(home).filePath(QStringLiteral("config.ini")));
  QObject owner;

  QProcess *first = StartCopy(home, trace, &owner);
  ASSERT_TRUE(first->waitForStarted());
  ASSERT_TRUE(WaitFor([&] { return test::FileText(trace).contains(u"started"); }))
      << "the first copy did not start up";
  // A first start records its version, resets the skin choice and writes the data files.
  EXPECT_EQ(settings.ReadSetting(QStringLiteral("qlra"), QStringLiteral("bbh")), u"4.05");
  EXPECT_EQ(settings.ReadSetting(QStringLiteral("pf"), QStringLiteral("pfys")), u"紫色");
  for (const char *file : {"data/tx.dat", "data/txl.dat", "data/jsb.dat"}) {
    EXPECT_TRUE(QFile::exists(QDir(home).filePath(QString::fromUtf8(file)))) << file;
  }
  // The settings of a first start are the defaults, nothing more.
  const QStringList config = test::FileText(QDir(home).filePath(QStringLiteral("config.ini")))
                                 .split(u'\n', Qt::SkipEmptyParts);
  QStringList keys;
  for (const QString &line : config) {
    if (!line.startsWith(u'[')) keys << line.trimmed();
  }
  keys.sort();
  EXPECT_EQ(keys,
            QStringList({"bbh=4.05", "dzjcys=3", "jttxwz=0", "jttxzd=1", "kjxstx=0", "mmscxz=0",
                         "mmtjxz=0", "mmxgxz=0", "pfys=紫色", "txckwz=1", "txckzd=1", "zdbcxz=0"}))
      << config.join(u'\n').toStdString();
  // Started by autostart: no splash. Without a notification area (none here) the main window
  // shows all the same, or the program could not be reached.
  EXPECT_FALSE(test::FileText(trace).contains(u"splash-shown"));
  EXPECT_TRUE(WaitFor([&] { return test::FileText(trace).contains(u"main-window-shown"); }));

  QProcess *second = StartCopy(home, trace, &owner);
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  // The request goes through the single-instance socket: nothing is written to the home.
  QTest::qWait(1500);
  EXPECT_EQ(settings.ReadSetting(QStringLiteral("cx"), QStringLiteral("yyx")), QString());
  EXPECT_EQ(first->state(), QProcess::Running);

  // SIGTERM ends the first copy the orderly way.
  first->terminate();
  ASSERT_TRUE(first->waitForFinished(10000));
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first->exitCode(), 0);

  // With the first copy gone, the next start runs (and is ended the same way).
  QFile::remove(trace);
  QProcess *third = StartCopy(home, trace, &owner);
  ASSERT_TRUE(third->waitForStarted());
  EXPECT_TRUE(WaitFor([&] { return test::FileText(trace).contains(u"started"); }));
  EXPECT_EQ(third->state(), QProcess::Running);
  third->terminate();
  ASSERT_TRUE(third->waitForFinished(10000));
  EXPECT_EQ(third->exitCode(), 0);
}

TEST(TwoCopiesTest, FirstStartWritesTheSkinsAndADamagedSkinNeverStopsTheProgram) {
  const QString home = test::FreshFolder(QStringLiteral("skins"));
  const QString trace = QDir(home).filePath(QStringLiteral("trace.txt"));
  SettingsStore settings(QDir(home).filePath(QStringLiteral("config.ini")));
  QObject owner;
  auto runOnce = [&] {
    QFile::remove(trace);
    QProcess *copy = StartCopy(home, trace, &owner);
    EXPECT_TRUE(WaitFor([&] { return test::FileText(trace).contains(u"started"); }));
    EXPECT_EQ(copy->state(), QProcess::Running);
    copy->terminate();
    EXPECT_TRUE(copy->waitForFinished(10000));
    EXPECT_EQ(copy->exitCode(), 0);
  };
  runOnce();
  const QDir skins(QDir(home).filePath(QStringLiteral("Skin")));
  for (const char *file : {"purple.cskn", "blue.cskn", "orange.cskn"}) {
    EXPECT_GT(QFileInfo(skins.filePath(QString::fromUtf8(file))).size(), 1000) << file;
  }

  // The chosen skin cut short and the purple one gone: the skins come back, the choice returns to
  // purple, and the program runs.
  QFile blue(skins.filePath(QStringLiteral("blue.cskn")));
  ASSERT_TRUE(blue.resize(100));
  QFile::remove(skins.filePath(QStringLiteral("purple.cskn")));
  EXPECT_TRUE(
      settings.WriteSetting(QStringLiteral("pf"), QStringLiteral("pfys"), QStringLiteral("蓝色")));
  runOnce();
  EXPECT_EQ(settings.ReadSetting(QStringLiteral("pf"), QStringLiteral("pfys")), u"紫色");
  EXPECT_GT(QFileInfo(skins.filePath(QStringLiteral("blue.cskn"))).size(), 1000);

  // A damaged chosen skin is written afresh from the program's copy and the user is told; the
  // choice stays.
  ASSERT_TRUE(blue.resize(100));
  EXPECT_TRUE(
      settings.WriteSetting(QStringLiteral("pf"), QStringLiteral("pfys"), QStringLiteral("蓝色")));
  QFile::remove(trace);
  QProcess *copy = StartCopy(home, trace, &owner);
  EXPECT_TRUE(WaitFor([&] {
    const QString lines = test::FileText(trace);
    return lines.contains(QStringLiteral("notice 皮肤文件")) && lines.contains(u"blue.cskn");
  })) << test::FileText(trace).toStdString();
  copy->terminate();
  if (!copy->waitForFinished(10000)) copy->kill();
  EXPECT_GT(QFileInfo(skins.filePath(QStringLiteral("blue.cskn"))).size(), 1000);
  EXPECT_EQ(settings.ReadSetting(QStringLiteral("pf"), QStringLiteral("pfys")), u"蓝色");
}

TEST(TwoCopiesTest, StartRewritesTheAutostartEntryOfAMovedProgram) {
  const QString home = test::FreshFolder(QStringLiteral("moved"));
  const QString trace = QDir(home).filePath(QStringLiteral("trace.txt"));
  XdgAutostart expected(test::ProgramPath(), home);
  XdgAutostart old(QStringLiteral("/old place/quellora"), home);
  ASSERT_TRUE(old.Enable());
  QObject owner;
  QProcess *copy = StartCopy(home, trace, &owner);
  EXPECT_TRUE(WaitFor([&] { return test::FileText(trace).contains(u"started"); }));
  copy->terminate();
  EXPECT_TRUE(copy->waitForFinished(10000));
  EXPECT_EQ(test::FileText(expected.EntryPath()), expected.EntryText());
  EXPECT_TRUE(expected.Disable());
}

}  // namespace
}  // namespace quellora
