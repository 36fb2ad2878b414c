/*
 * Reads the command line. Each --home, given as a separate word or with an equals sign, is checked
 * at once, and the first problem ends the parsing. The other arguments are set aside, and only the
 * first of them is tested for autostart.
 */
#include "app/StartupOptions.h"

#include "common/Home.h"

namespace quellora {

StartupOptions ParseStartupOptions(const QStringList &arguments) {
  StartupOptions options;
  QStringList rest;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString &arg = arguments[i];
    if (arg == u"--home" || arg.startsWith(u"--home=")) {
      if (arg == u"--home" && i + 1 >= arguments.size()) {
        options.error = QStringLiteral("--home needs a folder");
        return options;
      }
      // mid(7) drops the seven characters of "--home=", and a later --home replaces an earlier
      // one.
      options.homeOption = arg == u"--home" ? arguments[++i] : arg.mid(7);
      options.error = HomeOptionProblem(options.homeOption);
      if (!options.error.isEmpty()) return options;
    } else {
      rest.append(arg);
    }
  }
  options.autostart = !rest.isEmpty() && rest.first() == u"aa";
  return options;
}

}  // namespace quellora
