/*
 * Turns the program's filter and extension strings into what the Qt file dialogs expect.
 * QtFilterOf pairs the description and pattern parts of a bar-separated filter. SuffixOf and
 * WithDefaultSuffix together supply an extension to a chosen path that has none.
 */
#include "dialogs/FileDialogs.h"

#include <QFileInfo>
#include <QStringList>

namespace quellora {

QString QtFilterOf(const QString &barFilter) {
  const QStringList parts = barFilter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in pairs and an unpaired last part is ignored; for example "文本|*.txt;*.log"
  // gives "文本 (*.txt *.log)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the last brackets of a filter line.
    if (description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')'))) {
      filters << description;
    } else {
      filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
  }
  return filters.join(QStringLiteral(";;"));
}

QString SuffixOf(const QString &defaultExtension) {
  QString suffix = defaultExtension;
  if (suffix.startsWith(QLatin1Char('*'))) suffix.remove(0, 1);
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  return suffix;
}

QString WithDefaultSuffix(const QString &path, const QString &suffix) {
  // A name that already has a suffix, such as "a.bak", is returned unchanged; "a" with "TXBAK"
  // becomes "a.TXBAK".
  if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QLatin1Char('.') + suffix;
}

}  // namespace quellora
