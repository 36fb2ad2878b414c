#include "platform/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace quellora {
namespace {

QString ConfigHome() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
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

XdgAutostart::XdgAutostart(QString executable, QString home)
    : executable_(std::move(executable)),
      home_(QDir::cleanPath(home)),
      entryPath_(ConfigHome() + QStringLiteral("/autostart/quelra.desktop")) {}

QStringList XdgAutostart::Command() const {
  QStringList command{executable_, QStringLiteral("aa")};
  if (home_ != StandardHome()) command << QStringLiteral("--home") << home_;
  return command;
}

QString XdgAutostart::EntryText() const {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Quellora\n"
             "Exec=%1\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(DesktopExecValue(Command()));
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

bool XdgAutostart::Enable() {
  if (!QDir().mkpath(QFileInfo(entryPath_).absolutePath())) return false;
  QSaveFile file(entryPath_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = EntryText().toUtf8();
  return file.write(bytes) == bytes.size() && file.commit();
}

bool XdgAutostart::Disable() { return !QFile::exists(entryPath_) || QFile::remove(entryPath_); }

bool XdgAutostart::RefreshEntry() {
  if (!IsEnabled()) return false;
  QFile file(entryPath_);
  const bool same = file.open(QIODevice::ReadOnly) && file.readAll() == EntryText().toUtf8();
  file.close();
  if (!same) Enable();
  return true;
}

}  // namespace quellora
