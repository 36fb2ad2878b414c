/*
 * Loads the toolkit's own translation catalogue for a Chinese locale from the library's
 * translations folder and installs it into the application, answering null when loading or
 * installing fails.
 */
#include "app/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quellora {

QTranslator *InstallToolkitTranslations(QCoreApplication &app, const QLocale &locale) {
  // Any locale that is not Chinese falls back to Simplified Chinese for China.
  const QLocale chinese =
      locale.language() == QLocale::Chinese
          ? locale
          : QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  auto *translator = new QTranslator(&app);
  if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace quellora
