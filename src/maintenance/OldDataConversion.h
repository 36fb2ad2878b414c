#pragma once

#include "db/DatabaseFiles.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace quellora {

class Clock;
class DataSetHost;
class DialogService;
class FileDialogs;
class LunarCalendar;
class ReminderStore;
struct OldExport;

// The files an earlier version left in the home for one data set.
struct OldDataFiles {
  QString dataFile;     // txwj.ctx, txlsj.edb, ksjs.edb
  QString memoFile;     // txwj.EDT, …
  QString retiredData;  // txwj1.ctx, …
  QString retiredMemo;  // txwj1.EDT, …
  QString exportFile;   // txwj.csv, …: the records exported beside the old file
};
OldDataFiles OldDataFilesOf(const QString &home, DataSet set);

// The frame of the conversion page that offers a data set's old files (恢复旧版提醒数据框, …).
QString OldDataFrameName(DataSet set);

// The data sets whose old data file lies in the home, in the order of the conversion page.
std::vector<DataSet> DetectOldData(const QString &home);

// The old-data backup file: "3.2", the separator "※▓" in GBK, the data file, the separator
// again, the memo file (empty when missing). No header or lengths besides.
QByteArray OldDataBackupBytes(const QByteArray &dataFile, const QByteArray &memoFile);

// Shows and hides the conversion page's status label while records are converted.
class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;
  virtual void SetConverting(bool converting) = 0;
};

enum class ConversionOutcome {
  Stopped,  // a question answered no, or the old file is gone: nothing happened
  // Some record could not be read or stored: nothing was converted, the old files stay and are
  // offered again
  Kept,
  Finished,  // every record converted and the old files retired, or tried to be
};

// The conversion page's work: backing the old files up, converting their exported records into
// the three data sets, and retiring the old files so that they are not offered again.
class OldDataConversion {
 public:
  OldDataConversion(const QString &home, ReminderStore &reminders, SharedDatabases &shared,
                    const LunarCalendar &calendar, const Clock &clock, DataSetHost &host,
                    DialogService &dialogs, FileDialogs &fileDialogs);

  bool BackupOldData(DataSet set);
  ConversionOutcome ConvertOldData(DataSet set, ConversionProgress &progress);
  // True when the old files were retired (the page then ends the data set's step).
  bool RetireOldData(DataSet set);

 private:
  // A record of the export that could not be stored: its line in the file and why.
  struct Refusal {
    int line = 0;
    QString reason;
  };
  // What storing the records came to: all of them, or none.
  struct Tally {
    std::vector<Refusal> refused;  // when not empty, nothing was stored
    QString failure;               // a reason that holds for the whole file, else empty
    bool Refused() const { return !refused.empty() || !failure.isEmpty(); }
  };
  static Tally StoreAll(DbConnection &connection, const OldExport &records,
                        const std::function<bool(const QStringList &record)> &add);
  QString RefusalNotice(DataSet set, const QString &exportName, const Tally &tally) const;
  Tally ConvertOldReminders(const OldExport &records);
  Tally ConvertOldContacts(const OldExport &records);
  Tally ConvertOldNotes(const OldExport &records);
  bool RetireFiles(DataSet set);

  QString home_;
  ReminderStore &reminders_;
  SharedDatabases &shared_;
  const LunarCalendar &calendar_;
  const Clock &clock_;
  DataSetHost &host_;
  DialogService &dialogs_;
  FileDialogs &fileDialogs_;
};

}  // namespace quellora
