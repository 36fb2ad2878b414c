#include "settings/SettingsStore.h"

#include "common/Gbk.h"
#include "settings/IniDocument.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace quellora {
namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

QString NewIniPath() { return test::FreshFolder() + QStringLiteral("/config.ini"); }

using test::FileBytes;
using test::WriteBytes;

// A window's X and Y go into the file together, in one replacement, or not at all.
TEST(SettingsStore, SeveralSettingsAreWrittenInOneReplacementOrNotAtAll) {
  const QString path = NewIniPath();
  SettingsStore store(path);
  ASSERT_TRUE(store.WriteSettings({{S("sz"), S("wzX"), S("10")}, {S("sz"), S("wzY"), S("20")}}));
  EXPECT_EQ(store.FileWrites(), 1);
  EXPECT_EQ(store.ReadSetting(S("sz"), S("wzX")), S("10"));
  EXPECT_EQ(store.ReadSetting(S("sz"), S("wzY")), S("20"));
  ASSERT_TRUE(store.WriteSettings({{S("sz"), S("wzX"), S("10")}}));
  EXPECT_EQ(store.FileWrites(), 1) << "nothing changed, yet the file was replaced";

  const QByteArray before = FileBytes(path);
  EXPECT_FALSE(store.WriteSettings({{S("sz"), S("wzX"), S("11")}, {S("sz"), S("w=Y"), S("1")}}));
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(store.ReadSetting(S("sz"), S("wzX")), S("10"));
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
  EXPECT_EQ(FileBytes(path), (S("[gjsz]\nmmtjxz=0\n[pf]\npfys=紫色\n")).toUtf8());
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
  EXPECT_TRUE(FileBytes(path).contains(S("pfys=蓝色").toUtf8()));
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
  EXPECT_EQ(big.ReadSetting(S("gjsz"), S("huge")), QString());  // longer than any setting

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
  const QByteArray before = FileBytes(path);
  // A leftover temporary file of an earlier crash, named as the store names them, is no
  // obstacle.
  WriteBytes(path + S(".new-AbC123"), "[gjsz]\nmmtjxz=half");
  ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("mmxgxz"), S("1")));
  EXPECT_EQ(store.ReadSetting(S("gjsz"), S("mmtjxz")), S("1"));
  const QByteArray good = FileBytes(path);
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
  EXPECT_EQ(FileBytes(path), good);
  EXPECT_NE(before, good);
  // The failed write leaves no temporary file of its own behind.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), files);

  SettingsStore nowhere(test::FreshFolder() + S("/missing/config.ini"));
  EXPECT_FALSE(nowhere.WriteSetting(S("gjsz"), S("mmtjxz"), S("1")));
}

// A config.ini kept elsewhere through a link stays a link: the write replaces the target, by a
// rename beside it, even when the target does not exist yet.
TEST(SettingsStore, LinkedFileIsWrittenThroughToItsTarget) {
  const QString elsewhere = test::FreshFolder();
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists);
    const QString target = elsewhere + (targetExists ? S("/settings.ini") : S("/later.ini"));
    if (targetExists) WriteBytes(target, S("[pf]\npfys=蓝色\n").toUtf8());
    const QString path = NewIniPath();
    ASSERT_TRUE(QFile::link(target, path));
    SettingsStore store(path);
    ASSERT_TRUE(store.WriteSetting(S("gjsz"), S("mmtjxz"), S("1")))
        << store.LastError().toStdString();
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(FileBytes(target),
              (targetExists ? S("[pf]\npfys=蓝色\n[gjsz]\nmmtjxz=1\n") : S("[gjsz]\nmmtjxz=1\n"))
                  .toUtf8());
    EXPECT_EQ(SettingsStore(path).ReadSetting(S("gjsz"), S("mmtjxz")), S("1"));
  }
  EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files),
            QStringList({S("later.ini"), S("settings.ini")}));
}

// The program reads settings every second: the file is parsed again only when it changed on
// disk, and every change is seen, even an edit in place that keeps the size and puts the
// modification time back.
TEST(SettingsStore, ReadsParseTheFileOnlyWhenItChanged) {
  const QString path = NewIniPath();
  SettingsStore writer(path);
  const SettingsStore reader(path);
  ASSERT_TRUE(writer.WriteSetting(S("gjsz"), S("dzjcys"), S("1")));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(reader.ReadSetting(S("gjsz"), S("dzjcys")), S("1"));
  EXPECT_EQ(reader.FileReads(), 1);

  ASSERT_TRUE(writer.WriteSetting(S("gjsz"), S("dzjcys"), S("2")));  // the same size
  EXPECT_EQ(reader.ReadSetting(S("gjsz"), S("dzjcys")), S("2"));
  EXPECT_EQ(reader.FileReads(), 2);

  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    file.seek(0);
    file.write(QByteArray(bytes).replace("=2", "=3"));
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  EXPECT_EQ(reader.ReadSetting(S("gjsz"), S("dzjcys")), S("3"));
  EXPECT_EQ(writer.ReadSetting(S("gjsz"), S("dzjcys")), S("3"));
}

