#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliStore.h"
#include "common/Clock.h"
#include "platform/TimerfdWakeAlarm.h"
#include "reminders/WakeAlarmPlanner.h"

#include <QFile>

#include <sys/timerfd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>

namespace quellora::cli {
namespace {

constexpr int kWakeAlarmCapability = 35;  // CAP_WAKE_ALARM
constexpr std::uint32_t kCapRevisionMask = 0xFF000000U;
constexpr std::uint32_t kCapRevision1 = 0x01000000U;
constexpr std::uint32_t kCapEffective = 0x000001U;

std::uint32_t LittleEndianWord(const std::array<unsigned char, 24> &bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Whether the file's capability attribute grants the wake alarm on exec: the capability in its
// permitted set, and the effective flag set (as `setcap cap_wake_alarm+ep` leaves it).
bool FileGrantsWakeAlarm(const QString &path) {
  std::array<unsigned char, 24> bytes{};
  const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), "security.capability",
                                  bytes.data(), bytes.size());
  // The first revision has room for capabilities 0 to 31 only.
  if (size < 20) return false;
  const std::uint32_t magic = LittleEndianWord(bytes, 0);
  if ((magic & kCapRevisionMask) == kCapRevision1 || (magic & kCapEffective) == 0) return false;
  const std::uint32_t permittedHigh = LittleEndianWord(bytes, 12);
  return (permittedHigh >> (kWakeAlarmCapability - 32) & 1U) != 0;
}

// The wake alarm's own wording for a refusal with `error`.
QString AlarmReason(int error) {
  TimerfdWakeAlarm alarm([error](int, int) {
    errno = error;
    return -1;
  });
  QString why;
  static_cast<void>(alarm.Available(&why));
  return why;
}

// The program beside this command: the running file's folder, not argv[0].
QString ProgramBeside() {
  std::array<char, PATH_MAX> self{};
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return {};
  QByteArray folder(self.data(), length);
  folder.truncate(folder.lastIndexOf('/') + 1);
  return QFile::decodeName(folder + "quellora");
}

// Why the program could not arm the alarm; nothing when it can. The system's support is tried
// here (an alarm timer is refused for want of support regardless of rights); the right is the
// program file's capability, or root's, as this command runs.
std::optional<QString> WhyTheProgramCannotWake() {
  const int fd = ::timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
  } else if (errno != EPERM) {
    return AlarmReason(errno);
  }
  if (::geteuid() == 0 || FileGrantsWakeAlarm(ProgramBeside())) return std::nullopt;
  return AlarmReason(EPERM);
}

}  // namespace

int RunWakeCommand(const CliContext &context) {
  if (!context.args.isEmpty()) return Usage(QStringLiteral("usage: wake"));
  SystemClock clock;
  CliStore cli(clock);
  int code = 0;
  if (!cli.OpenToRead(context, &code) || !cli.Load(&code)) return code;
  const std::optional<PlannedWake> next =
      WakeAlarmPlanner::NextWake(cli.store, clock.Now().TotalSeconds());
  if (!next) {
    Print(stdout, QStringLiteral("none"));
  } else {
    const QString text =
        cli.store.IsProtected(next->id) ? QStringLiteral("******") : cli.store.ContentOf(next->id);
    Print(stdout, QStringLiteral("%1\t%2\t%3")
                      .arg(FormatDateTime(DateTime::FromTotalSeconds(next->wakeAt)))
                      .arg(next->id)
                      .arg(OneLine(text)));
  }
  if (const std::optional<QString> why = WhyTheProgramCannotWake()) {
    Print(stdout, QStringLiteral("cannot wake the computer: ") + *why);
  }
  return 0;
}

}  // namespace quellora::cli
