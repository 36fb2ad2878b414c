#include "settings/SettingsStore.h"

#include "common/Gbk.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace quellora {
namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

QString NewIniPath() { return test::FreshFolder() + QStringLiteral("/config.ini"); }

void WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SettingsStore, MissingFileSectionOrKeyReadsEmpty) {
  const QString path = NewIniPath();
  SettingsStore store(path);
  EXPECT_EQ(store.ReadSetting(S("gjsz"), S("mmtjxz")), QString());
  EXPECT_FALSE(QFile::exists(path));  // reading creates nothing

  ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("mmtjxz"), S("1")));
  ASSERT_TRUE(store.WriteSetting(S("pf"), S("pfys"), S("紫色")));
  ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("mmtjxz"), S("0")));
  EXPECT_EQ(store.ReadSetting(S("gjsz"), S("mmtjxz")), S("0"));
  EXPECT_EQ(store.ReadSetting(S("pf"), S("pfys")), S("紫色"));
  EXPECT_EQ(store.ReadSetting(S("gjsz"), S("other")), QString());
  EXPECT_EQ(store.ReadSetting(S("other"), S("mmtjxz")), QString());
  EXPECT_EQ(ReadBytes(path), (S("[gjsz]\nmmtjxz=0\n[pf]\npfys=紫色\n")).toUtf8());
  // The lock file is the only other file left beside it.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
            QStringList({S("config.ini"), S("config.ini.lock")}));
}

TEST(SettingsStore, RefusesWhatTheFormatCannotHold) {
  const QString path = NewIniPath();
  SettingsStore store(path);
  EXPECT_FALSE(store.WriteSetting(S("gjsz"), S("k"), S("two\nlines")));
  EXPECT_FALSE(store.WriteSetting(S("gjsz"), S("a=b"), S("1")));
  EXPECT_FALSE(store.WriteSetting(S("g]"), S("k"), S("1")));
  EXPECT_FALSE(store.LastError().isEmpty());
  EXPECT_FALSE(QFile::exists(path));
}

TEST(SettingsStore, GbkFileFromWindowsReadsAndIsRewrittenAsUtf8) {
  const QString path = NewIniPath();
  WriteBytes(path, ToGbk(S("[pf]\r\npfys=蓝色\r\n[tjtx]\r\ntxyy=D:\\音乐\\提醒.wav\r\n")));
  SettingsStore store(path);
  EXPECT_EQ(store.ReadSetting(S("pf"), S("pfys")), S("蓝色"));
  ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("yctb"), S("1")));
  EXPECT_EQ(store.ReadSetting(S("tjtx"), S("txyy")), S("D:\\音乐\\提醒.wav"));
  EXPECT_TRUE(ReadBytes(path).contains(S("pfys=蓝色").toUtf8()));
}

TEST(SettingsStore, DamagedFilesNeverStopReadsOrWrites) {
  QByteArray junk(4096, '\0');
  QRandomGenerator random(7);
  for (char &c : junk) c = static_cast<char>(random.bounded(256));
  const QByteArray longLine = "[gjsz]\nhuge=" + QByteArray(10 * 1024 * 1024, 'x') + "\nafter=ok\n";
  const QByteArray duplicates = "[gjsz]\nmmtjxz=1\n[gjsz]\nmmtjxz=0\n[gjsz\nbroken\n=novalue\n";

  struct Case {
    const char *what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"binary junk", junk}, {"10 MB line", longLine}, {"duplicates", duplicates}};
  for (const Case &c : cases) {
    const QString path = NewIniPath();
    WriteBytes(path, c.bytes);
    SettingsStore store(path);
    (void)store.ReadSetting(S("gjsz"), S("mmtjxz"));
    ASSERT_TRUE(store.WriteSetting(S("cx"), S("yyx"), S("1"))) << c.what;
    EXPECT_EQ(store.ReadSetting(S("cx"), S("yyx")), S("1")) << c.what;
  }

  SettingsStore big(NewIniPath());
  WriteBytes(big.Path(), longLine);
  EXPECT_EQ(big.ReadSetting(S("gjsz"), S("after")), S("ok"));
  EXPECT_EQ(big.ReadSetting(S("gjsz"), S("huge")).size(), 10 * 1024 * 1024);

  // Something that is no regular file where the file should be.
  SettingsStore fifo(NewIniPath());
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo.Path()).constData(), 0600), 0);
  EXPECT_EQ(fifo.ReadSetting(S("cx"), S("yyx")), QString());
  EXPECT_TRUE(fifo.WriteSetting(S("cx"), S("yyx"), S("1")));
  EXPECT_EQ(fifo.ReadSetting(S("cx"), S("yyx")), S("1"));

  SettingsStore dup(NewIniPath());
  WriteBytes(dup.Path(), duplicates);
  EXPECT_EQ(dup.ReadSetting(S("gjsz"), S("mmtjxz")), S("1"));
  ASSERT_TRUE(dup.WriteSetting(S("gjsz"), S("mmtjxz"), S("0")));
  EXPECT_EQ(dup.ReadSetting(S("gjsz"), S("mmtjxz")), S("0"));
}

TEST(SettingsStore, FailedWriteLeavesTheOldFileWhole) {
  const QString path = NewIniPath();
  SettingsStore store(path);
  ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("mmtjxz"), S("1")));
  const QByteArray before = ReadBytes(path);
  // Leftover temporary files of an earlier crash, named as the store names its own (the file
  // name, a dot and six characters), are no obstacle and never read as the settings.
  for (const char *suffix : {".AAAAAA", ".tmp123", ".zzzzzz"}) {
    WriteBytes(path + S(suffix), "[gjsz]\nmmtjxz=half");
    QFile(path + S(suffix)).setPermissions(QFileDevice::ReadOwner);
  }
  ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("mmxgxz"), S("1")));
  EXPECT_EQ(store.ReadSetting(S("gjsz"), S("mmtjxz")), S("1"));
  const QByteArray good = ReadBytes(path);
  const qsizetype files = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size();

  // The disk fills up in the middle of the write: the file size limit makes write() fail even
  // for root, which a read-only folder would not.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = old;
  tiny.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool written = store.WriteSetting(S("gjsz"), S("big"), QString(200, u'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(store.LastError().isEmpty());
  EXPECT_EQ(ReadBytes(path), good);
  EXPECT_NE(before, good);
  // The failed write leaves no temporary file of its own behind.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), files);

  SettingsStore nowhere(test::FreshFolder() + S("/missing/config.ini"));
  EXPECT_FALSE(nowhere.WriteSetting(S("gjsz"), S("mmtjxz"), S("1")));
}

TEST(SettingsStore, TwoProcessesWritingAtOnceLoseNoKey) {
  const QString path = NewIniPath();
  constexpr int kWrites = 60;
  pid_t children[2] = {};
  for (int child = 0; child < 2; ++child) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SettingsStore store(path);
      bool ok = true;
      for (int i = 0; i < kWrites; ++i) {
        ok = store.WriteSetting(S("gjsz"), QStringLiteral("p%1k%2").arg(child).arg(i),
                                QString::number(i)) &&
             ok;
      }
      _exit(ok ? 0 : 1);
    }
    children[child] = pid;
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const SettingsStore store(path);
  for (int child = 0; child < 2; ++child) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(store.ReadSetting(S("gjsz"), QStringLiteral("p%1k%2").arg(child).arg(i)),
                QString::number(i));
    }
  }
}

}  // namespace
}  // namespace quellora
