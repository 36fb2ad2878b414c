#pragma once

#include "common/Home.h"
#include "maintenance/DataSetHost.h"

#include <QObject>

namespace quellora {

class ProgramData;
class TickPause;

// The program's data sets as a restore and the conversion reach them: each closed and opened
// again through the part that keeps it open, the reminders with the reminder tick stopped.
class ProgramDataSets final : public QObject, public DataSetHost {
  Q_OBJECT
 public:
  ProgramDataSets(ProgramData &data, const HomePaths &paths, TickPause &tickPause);

  QString HomeFolder() const override;
  QString LiveFile(DataSet set) const override;
  QString LiveDigest(DataSet set) override;
  bool ReopenAround(DataSet set, const std::function<void()> &replace) override;
  void ChangeReminders(const std::function<void()> &change) override;

 signals:
  // The reminders were loaded afresh: the reminder list fills itself again.
  void RemindersReloaded();

 private:
  ProgramData &data_;
  HomePaths paths_;
  TickPause &tickPause_;
};

}  // namespace quellora
