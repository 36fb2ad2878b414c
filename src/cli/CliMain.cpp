/*
 * Serves as the entry point of quellora-cli. It turns argv into UTF-8 words, pulls a single --home
 * option out of them, and then dispatches the first remaining word through the kCommands table.
 * The table holds each command's name, its help synopsis and its handler. Rows with no handler,
 * and a workday call that carries --import, are passed to the `other` callback that RunCli is
 * given. RunHelpCommand prints the synopsis column of the same table, so the help and the dispatch
 * list cannot drift apart.
 */
#include "cli/CliMain.h"

#include "cli/CliCommands.h"
#include "common/Home.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>
#include <string_view>

namespace quellora::cli {
namespace {

// One row of the command table. The name is matched exactly against the first word, and the
// synopsis may span several lines for help.
struct Command {
  std::string_view name;
  std::string_view synopsis;
  int (*run)(const CliContext &);  // null: one of the other commands (see RunCli)
};

// One row per command; each command lives in its own file (see CliCommands.h).
constexpr Command kCommands[] = {
    {"help", "help", &RunHelpCommand},
    {"home", "home", &RunHomeCommand},
    {"lunar", "lunar [DATE...]", &RunLunarCommand},
    {"list", "list", &RunListCommand},
    {"add",
     "add [--date DATE|--lunar Y-M-D-L] [--time TIME|--countdown h:m:s]\n"
     "      [--mode once|daily|weekly|monthly|yearly|loop] [--repeat N] [--count N] [--unit 1-8]\n"
     "      [--workday-rule none|workdays|skip-days-off|previous-workday|next-workday]\n"
     "      [--task remind|shutdown|logoff|restart|monitor-off|lock] [--advance N]\n"
     "      [--until \"DATE TIME\"] [--skip-weekdays 1-7] [--content TEXT] [--sound FILE]\n"
     "      [--program FILE] [--web URL] [--close-after N] [--shutdown-delay N]\n"
     "      [--late-limit MIN] [--wake] [--notify]\n"
     "      [--protect] [--force] [--no-popup] [--paused]\n"
     "  add --text TEXT [--now \"DATE TIME\"]\n"
     "      a reminder said in one line of Chinese (\"后天下午3点半看牙医，提前1小时\")",
     nullptr},
    {"parse",
     "parse [--now \"DATE TIME\"] TEXT\n"
     "      the add options that would store the reminder TEXT says; stores nothing",
     &RunParseCommand},
    {"delete", "delete ID", nullptr},
    {"on", "on DATE", &RunOnCommand},
    {"fire", "fire --from \"DATE TIME\" --to \"DATE TIME\"", &RunFireCommand},
    {"export", "export --format ics|csv FILE", nullptr},
    {"import", "import FILE", nullptr},
    {"show", "show", nullptr},
    {"today", "today", nullptr},
    {"sync",
     "sync [--url URL --user NAME] [--password-stdin] [--trust-fingerprint SHA256]\n"
     "      two-way sync of the reminders with a CalDAV calendar collection; --url and --user\n"
     "      set the account up (kept once the server took it), the password read from standard\n"
     "      input goes to the desktop's secret store; the running program syncs when it runs",
     nullptr},
    {"workday", "workday [DATE...]\n  workday --import FILE", &RunWorkdayCommand},
    {"wake",
     "wake\n"
     "      when the program would wake the computer next (a minute before the reminder) and\n"
     "      for which reminder, or none; and why it cannot, if the quellora file beside this\n"
     "      command lacks cap_wake_alarm (read from its security.capability attribute; run as\n"
     "      root it needs none) or the system has no wake alarm",
     &RunWakeCommand},
};

// A command that a word of its arguments sends to quellora-cli-full: an import of a holiday table
// reads the calendar formats.
bool HandsOn(const QString &name, const QStringList &args) {
  // Only the word --import anywhere in the arguments matters, so "workday --import FILE" goes to
  // `other` while plain "workday" stays here.
  return name == QLatin1String("workday") && args.contains(QLatin1String("--import"));
}

}  // namespace

int RunHelpCommand(const CliContext &) {
  std::fputs("usage: quellora-cli [--home DIR] COMMAND [ARGS]\ncommands:\n", stdout);
  for (const Command &command : kCommands) {
    // The synopsis is printed with an explicit length because a string_view carries no guarantee
    // of a terminating null.
    std::fprintf(stdout, "  %.*s\n", static_cast<int>(command.synopsis.size()),
                 command.synopsis.data());
  }
  return 0;
}

int RunCli(int argc, char *argv[], OtherCommand other) {
  // No application object: a command needs neither an event loop nor plugins, and setting one
  // up costs more than some commands themselves. Arguments are UTF-8, as Qt takes every
  // locale's text here.
  QStringList words;
  for (int i = 1; i < argc; ++i) {
    // A stateless decoder is made for each argument, so an error in one word cannot carry over to
    // the next.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    words << decode(QByteArrayView(argv[i]));
    // Bytes that are no text would be stored as replacement characters without a word.
    if (decode.hasError()) {
      const QString &word = words.last();
      // The message blames the option when it can. "--x=bad" names --x, a bad word right after
      // "--x" names --x, and otherwise it says "argument N". Because words[k] holds argv[k+1],
      // words[i-2] is the word before this one.
      const QString of = word.startsWith(QLatin1String("--")) && word.contains(u'=')
                             ? word.section(u'=', 0, 0)
                         : i > 1 && words[i - 2].startsWith(QLatin1String("--"))
                             ? words[i - 2]
                             : QStringLiteral("argument %1").arg(i);
      std::fprintf(stderr, "quellora-cli: the value of %s is not valid UTF-8 text: '%s'\n",
                   of.toLocal8Bit().constData(), word.toLocal8Bit().constData());
      return 2;
    }
  }
  CliContext context;
  bool homeGiven = false;
  // --home is accepted before or after the command, once: of two homes, either would be a guess.
  for (qsizetype i = 0; i < words.size();) {
    const bool separate = words[i] == QLatin1String("--home");
    if (!separate && !words[i].startsWith(QLatin1String("--home="))) {
      ++i;
      continue;
    }
    if (homeGiven) {
      std::fputs("quellora-cli: --home is given twice\n", stderr);
      return 2;
    }
    if (separate && i + 1 >= words.size()) {
      std::fputs("quellora-cli: --home needs a folder\n", stderr);
      return 2;
    }
    // mid(7) drops the seven characters of "--home=", so "--home=/data" gives "/data".
    context.homeOption = separate ? words[i + 1] : words[i].mid(7);
    homeGiven = true;
    words.remove(i, separate ? 2 : 1);
  }
  // The folder is checked only when one was given. An empty problem text means the folder is
  // acceptable.
  if (const QString problem = homeGiven ? HomeOptionProblem(context.homeOption) : QString();
      !problem.isEmpty()) {
    std::fprintf(stderr, "quellora-cli: %s\n", problem.toUtf8().constData());
    return 2;
  }
  if (words.isEmpty() || words.first() == QLatin1String("--help") ||
      words.first() == QLatin1String("-h")) {
    RunHelpCommand(context);
    // Running with no command at all prints help and exits with 2, while an explicit --help or -h
    // exits with 0.
    return words.isEmpty() ? 2 : 0;
  }
  const QString name = words.takeFirst();
  context.args = words;
  for (const Command &command : kCommands) {
    if (name == QLatin1String(command.name.data(), static_cast<qsizetype>(command.name.size()))) {
      // A row with no handler, or a word that HandsOn picks out, is passed to `other` along with
      // the raw argv.
      return command.run != nullptr && !HandsOn(name, context.args) ? command.run(context)
                                                                    : other(name, context, argv);
    }
  }
  std::fprintf(stderr, "quellora-cli: unknown command '%s' (see quellora-cli help)\n",
               name.toLocal8Bit().constData());
  return 2;
}

}  // namespace quellora::cli
