#pragma once

#include "ReminderSyncFixtures.h"
#include "TestCalendars.h"
#include "TestDates.h"
#include "common/Clock.h"
#include "db/DatabaseFiles.h"
#include "lunar/LunarCalendar.h"
#include "reminders/ReminderStore.h"
#include "sync/ReminderSync.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace quellora::test {

// One home's reminder file, synced with a collection.
class Home {
 public:
  explicit Home(const LunarCalendar &lunar) : lunar_(lunar) {
    path_ = dir_.filePath(QStringLiteral("tx.dat"));
    QString error;
    EXPECT_TRUE(WriteDatabaseTemplate(DataSet::Reminders, path_, QString(), &error))
        << error.toStdString();
  }

  int Add(ReminderRecord r) {
    r.id = 0;
    Store store(*this);
    EXPECT_TRUE(store->Save(r)) << store->LastErrorText().toStdString();
    return r.id;
  }
  void Change(int id, const std::function<void(ReminderRecord &)> &change) {
    Store store(*this);
    ReminderRecord r = store->Table().ReadById(id, kUseSave | kUseById).value();
    change(r);
    r.txbt = ReminderTitleOf(r.txnr);
    EXPECT_TRUE(store->Save(r));
  }
  void Delete(int id) {
    Store store(*this);
    EXPECT_TRUE(store->Delete(id));
  }
  // Every reminder, whole, in the order of their texts.
  std::vector<ReminderRecord> All() {
    Store store(*this);
    EXPECT_TRUE(store->Load());
    std::vector<ReminderRecord> all;
    // Read whole: a load keeps neither the kind nor the title.
    for (const ReminderRecord &listed : store->Records()) {
      all.push_back(store->Table().ReadById(listed.id, kUseSave | kUseById | kUseLoad).value());
    }
    std::sort(all.begin(), all.end(),
              [](const ReminderRecord &a, const ReminderRecord &b) { return a.txnr < b.txnr; });
    return all;
  }
  QStringList Texts() {
    QStringList texts;
    for (const ReminderRecord &r : All()) texts << r.txnr;
    return texts;
  }
  int IdOf(const QString &text) {
    for (const ReminderRecord &r : All()) {
      if (r.txnr == text) return r.id;
    }
    ADD_FAILURE() << "no reminder " << text.toStdString();
    return 0;
  }

  SyncReport Sync(RemoteCollection &remote, int fetchBatch = 100, const QString &url = {}) {
    SyncOptions options = options_;
    options.fetchBatch = fetchBatch;
    if (!url.isEmpty()) options.collectionUrl = url;
    return SyncReminderFile(path_, remote, options, CalendarsOf(lunar_), clock_);
  }

  const QString &path() const { return path_; }
  ManualClock &clock() { return clock_; }
  // What every sync of this home is given: the collection, where the anchor lives, how lunar
  // reminders travel.
  SyncOptions &options() { return options_; }

  // The store a change is made through: the program's, opened for the change.
  class Store {
   public:
    explicit Store(Home &home) : store_(home.clock_, CalendarsOf(home.lunar_)) {
      EXPECT_TRUE(store_.Open(QString(), home.path_)) << store_.LastErrorText().toStdString();
    }
    ReminderStore *operator->() { return &store_; }

   private:
    ReminderStore store_;
  };

 private:
  const LunarCalendar &lunar_;
  QTemporaryDir dir_;
  QString path_;
  ManualClock clock_{At("2025-03-01 12:00:00")};
  SyncOptions options_;
};

// The two homes hold the same reminders, every column a save writes, paired by their texts.
inline void ExpectSameReminders(Home &a, Home &b) {
  const std::vector<ReminderRecord> left = a.All(), right = b.All();
  ASSERT_EQ(left.size(), right.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    EXPECT_EQ(SavedDifferences(left[i], right[i]).join(u'\n').toStdString(), "")
        << left[i].txnr.toStdString();
  }
}

}  // namespace quellora::test
