/*
 * Checks how targets are turned into shell requests: WebAddressUrl mends typed web addresses,
 * OpenWebAddress and OpenWithShell decide between opening and starting, and a RecordingShellOpener
 * logs each request as an Entry of kind, target and working folder, so the expected lists can be
 * compared with EXPECT_EQ. A fixture builds a real folder holding an executable script, a plain
 * file, an .EXE without the execute bit, a subfolder and a link to the script. The last case uses
 * DesktopShellOpener to start a script whose name holds a shell command.
 */
#include "platform/DesktopShellOpener.h"
#include "platform/ShellOpener.h"

#include "RecordingShellOpener.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <ostream>

namespace quellora {
namespace test {

// gtest finds this overload by argument-dependent lookup in Entry's namespace, so a failed
// comparison of entry lists prints the kind, target and folder of each entry instead of raw bytes.
void PrintTo(const RecordingShellOpener::Entry &entry, std::ostream *out) {
  *out << (entry.kind == RecordingShellOpener::Entry::Kind::Open ? "open " : "start ")
       << entry.target.toStdString() << " in " << entry.workingDirectory.toStdString();
}

}  // namespace test
namespace {

using test::RecordingShellOpener;
using Entry = RecordingShellOpener::Entry;
using Kind = RecordingShellOpener::Entry::Kind;

// The execute bits are added to whatever permissions the written file already has. That bit alone
// is what makes OpenWithShell start a file rather than open it.
void WriteFile(const QString &path, const QByteArray &bytes, bool executable) {
  test::WriteBytes(path, bytes);
  if (executable) {
    QFile::setPermissions(path,
                          QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  }
}

TEST(WebAddressUrl, KeepsANamedSchemeAndPrefixesTheRest) {
  struct Case {
    const char *address;
    const char *expected;
  };
  const Case cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"http://example.com/a?b=1", "http://example.com/a?b=1"},
      {"https://example.com/", "https://example.com/"},
      {"HTTPS://Example.com", "HTTPS://Example.com"},
      {"ftp://files.example.com/x", "ftp://files.example.com/x"},
      // Starts with "http" but names no scheme: a bare host still needs one.
      {"httpbin.org/get", "http://httpbin.org/get"},
      {"localhost:8080/page", "http://localhost:8080/page"},
      {"  example.com/path  ", "http://example.com/path"},
      {"例子.中国", "http://例子.中国"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case &c : cases) {
    // The address is streamed after the check, so a failure names the case that broke.
    EXPECT_EQ(WebAddressUrl(QString::fromUtf8(c.address)).toStdString(), c.expected) << c.address;
  }
}

TEST(OpenWebAddress, OpensTheMendedAddressAndNothingForAnEmptyOne) {
  RecordingShellOpener shell;
  EXPECT_TRUE(OpenWebAddress(shell, QStringLiteral("https://example.com/x")));
  EXPECT_TRUE(OpenWebAddress(shell, QStringLiteral("example.com")));
  // An empty address returns false and records nothing, which is why the expected list has just
  // two entries.
  EXPECT_FALSE(OpenWebAddress(shell, QString()));
  // Open requests carry an empty working folder; only starts get one.
  const QList<Entry> expected = {{Kind::Open, QStringLiteral("https://example.com/x"), {}},
                                 {Kind::Open, QStringLiteral("http://example.com"), {}}};
  EXPECT_EQ(shell.Entries(), expected);
}

class OpenWithShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds a space, so every target path in these cases has one.
    dir_ = test::FreshFolder(QStringLiteral("shell open"));
    WriteFile(dir_ + QStringLiteral("/run me"), "#!/bin/sh\n", true);
    WriteFile(dir_ + QStringLiteral("/notes.txt"), "text", false);
    WriteFile(dir_ + QStringLiteral("/setup.EXE"), "MZ", false);
    QDir(dir_).mkdir(QStringLiteral("folder"));
    // The link sits in a subfolder and points at the executable script, so its own folder differs
    // from the script's folder.
    QFile::link(dir_ + QStringLiteral("/run me"), dir_ + QStringLiteral("/folder/link"));
  }

  QString FileUrl(const QString &name) const {
    // Local files that are opened rather than started are expected as file URL strings built from
    // the full path.
    return QUrl::fromLocalFile(dir_ + QLatin1Char('/') + name).toString();
  }

