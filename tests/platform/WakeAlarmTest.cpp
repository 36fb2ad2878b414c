/*
 * Checks TimerfdWakeAlarm, which makes its timer through a function it is given. The first case
 * hands it the real timerfd_create, records the descriptor, and reads the kernel's view of that
 * timer from /proc/self/fdinfo: its clock, its flags and that it closes with the object. The
 * second case hands it a function that fails with a chosen errno and checks the user message and
 * that every call then does nothing.
 */
#include "platform/TimerfdWakeAlarm.h"

#include <gtest/gtest.h>
#include <QFile>

#include <fcntl.h>
#include <sys/timerfd.h>

#include <cerrno>

namespace quellora {
namespace {

// The allowed gap in milliseconds between the moment asked for and the moment ArmedFor reads back.
constexpr qint64 kReadBackToleranceMs = 50;

// fdinfo lines look like "field: value". This returns the trimmed value, or an empty string when
// the file or the field is missing.
QString FdInfo(int fd, const QByteArray &field) {
  QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
  if (!info.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray &line : info.readAll().split('\n')) {
    if (line.startsWith(field + ':'))
      return QString::fromLatin1(line.mid(field.size() + 1)).trimmed();
  }
  return {};
}

// Arms the real alarm of this machine, always for a day or more ahead, and takes it back with
// the alarm object: no alarm may outlive the test.
TEST(TimerfdWakeAlarm, ArmsRearmsAndDisarmsAsTheSystemReadsItBack) {
  int made = -1;
  {
    TimerfdWakeAlarm alarm([&](int clockId, int flags) {
      // The descriptor is kept outside the alarm so the test can inspect it and, later, check that
      // it was closed.
      made = ::timerfd_create(clockId, flags);
      return made;
    });
    QString why;
    // Skipped where the machine cannot make such a timer, for example without the right to wake
    // it.
    if (!alarm.Available(&why)) GTEST_SKIP() << why.toStdString();
    ASSERT_GE(made, 0);
    EXPECT_EQ(FdInfo(made, "clockid"), QString::number(CLOCK_REALTIME_ALARM));
    EXPECT_FALSE(alarm.ArmedFor().has_value());

    const QDateTime now = QDateTime::currentDateTime();
    // All three moments lie a day or more ahead, so the alarm never fires. Moving later and then
    // back earlier checks that each Arm replaces the last.
    for (const QDateTime &moment : {now.addDays(1), now.addDays(2).addSecs(-30), now.addDays(1)}) {
      ASSERT_TRUE(alarm.Arm(moment));
      // fdinfo prints the settime flags in octal, hence base 8.
      EXPECT_EQ(FdInfo(made, "settime flags").toInt(nullptr, 8), TFD_TIMER_ABSTIME);
      const std::optional<QDateTime> armed = alarm.ArmedFor();
      ASSERT_TRUE(armed.has_value());
      EXPECT_NEAR(static_cast<double>(armed->toMSecsSinceEpoch()),
                  static_cast<double>(moment.toMSecsSinceEpoch()), kReadBackToleranceMs);
    }
    alarm.Disarm();
    EXPECT_FALSE(alarm.ArmedFor().has_value());
    // Armed again just before the object goes, to show that an armed timer is closed too.
    ASSERT_TRUE(alarm.Arm(now.addDays(1)));
  }
  // Gone with the object, armed or not.
  EXPECT_EQ(::fcntl(made, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(TimerfdWakeAlarm, SaysWhyItCannotWakeTheComputer) {
  const struct {
    int error;
    QString why;
  } cases[] = {
      {EPERM, QStringLiteral("需要 CAP_WAKE_ALARM 权限才能唤醒电脑：请用安装包安装，或以 setcap "
                             "cap_wake_alarm+ep 授予本程序。")},
      {EINVAL, QStringLiteral("系统不支持定时唤醒电脑（Invalid argument）。")},
  };
  for (const auto &c : cases) {
    TimerfdWakeAlarm alarm([&](int, int) {
      // errno is set before returning -1, as a failing timerfd_create would leave it.
      errno = c.error;
      return -1;
    });
    QString why;
    EXPECT_FALSE(alarm.Available(&why));
    EXPECT_EQ(why, c.why);
    // Without a timer, Arm fails, nothing reads back as armed, and Disarm is harmless.
    EXPECT_FALSE(alarm.Arm(QDateTime::currentDateTime().addDays(1)));
    EXPECT_FALSE(alarm.ArmedFor().has_value());
    alarm.Disarm();
  }
}

}  // namespace
}  // namespace quellora
