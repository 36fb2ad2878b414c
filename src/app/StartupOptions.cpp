#include "app/StartupOptions.h"

namespace quellora {

StartupOptions ParseStartupOptions(const QStringList &arguments) {
  StartupOptions options;
  QStringList rest;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString &arg = arguments[i];
    if (arg == u"--home") {
      if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
        options.error = QStringLiteral("--home needs a folder");
        return options;
      }
      options.homeOption = arguments[++i];
    } else if (arg.startsWith(u"--home=")) {
      options.homeOption = arg.mid(7);
      // An empty value (an unset variable in a script) must not quietly mean the default home.
      if (options.homeOption.isEmpty()) {
        options.error = QStringLiteral("--home needs a folder");
        return options;
      }
    } else {
      rest.append(arg);
    }
  }
  options.autostart = !rest.isEmpty() && rest.first() == u"aa";
  return options;
}

}  // namespace quellora