// A file that is no text would lose what it holds at the first rewrite (lines too long for any
// setting are left out unread, bytes in no encoding are replaced): the original is kept beside
// it as config.ini.bad, once, and never replaced by a later keepsake.
TEST(SettingsStore, FileThatIsNoTextIsKeptBesideBeforeTheFirstRewrite) {
  const QByteArray longLine =
      "[gjsz]\nhuge=" + QByteArray(IniDocument::kMaxLineBytes, 'x') + "\nafter=ok\n";
  const QByteArray binary = QByteArray("[gjsz]\nafter=ok\n") + QByteArray("\x00\x01\xff\x80", 4);
  for (const QByteArray &bytes : {longLine, binary}) {
    const QString path = NewIniPath();
    WriteBytes(path, bytes);
    SettingsStore store(path);
    EXPECT_EQ(store.ReadSetting(S("gjsz"), S("after")), S("ok"));
    EXPECT_EQ(store.ReadSetting(S("gjsz"), S("huge")), QString());
    EXPECT_EQ(store.DamagedFileKept(), QString());
    ASSERT_TRUE(store.WriteSetting(S("cx"), S("yyx"), S("1")));
    EXPECT_EQ(FileBytes(path + S(".bad")), bytes);
    EXPECT_EQ(store.DamagedFileKept(), path + S(".bad")) << "the user is to be told";
    EXPECT_EQ(store.ReadSetting(S("gjsz"), S("after")), S("ok"));
    ASSERT_TRUE(store.WriteSetting(S("cx"), S("yyx"), S("0")));
    WriteBytes(path, bytes);  // damaged again later
    ASSERT_TRUE(store.WriteSetting(S("cx"), S("yyx"), S("1")));
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
              QStringList({S("config.ini"), S("config.ini.bad"), S("config.ini.bad.2"),
                           S("config.ini.lock")}));
  }
  // A text file, GBK or UTF-8, is rewritten without a keepsake.
  const QString path = NewIniPath();
  WriteBytes(path, ToGbk(S("[pf]\r\npfys=蓝色\r\n")));
  SettingsStore textStore(path);
  ASSERT_TRUE(textStore.WriteSetting(S("cx"), S("yyx"), S("1")));
  EXPECT_FALSE(QFile::exists(path + S(".bad")));
  EXPECT_EQ(textStore.DamagedFileKept(), QString());
}

// The side lock file goes at a clean exit, but never from under a process that holds it; and a
// writer that waited for the lock of a file removed meanwhile locks the path afresh, so it
// cannot write beside a process holding the new lock file.
TEST(SettingsStore, LockFileIsRemovedOnlyUnderItsLock) {
  const QString path = NewIniPath();
  const QByteArray lockPath = QFile::encodeName(path + S(".lock"));
  SettingsStore store(path);
  ASSERT_TRUE(store.WriteSetting(S("cx"), S("yyx"), S("1")));
  ASSERT_TRUE(QFile::exists(path + S(".lock")));
  store.RemoveLockFile();
  EXPECT_FALSE(QFile::exists(path + S(".lock")));
  store.RemoveLockFile();  // nothing to remove

  ASSERT_TRUE(store.WriteSetting(S("cx"), S("yyx"), S("0")));
  const int held = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  store.RemoveLockFile();
  EXPECT_TRUE(QFile::exists(path + S(".lock"))) << "removed while another process held it";

  // A writer in another process waits for the lock `held` has; the file is then removed and
  // made again by a third holder before the first lets go.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(held);  // the lock belongs to the open file, which the child would otherwise share
    SettingsStore other(path);
    _exit(other.WriteSetting(S("cx"), S("from"), S("writer")) ? 0 : 1);
  }
  ::usleep(200 * 1000);
  ASSERT_EQ(::unlink(lockPath.constData()), 0);
  const int renewed = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(renewed, 0);
  ASSERT_EQ(::flock(renewed, LOCK_EX), 0);
  ::close(held);
  ::usleep(300 * 1000);
  int status = 0;
  EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "wrote under the lock of a removed file";
  ::close(renewed);
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(SettingsStore(path).ReadSetting(S("cx"), S("from")), S("writer"));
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
