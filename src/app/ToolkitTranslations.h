#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace quellora {

// Installs the toolkit's own translations (file dialogs and their questions, the edit boxes'
// context menus) into `app`, which owns them from then on. The program speaks Chinese whatever
// the locale: a Chinese locale picks its own script, any other gets Simplified Chinese. Answers
// the installed translator, or null when the translation files are not installed.
QTranslator *InstallToolkitTranslations(QCoreApplication &app, const QLocale &locale = QLocale());

}  // namespace quellora
