/*
 * Tests LinuxClockChangeWatch in two parts. The first is a timerfd on CLOCK_REALTIME, armed at an
 * absolute far moment with cancel-on-set, whose reads report a setting of the clock. The second is
 * a watch on the zone file that reports each change of the zone. /proc fdinfo and timerfd_gettime
 * show how the descriptor is armed. An injected read function decides each read's result, so the
 * clock is never really set.
 */
#include "platform/LinuxClockChangeWatch.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quellora {
namespace {

// Fifty years in seconds, leap days ignored. A timer with more time left than this counts as armed
// at the far moment.
constexpr time_t kFiftyYears = 50LL * 365 * 24 * 3600;

// A line of the kernel's description of an open descriptor, e.g. "settime flags".
QString FdInfo(int fd, const QString &field) {
  QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
  if (!info.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray &line : info.readAll().split('\n')) {
    const qsizetype colon = line.indexOf(':');
    // The field name is the part before the first colon, trimmed. A line with the colon at
    // position 0 is skipped.
    if (colon > 0 && QString::fromLatin1(line.left(colon)).trimmed() == field) {
      return QString::fromLatin1(line.mid(colon + 1)).trimmed();
    }
  }
  return {};
}

itimerspec TimeLeft(int fd) {
  itimerspec left{};
  // timerfd_gettime reports the time left from now, even for an absolute timer.
  EXPECT_EQ(::timerfd_gettime(fd, &left), 0);
  return left;
}

// The clock itself is never set here: the timer is made to expire, and the read that follows
// reports what a setting of the clock would have made it report.
TEST(LinuxClockChangeWatch, WaitsOnTheWallClockUntilItIsSet) {
  LinuxClockChangeWatch watch(QString{});
  ASSERT_TRUE(watch.Watch([] {}, [] {}));
  const int fd = watch.TimerDescriptor();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(FdInfo(fd, QStringLiteral("clockid")), QString::number(CLOCK_REALTIME));
  // fdinfo prints the settime flags in octal, hence base 8.
  EXPECT_EQ(FdInfo(fd, QStringLiteral("settime flags")).toInt(nullptr, 8),
            TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET);
  const itimerspec left = TimeLeft(fd);
  EXPECT_GT(left.it_value.tv_sec, kFiftyYears);
  EXPECT_EQ(left.it_interval.tv_sec, 0);
}

TEST(LinuxClockChangeWatch, ReportsASettingAndWaitsAgain) {
  struct Case {
    const char *what;
    int readResult;
    int settingsReported;
    bool waitsAgain;
  };
  // readResult is what the injected read returns. ECANCELED is what a timer cancelled by a clock
  // setting gives, 0 a plain expiry, and EAGAIN an empty read. Only the first reports a setting,
  // and only the first two arm the timer again.
  const Case cases[] = {
      {"clock set", ECANCELED, 1, true},
      {"far moment reached", 0, 0, true},
      {"nothing to read after all", EAGAIN, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int reads = 0;
    LinuxClockChangeWatch watch(QString{}, [&](int fd) {
      std::uint64_t expirations = 0;
      EXPECT_EQ(::read(fd, &expirations, sizeof expirations), 8);
      ++reads;
      return c.readResult;
    });
    int settings = 0;
    ASSERT_TRUE(watch.Watch([&] { ++settings; }, [] {}));
    const int fd = watch.TimerDescriptor();
    itimerspec soon{};
    // A relative one-nanosecond timer replaces the far arm, so the watch reads at once.
    soon.it_value.tv_nsec = 1;
    ASSERT_EQ(::timerfd_settime(fd, 0, &soon, nullptr), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return reads > 0; }, 5000));
    // The extra wait after the first read would catch a second read or a second setting.
    QTest::qWait(50);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(settings, c.settingsReported);
    EXPECT_EQ(TimeLeft(fd).it_value.tv_sec > kFiftyYears, c.waitsAgain);
    EXPECT_EQ(FdInfo(fd, QStringLiteral("settime flags")).toInt(nullptr, 8),
              c.waitsAgain ? TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET : 0);
  }
}

bool Link(const QString &target, const QString &link) {
  // The link is made beside the path and renamed over it, so the path never goes missing, as when
  // a system replaces its zone link.
  const QString fresh = link + QStringLiteral(".new");
  return QFile::link(target, fresh) && ::rename(qPrintable(fresh), qPrintable(link)) == 0;
}

bool Write(const QString &path, const QByteArray &content) {
  QFile file(path);
  // Truncates before writing; empty content counts as a failure.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) > 0;
}

// The zone changes the ways a system changes it: a new link put in place of the old one, a
// copied zone file in place of the link, and that file rewritten in place. Other files of the
// folder changing is no change of zone.
TEST(LinuxClockChangeWatch, NoticesEachChangeOfTheZoneFileAndNothingElse) {
  const QString folder = test::FreshFolder(QStringLiteral("zone"));
  const QString zoneFile = folder + QStringLiteral("/localtime");
  ASSERT_TRUE(Write(folder + QStringLiteral("/Tokyo"), "TZif tokyo"));
  ASSERT_TRUE(Write(folder + QStringLiteral("/Berlin"), "TZif berlin"));
  ASSERT_TRUE(QFile::link(folder + QStringLiteral("/Tokyo"), zoneFile));

  LinuxClockChangeWatch watch(zoneFile);
  int changes = 0;
  watch.Watch([] {}, [&] { ++changes; });

  // A write to another file in the same folder must not count as a change.
  ASSERT_TRUE(Write(folder + QStringLiteral("/hostname"), "desk"));
  QTest::qWait(300);
  EXPECT_EQ(changes, 0);

  ASSERT_TRUE(Link(folder + QStringLiteral("/Berlin"), zoneFile));
  EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000));

  ASSERT_TRUE(Write(zoneFile + QStringLiteral(".new"), "TZif copy of tokyo"));
  ASSERT_EQ(::rename(qPrintable(zoneFile + QStringLiteral(".new")), qPrintable(zoneFile)), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000));

  QTest::qWait(100);
  ASSERT_TRUE(Write(zoneFile, "TZif rewritten"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 3; }, 5000));
  // The extra wait checks that the one rewrite was reported only once.
  QTest::qWait(300);
  EXPECT_EQ(changes, 3);
}

TEST(LinuxClockChangeWatch, TakesTheZoneFileFromTz) {
  const struct {
    QByteArray tz;
    QString file;
  } cases[] = {
      {"", QStringLiteral("/etc/localtime")},
      {":/usr/share/zoneinfo/Asia/Tokyo", QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo")},
      {"/etc/localtime", QStringLiteral("/etc/localtime")},
      {"Asia/Shanghai", QString()},
      {":Europe/Berlin", QString()},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(LinuxClockChangeWatch::ZoneFileFor(c.tz), c.file) << c.tz.constData();
  }
}

}  // namespace
}  // namespace quellora
