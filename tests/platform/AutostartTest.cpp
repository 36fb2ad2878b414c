/*
 * Tests that XdgAutostart writes, removes, detects and rewrites a log-in desktop entry under
 * XDG_CONFIG_HOME, and that its Exec line carries the program path and home through awkward
 * characters. ParseExec reads the Exec value by the Desktop Entry rules, independently of the
 * writer, so quoting is checked by round trip rather than by comparing text. The last test also
 * starts the entry with GLib's gio. SetUp gives each test a fresh config folder. The expected
 * arguments carry --home only when the home is not the standard one.
 */
#include "platform/XdgAutostart.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace quellora {
namespace {

// Turns UTF-8 literals, including Chinese paths, into QStrings.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Reads an Exec value back by the Desktop Entry rules, written here independently of the
// writer: string escapes first, then quoting, then %%. Nothing when the value breaks a rule.
std::optional<QStringList> ParseExec(const QString &value) {
  // First pass: undo the string-level escapes \s, \n, \t, \r and \\. A lone trailing backslash or
  // any other escape makes the value invalid.
  QString line;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != u'\\') {
      line += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    const QChar e = value[i];
    if (e == u's') {
      line += u' ';
    } else if (e == u'n') {
      line += u'\n';
    } else if (e == u't') {
      line += u'\t';
    } else if (e == u'r') {
      line += u'\r';
    } else if (e == u'\\') {
      line += u'\\';
    } else {
      return std::nullopt;
    }
  }
  // These characters may appear in an argument only inside double quotes.
  const QString reserved = S(" \t\n\"'\\><~|&;$*?#()`");
  QStringList raw;
  QString current;
  bool inArgument = false;
  // Second pass: split the line on spaces. Runs of spaces produce no empty arguments, but a quoted
  // "" does.
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == u' ') {
      if (inArgument) raw << current;
      current.clear();
      inArgument = false;
    } else if (c == u'"') {
      if (inArgument) return std::nullopt;  // quotes must enclose a whole argument
      inArgument = true;
      // Inside quotes, only a double quote, backquote, dollar or backslash may be escaped. The
      // closing quote must end the argument, so the next character has to be a space or the end of
      // the line.
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;
        if (line[i] == u'"') break;
        if (line[i] == u'`' || line[i] == u'$') return std::nullopt;  // must be escaped
        if (line[i] == u'\\') {
          if (++i >= line.size() || !S("\"`$\\").contains(line[i])) return std::nullopt;
        }
        current += line[i];
      }
      if (i + 1 < line.size() && line[i + 1] != u' ') return std::nullopt;
    } else if (reserved.contains(c)) {
      return std::nullopt;  // must have been quoted
    } else {
      inArgument = true;
      current += c;
    }
  }
  if (inArgument) raw << current;
  QStringList arguments;
  // Third pass: in each argument %% becomes %, so "100%%" gives "100%". A lone % is a field code
  // and is rejected.
  for (const QString &argument : raw) {
    QString plain;
    for (qsizetype i = 0; i < argument.size(); ++i) {
      if (argument[i] == u'%') {
        if (++i >= argument.size() || argument[i] != u'%') return std::nullopt;
      }
      plain += argument[i];
    }
    arguments << plain;
  }
  return arguments;
}

using test::FileBytes;
using test::WriteBytes;

// Returns the value of the first line starting with Exec=, or an empty string when there is none.
QString ExecValueOf(const QString &entryPath) {
  for (const QByteArray &line : FileBytes(entryPath).split('\n')) {
    if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
  }
  return {};
}

// The home these tests treat as standard: XDG_DATA_HOME plus /quellora.
QString StandardHome() { return qEnvironmentVariable("XDG_DATA_HOME") + S("/quellora"); }

class XdgAutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh folder per test keeps entries from earlier tests out of sight. setenv overwrites any
    // value the environment had.
    configHome_ = test::FreshFolder(S("config"));
    ::setenv("XDG_CONFIG_HOME", configHome_.toLocal8Bit().constData(), 1);
  }
  QString EntryPath() const { return configHome_ + S("/autostart/quelra.desktop"); }

  QString configHome_;
};

