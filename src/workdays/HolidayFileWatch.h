#pragma once

#include "workdays/HolidayFile.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <optional>

namespace quellora {

class WorkCalendar;

// Keeps a calendar's imported years in step with holidays.tsv while the program runs. An import
// from the command line puts a new file in place by a rename, which ends a watch on the old
// file, so the folder is watched as well; each change of the folder is looked at after a short
// pause and the file read again only when it is another file or was written since. A file that
// cannot be read or is damaged leaves the calendar with the years it had.
class HolidayFileWatch : public QObject {
  Q_OBJECT
 public:
  HolidayFileWatch(const QString &path, WorkCalendar &calendar, QObject *parent = nullptr);

  // Reads the file into the calendar (the built-in table alone when it cannot be used) and starts
  // watching it. The problem of a file that was not taken.
  std::optional<HolidayTableProblem> LoadAndWatch();

 signals:
  // The calendar took the years of a changed file.
  void Reloaded();

 private:
  struct Stamp {
    bool exists = false;
    qint64 device = 0, inode = 0, size = 0, modifiedNs = 0, changedNs = 0;
    friend bool operator==(const Stamp &, const Stamp &) = default;
  };
  Stamp StampNow() const;
  void Watch();
  void Look();

  HolidayFile file_;
  WorkCalendar &calendar_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  Stamp read_;
};

}  // namespace quellora