  QString dir_;
};

TEST_F(OpenWithShellTest, StartsExecutablesInTheirFolderAndOpensEverythingElse) {
  struct Case {
    QString target;
    QList<Entry> expected;
  };
  // Executables become one Start in the folder that holds them. Other files and folders become one
  // Open of their file URL, and web or mail addresses are passed on as given, spaces included. A
  // missing file or an empty target records nothing, and the call then returns false.
  const QList<Case> cases = {
      {dir_ + QStringLiteral("/run me"), {{Kind::Start, dir_ + QStringLiteral("/run me"), dir_}}},
      // A link keeps its own path and folder, as the user chose it.
      {dir_ + QStringLiteral("/folder/link"),
       {{Kind::Start, dir_ + QStringLiteral("/folder/link"), dir_ + QStringLiteral("/folder")}}},
      // Only the executable bit counts, not the name.
      {dir_ + QStringLiteral("/setup.EXE"),
       {{Kind::Open, FileUrl(QStringLiteral("setup.EXE")), {}}}},
      {dir_ + QStringLiteral("/notes.txt"),
       {{Kind::Open, FileUrl(QStringLiteral("notes.txt")), {}}}},
      {dir_ + QStringLiteral("/folder"), {{Kind::Open, FileUrl(QStringLiteral("folder")), {}}}},
      {QStringLiteral("https://example.com/a b"),
       {{Kind::Open, QStringLiteral("https://example.com/a b"), {}}}},
      {QStringLiteral("mailto:someone@example.com"),
       {{Kind::Open, QStringLiteral("mailto:someone@example.com"), {}}}},
      {dir_ + QStringLiteral("/missing"), {}},
      {QString(), {}},
  };
  for (const Case &c : cases) {
    // A fresh recorder for each case keeps one case's entries out of the next.
    RecordingShellOpener shell;
    EXPECT_EQ(OpenWithShell(shell, c.target), !c.expected.isEmpty()) << c.target.toStdString();
    EXPECT_EQ(shell.Entries(), c.expected) << c.target.toStdString();
  }
}

TEST_F(OpenWithShellTest, AnExecutableTheSystemCannotStartOpensWithItsApplication) {
  RecordingShellOpener shell;
  // With starts failing, the expected log shows the Start attempt first, then an Open of the same
  // file as a URL, and the call still reports success.
  shell.startSucceeds = false;
  EXPECT_TRUE(OpenWithShell(shell, dir_ + QStringLiteral("/run me")));
  const QList<Entry> expected = {{Kind::Start, dir_ + QStringLiteral("/run me"), dir_},
                                 {Kind::Open, FileUrl(QStringLiteral("run me")), {}}};
  EXPECT_EQ(shell.Entries(), expected);
}

// The real opener: the program runs in its own folder, and its name reaches no shell.
TEST(DesktopShellOpener, StartsAProgramDirectlyInItsFolder) {
  const QString dir = test::FreshFolder(QStringLiteral("start"));
  // The ";" in the name would run "touch injected" if the path ever passed through a shell.
  const QString program = dir + QStringLiteral("/say;touch injected");
  // The script writes its working folder into started.txt, relative to that folder, so the file
  // only appears in dir if it was started there.
  WriteFile(program, "#!/bin/sh\npwd > started.txt\n", true);
  ASSERT_FALSE(QFileInfo::exists(dir + QStringLiteral("/started.txt")));

  DesktopShellOpener shell;
  ASSERT_TRUE(OpenWithShell(shell, program));

  // Starting is asynchronous. qWaitFor keeps the event loop running for up to 10 s, and the size
  // check waits for pwd's output rather than just the file's creation.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return QFileInfo(dir + QStringLiteral("/started.txt")).size() > 0; }, 10000));
  QFile started(dir + QStringLiteral("/started.txt"));
  ASSERT_TRUE(started.open(QIODevice::ReadOnly));
  // Canonical paths are compared, so a folder reached through a symlink still matches what pwd
  // printed.
  EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(started.readAll().trimmed())).canonicalFilePath(),
            QFileInfo(dir).canonicalFilePath());
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/injected")));
  // Both folders are checked, since a shell would have run touch in whichever folder it was
  // started in.
  EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/injected")));
}

}  // namespace
}  // namespace quellora
