#pragma once

#include "db/DatabaseFiles.h"
#include "maintenance/OldDataConversion.h"
#include "widgets/PageFrameWidget.h"

class QFrame;
class QLabel;

namespace quellora {

class DialogService;

// The conversion page 转换数据框: a frame for each data set whose files of the earlier version
// lie in the home, with its backup, convert and retire buttons, and the status label shown while
// records are converted.
class ConversionPage : public PageFrameWidget, public ConversionProgress {
  Q_OBJECT
 public:
  ConversionPage(OldDataConversion &conversion, DialogService &dialogs, QWidget *parent);

  // Shows the frame of every data set whose old data file lies in `home`; true when any does
  // (the main window then opens on this page).
  bool DetectOldData(const QString &home);

  void BackupOldData(DataSet set);
  void ConvertOldData(DataSet set);
  void RetireOldData(DataSet set);

  // ConversionProgress
  void SetConverting(bool converting) override;

 signals:
  // The last frame is gone: the reminder list takes the page's place.
  void ListPageRequested();

 private:
  // Every button first: while records are being converted nothing else may start.
  bool Busy();
  void FinishOldDataStep(DataSet set);
  QFrame *FrameOf(DataSet set) const;

  OldDataConversion &conversion_;
  DialogService &dialogs_;
  QLabel *status_;
  QFrame *frames_[3];
};

}  // namespace quellora
