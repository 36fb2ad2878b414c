#include "RecordingDialogService.h"
#include "reminderui/ReminderDeletion.h"

#include <gtest/gtest.h>

namespace quellora {
namespace {

// A list of ten rows carrying ids 100..109, and a store that can be told to fail on an id.
struct FakeList {
  std::vector<qint64> rows;
  std::vector<qint64> deleted;
  qint64 failOn = -1;

  FakeList() {
    for (int i = 0; i < 10; ++i) rows.push_back(100 + i);
  }
  ReminderDeletionSteps Steps() {
    return {[this](int row) { return rows.at(static_cast<size_t>(row)); },
            [this](qint64 id) {
              if (id == failOn) return false;
              deleted.push_back(id);
              return true;
            },
            [this](int row) { rows.erase(rows.begin() + row); }};
  }
};

TEST(ReminderDeletionTest, DeletesExactlyTheSelectedReminders) {
  FakeList list;
  RecordingDialogService dialogs;
  // Rows 2, 5 and 7 are found at 2, 4 and 5 as the earlier ones go.
  EXPECT_EQ(DeleteSelectedReminders({7, 2, 5}, list.Steps(), dialogs), 3);
  EXPECT_EQ(list.deleted, (std::vector<qint64>{102, 105, 107}));
  EXPECT_EQ(list.rows, (std::vector<qint64>{100, 101, 103, 104, 106, 108, 109}));
  EXPECT_TRUE(dialogs.Entries().isEmpty());
}

TEST(ReminderDeletionTest, StopsAtTheFirstFailure) {
  FakeList list;
  list.failOn = 105;
  RecordingDialogService dialogs;
  EXPECT_EQ(DeleteSelectedReminders({2, 5, 7}, list.Steps(), dialogs), 1);
  EXPECT_EQ(list.deleted, (std::vector<qint64>{102}));
  EXPECT_EQ(list.rows.size(), 9u);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("删除提醒失败！")});
}

}  // namespace
}  // namespace quellora