// These paths contain spaces, quotes, backslashes, shell characters, percents and field-code
// look-alikes, control characters, non-ASCII text, and leading or trailing spaces.
const char *const kAwkwardPaths[] = {
    "/opt/quellora/bin/quellora",
    "/home/user/My Programs/quellora",
    "/tmp/a\"b'c\\d$e`f%g/quellora",
    "/tmp/100%/%f %u/quellora",
    "/tmp/~#&;|<>*?()=/quellora",
    "/tmp/back\\\\slash\\/quellora",
    "/tmp/tab\there/new\nline/cr\rhere/quellora",
    "/tmp/中文 目录/提醒/quellora",
    " /tmp/leading and trailing space ",
};

TEST_F(XdgAutostartTest, ExecLineParsesBackToTheSameArguments) {
  for (const char *raw : kAwkwardPaths) {
    const QString program = S(raw);
    SCOPED_TRACE(program.toStdString());
    // Each path is tried with both the standard home and an odd one, so the --home value goes
    // through the same quoting.
    for (const QString &home : {StandardHome(), S("/srv/其他 home/\"$x\"/100%")}) {
      XdgAutostart autostart(program, home);
      ASSERT_TRUE(autostart.Enable());
      ASSERT_EQ(autostart.EntryPath(), EntryPath());
      // The program and aa come first; --home and the home follow only for the non-standard home.
      QStringList expected{program, S("aa")};
      if (home != StandardHome()) expected << S("--home") << home;
      const QString exec = ExecValueOf(EntryPath());
      EXPECT_EQ(ParseExec(exec), std::optional<QStringList>(expected)) << exec.toStdString();
    }
  }
}

TEST_F(XdgAutostartTest, EnableDisableAndTheDesktopsOwnSwitch) {
  XdgAutostart autostart(S("/opt/q/quellora"), StandardHome());
  EXPECT_FALSE(autostart.IsEnabled());
  EXPECT_TRUE(autostart.Disable());  // nothing to remove is no failure
  ASSERT_TRUE(autostart.Enable());
  EXPECT_TRUE(autostart.IsEnabled());
  // The entry starts with its group header and declares an application.
  EXPECT_TRUE(FileBytes(EntryPath()).startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(FileBytes(EntryPath()).contains("\nType=Application\n"));
  ASSERT_TRUE(autostart.Disable());
  EXPECT_FALSE(QFile::exists(EntryPath()));
  EXPECT_FALSE(autostart.IsEnabled());

  // A desktop's autostart settings switch an entry off by marking it; keys of other groups do
  // not count.
  const struct {
    const char *text;
    bool enabled;
  } cases[] = {
      {"[Desktop Entry]\nExec=x aa\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=x aa\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=x aa\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nExec=x aa\n[Desktop Action a]\nHidden=true\n", true},
  };
  // IsEnabled and RefreshEntry agree on every case. An entry that is hidden or switched off by the
  // desktop counts as off and is not refreshed. The same keys under another group are ignored.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    WriteBytes(EntryPath(), c.text);
    EXPECT_EQ(autostart.IsEnabled(), c.enabled);
    EXPECT_EQ(autostart.RefreshEntry(), c.enabled);
  }
}

