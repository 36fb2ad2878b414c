#pragma once

#include "db/DatabaseFiles.h"

#include <QString>

#include <functional>

namespace quellora {

// What a restore needs from the program that keeps the three data sets open for its run.
class DataSetHost {
 public:
  virtual ~DataSetHost() = default;
  // The home folder the program runs on.
  virtual QString HomeFolder() const = 0;
  // The data set's database file as the program opened it.
  virtual QString LiveFile(DataSet set) const = 0;
  // The lock-password digest the open data set holds ("" when it is closed or gives none).
  virtual QString LiveDigest(DataSet set) = 0;
  // Closes the data set's connection, runs `replace` on its file and opens the file again:
  // the address book and the notebook with their cursors attached, the reminders with the
  // reminder tick stopped meanwhile, then loaded and listed. Answers whether it opened.
  virtual bool ReopenAround(DataSet set, const std::function<void()> &replace) = 0;
  // Runs `change` on the reminders with the reminder tick stopped, then loads them afresh,
  // refills the reminder list and runs one tick at once.
  virtual void ChangeReminders(const std::function<void()> &change) = 0;
};

}  // namespace quellora
