/*
 * Only checks that the program version string is not empty.
 */
#include "common/Version.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Version, IsSet) { EXPECT_GT(std::strlen(quellora::kProgramVersion), 0u); }
