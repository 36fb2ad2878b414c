#include "platform/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <optional>
#include <utility>

namespace quellora {
namespace {

QString ConfigHome() {
  QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative value.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + QStringLiteral("/.config");
}

// The home a start without --home finds in a log-in session. $QUELLORA_HOME is left out on
// purpose: a variable set in a shell is usually missing from the session that runs autostart.
QString StandardHome() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  const QString data = !xdg.isEmpty() && QDir::isAbsolutePath(xdg)
                           ? xdg
                           : QDir::homePath() + QStringLiteral("/.local/share");
  return QDir::cleanPath(data + QStringLiteral("/quellora"));
}

QString QuoteArgument(const QString &argument) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  QString text = argument;
  // A lone % would start a field code, inside quotes as well.
  text.replace(QLatin1Char('%'), QStringLiteral("%%"));
  bool needsQuotes = argument.isEmpty();
  for (const QChar c : argument) needsQuotes = needsQuotes || reserved.contains(c);
  if (!needsQuotes) return text;
  QString quoted = QStringLiteral("\"");
  for (const QChar c : std::as_const(text)) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += QLatin1Char('\\');
    quoted += c;
  }
  return quoted + QLatin1Char('"');
}

// The arguments of an Exec value, read back by the Desktop Entry rules (string escapes, then
// quoting, then %%); nothing when the value breaks them.
std::optional<QStringList> ParseExecValue(const QString &value) {
  QString line;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != u'\\') {
      line += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    static const QHash<QChar, QChar> escapes{
        {u's', u' '}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'\\', u'\\'}};
    const auto escaped = escapes.find(value[i]);
    if (escaped == escapes.end()) return std::nullopt;
    line += *escaped;
  }
  QStringList arguments;
  QString current;
  bool inArgument = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == u' ') {
      if (inArgument) arguments << current;
      current.clear();
      inArgument = false;
    } else if (c == u'"') {
      inArgument = true;
      for (++i; i < line.size() && line[i] != u'"'; ++i) {
        if (line[i] == u'\\' && i + 1 < line.size()) ++i;
        current += line[i];
      }
      if (i >= line.size()) return std::nullopt;
    } else {
      inArgument = true;
      current += c;
    }
  }
  if (inArgument) arguments << current;
  for (QString &argument : arguments) argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
  return arguments;
}

// A line of the [Desktop Entry] group that switches the entry off.
bool SwitchesOff(const QString &key, const QString &value) {
  return (key == u"Hidden" && value == u"true") ||
         (key == u"X-GNOME-Autostart-enabled" && value == u"false");
}

}  // namespace

QString DesktopExecValue(const QStringList &command) {
  QStringList quoted;
  for (const QString &argument : command) quoted << QuoteArgument(argument);
  const QString line = quoted.join(QLatin1Char(' '));
  // The string escapes of the file format come on top of the quoting, so a backslash inside
  // quotes ends up as four.
  QString value;
  for (const QChar c : line) {
    if (c == u'\\') {
      value += QStringLiteral("\\\\");
    } else if (c == u'\n') {
      value += QStringLiteral("\\n");
    } else if (c == u'\t') {
      value += QStringLiteral("\\t");
    } else if (c == u'\r') {
      value += QStringLiteral("\\r");
    } else {
      value += c;
    }
  }
  return value;
}

XdgAutostart::XdgAutostart(QString executable, const QString &home)
    : executable_(std::move(executable)),
      home_(QDir::cleanPath(home)),
      entryPath_(ConfigHome() + QStringLiteral("/autostart/quelra.desktop")) {}

QStringList XdgAutostart::Command() const { return CommandFor(home_); }

QStringList XdgAutostart::CommandFor(const QString &home) const {
  QStringList command{executable_, QStringLiteral("aa")};
  if (home != StandardHome()) command << QStringLiteral("--home") << home;
  return command;
}

QString XdgAutostart::EntryText() const { return EntryTextFor(Command()); }

QString XdgAutostart::EntryTextFor(const QStringList &command) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Quellora\n"
             "Exec=%1\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(DesktopExecValue(command));
}

std::optional<QStringList> XdgAutostart::EntryCommand() const {
  QFile file(entryPath_);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  bool inEntryGroup = false;
  for (const QByteArray &raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) {
      inEntryGroup = line == u"[Desktop Entry]";
    } else if (inEntryGroup && line.startsWith(u"Exec=")) {
      return ParseExecValue(line.mid(5));
    }
  }
  return std::nullopt;
}

bool XdgAutostart::IsEnabled() const {
  QFile file(entryPath_);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The desktop's own autostart settings switch an entry off by marking it rather than by
  // removing it.
  bool inEntryGroup = false;
  for (const QByteArray &raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) {
      inEntryGroup = line == u"[Desktop Entry]";
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (!inEntryGroup || eq < 0) continue;
    if (SwitchesOff(line.left(eq).trimmed(), line.mid(eq + 1).trimmed())) return false;
  }
  return true;
}

bool XdgAutostart::Enable() { return WriteEntry(EntryText()); }

bool XdgAutostart::WriteEntry(const QString &text) {
  if (!QDir().mkpath(QFileInfo(entryPath_).absolutePath())) return false;
  QSaveFile file(entryPath_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = text.toUtf8();
  return file.write(bytes) == bytes.size() && file.commit();
}

bool XdgAutostart::Disable() { return !QFile::exists(entryPath_) || QFile::remove(entryPath_); }

bool XdgAutostart::RefreshEntry() {
  if (!IsEnabled()) return false;
  const std::optional<QStringList> started = EntryCommand();
  if (started.has_value() && !started->isEmpty() && started->first() == executable_) return true;
  // The entry names the home to start at log-in, which a copy started once for another home
  // must not take over; only the program's new place is written in.
  QString home = home_;
  if (started.has_value()) {
    const qsizetype option = started->indexOf(QStringLiteral("--home"));
    home = option >= 0 && option + 1 < started->size() ? QDir::cleanPath(started->at(option + 1))
                                                       : StandardHome();
  }
  WriteEntry(EntryTextFor(CommandFor(home)));
  return true;
}

}  // namespace quellora
