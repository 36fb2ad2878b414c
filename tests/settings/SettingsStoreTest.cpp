#include "settings/SettingsStore.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

TEST(SettingsStore, MissingFileReadsEmpty) {
  SettingsStore store(test::FreshFolder() + QStringLiteral("/config.ini"));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("gjsz"), QStringLiteral("mmtjxz")), QString());
  EXPECT_TRUE(
      store.WriteSetting(QStringLiteral("gjsz"), QStringLiteral("mmtjxz"), QStringLiteral("1")));
  EXPECT_EQ(store.ReadSetting(QStringLiteral("gjsz"), QStringLiteral("mmtjxz")),
            QStringLiteral("1"));
}

}  // namespace
}  // namespace quellora
