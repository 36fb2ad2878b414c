#include "common/DateTime.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

TEST(DateTime, PartsRoundTrip) {
  const DateTime t = DateTime::FromParts(2024, 2, 29, 13, 5, 9);
  EXPECT_EQ(t.Year(), 2024);
  EXPECT_EQ(t.Month(), 2);
  EXPECT_EQ(t.Day(), 29);
  EXPECT_EQ(t.Hour(), 13);
  EXPECT_EQ(t.Minute(), 5);
  EXPECT_EQ(t.Second(), 9);
}

}  // namespace
}  // namespace quellora