TEST_F(XdgAutostartTest, RefreshRewritesTheEntryOfAMovedProgramOnly) {
  XdgAutostart moved(S("/new place/quellora"), StandardHome());
  // With no entry there is nothing to refresh, so false is returned.
  EXPECT_FALSE(moved.RefreshEntry());
  EXPECT_FALSE(QFile::exists(EntryPath())) << "autostart that was off stays off";

  ASSERT_TRUE(XdgAutostart(S("/old place/quellora"), StandardHome()).Enable());
  // An entry written by the copy at the old place is rewritten with the new path.
  EXPECT_TRUE(moved.RefreshEntry());
  EXPECT_EQ(ParseExec(ExecValueOf(EntryPath())),
            std::optional<QStringList>({S("/new place/quellora"), S("aa")}));

  // A copy started once for another home leaves the entry to the home it starts at log-in, and
  // a moved program keeps that home, the standard one or one named with --home.
  const QByteArray standard = FileBytes(EntryPath());
  XdgAutostart otherHome(S("/new place/quellora"), S("/data/q"));
  // This copy has the path already in the entry but runs for /data/q. It reports true yet leaves
  // the bytes as they were.
  EXPECT_TRUE(otherHome.RefreshEntry());
  EXPECT_EQ(FileBytes(EntryPath()), standard);
  XdgAutostart movedOtherHome(S("/moved again/quellora"), S("/data/q"));
  // A moved copy for /data/q rewrites the path but keeps the entry's standard home, so no --home
  // appears.
  EXPECT_TRUE(movedOtherHome.RefreshEntry());
  EXPECT_EQ(ParseExec(ExecValueOf(EntryPath())),
            std::optional<QStringList>({S("/moved again/quellora"), S("aa")}));
  // Now the entry names a non-standard home. The moved copy, running with the standard home,
  // rewrites only the path and keeps --home with that home.
  ASSERT_TRUE(XdgAutostart(S("/old place/quellora"), S("/srv/其他 home/\"$x\"/100%")).Enable());
  EXPECT_TRUE(moved.RefreshEntry());
  EXPECT_EQ(ParseExec(ExecValueOf(EntryPath())),
            std::optional<QStringList>(
                {S("/new place/quellora"), S("aa"), S("--home"), S("/srv/其他 home/\"$x\"/100%")}));

  // The entry switched off by the desktop is left as it is.
  const QByteArray hidden = "[Desktop Entry]\nExec=/old aa\nHidden=true\n";
  WriteBytes(EntryPath(), hidden);
  // The hidden entry is neither rewritten nor reported as on.
  EXPECT_FALSE(moved.RefreshEntry());
  EXPECT_EQ(FileBytes(EntryPath()), hidden);
}

TEST_F(XdgAutostartTest, ConfigHomeFallsBackToDotConfig) {
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  XdgAutostart autostart(S("/opt/q/quellora"), StandardHome());
  EXPECT_EQ(autostart.EntryPath(), QDir::homePath() + S("/.config/autostart/quelra.desktop"));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(XdgAutostart(S("/q"), StandardHome()).EntryPath(),
            QDir::homePath() + S("/.config/autostart/quelra.desktop"));
}

// GLib's launcher reads the entry as a desktop session would: the program it starts records the
// arguments it was given. (GLib looks the program up before it turns %% into %, so a % in the
// program's own path is left to the parser above.)
TEST_F(XdgAutostartTest, ADesktopLauncherStartsTheProgramWithItsArguments) {
  const QString gio = QStandardPaths::findExecutable(S("gio"));
  // The test is skipped where gio cannot be found on the PATH.
  if (gio.isEmpty()) GTEST_SKIP() << "gio is not installed";
  // The program's folder contains quotes, a dollar, backquotes and a backslash, so they go through
  // a real launcher.
  const QString dir = test::FreshFolder(S("launch")) + S("/My \"odd\" $dir `x` 'y' \\ here");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString program = dir + S("/quellora");
  const QString record = test::FreshFolder(S("record")) + S("/args");
  // The script writes $0 and each of its arguments, each followed by a NUL byte, to the record
  // file. arg fills %1 with the record's path.
  WriteBytes(
      program,
      QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '%1'\n").arg(record).toUtf8());
  ASSERT_TRUE(
      QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QString home = S("/srv/a home/with 'quotes' & 100%");
  ASSERT_TRUE(XdgAutostart(program, home).Enable());

  QProcess launcher;
  launcher.start(gio, {S("launch"), EntryPath()});
  ASSERT_TRUE(launcher.waitForFinished(30000));
  ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
  // gio may return before the program has run, so the record is polled up to 300 times, every 20
  // ms, six seconds in all.
  for (int i = 0; i < 300 && FileBytes(record).isEmpty(); ++i) QThread::msleep(20);
  QList<QByteArray> got = FileBytes(record).split('\0');
  ASSERT_FALSE(got.isEmpty());
  // The final NUL leaves an empty last piece after the split, which is dropped here.
  got.removeLast();
  // $0 is the full program path, and the home arrives with its quotes, ampersand and percent
  // intact.
  EXPECT_EQ(got, QList<QByteArray>({program.toUtf8(), "aa", "--home", home.toUtf8()}));
}

}  // namespace
}  // namespace quellora
