#include "platform/Uptime.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quellora {
namespace {

// /proc/uptime counts from the same boot clock, in seconds with two decimals.
TEST(BootClockUptime, AgreesWithTheKernelsUptime) {
  QFile file(QStringLiteral("/proc/uptime"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const qint64 before = BootClockUptime().Milliseconds();
  const double kernelSeconds = file.readAll().split(' ').value(0).toDouble();
  const qint64 after = BootClockUptime().Milliseconds();
  ASSERT_GT(kernelSeconds, 0.0);
  EXPECT_LE(before, after);
  EXPECT_NEAR(static_cast<double>(after) / 1000.0, kernelSeconds, 1.0);
}

}  // namespace
}  // namespace quellora
