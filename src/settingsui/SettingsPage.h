#pragma once

#include "settingsui/SyncSection.h"
#include "widgets/PageFrameWidget.h"

#include <QHash>
#include <QRect>

#include <optional>

class QLabel;

namespace quellora {

class Autostart;
class DialogService;
class FileDialogs;
class HolidayImporter;
class IconSwitch;
class SettingsFlags;
class SkinButton;
class SkinPainter;
struct SettingKey;

// The settings page (高级设置框): the check boxes of the program's options. Each click takes
// effect at once. The rows of the automatic shutdown and the backup row are widgets of their own
// that sit in the two areas this page keeps free for them.
class SettingsPage : public PageFrameWidget {
  Q_OBJECT
 public:
  struct Wiring {
    SettingsFlags &flags;
    Autostart &autostart;
    IconSwitch &icon;
    SkinPainter &painter;
  };

  SettingsPage(Wiring wiring, QWidget *parent);

  // What the import of a holiday table (导入节假日按钮) asks the file with, imports it into and
  // tells the user through.
  struct HolidayImportWiring {
    HolidayImporter &importer;
    FileDialogs &files;
    DialogService &dialogs;
  };
  // Adds the button, between the shutdown rows and the backup row.
  void AddHolidayImport(HolidayImportWiring wiring);
  static constexpr QRect kHolidayButtonArea{24, 230, 96, 24};

  // The 同步 button and the last sync's summary, beside the holiday import; the button opens the
  // section of the calendar account.
  void AddSync(SyncSection::Wiring wiring);
  static constexpr QRect kSyncArea{130, 230, 325, 24};
  SyncSection *OpenSync();

  // The two rows of the automatic shutdown, below the check boxes.
  static constexpr QRect kShutdownRowsArea{8, 162, 445, 60};
  // The backup and restore row at the foot, with the password bar that lies over it.
  static constexpr QRect kBackupArea{3, 262, 455, 34};
  void PlaceShutdownRows(QWidget *rows);
  void PlaceBackupRow(QWidget *row);

  // A click on the box of that name; what a mouse click on it does.
  void ClickBox(const QString &name);
  // Colours of the page itself, after a skin change.
  void ApplySkin();

 protected:
  // The skin may have changed while the page was away.
  void showEvent(QShowEvent *event) override;

 signals:
  // 今日置顶选择框 changed: an open today window follows at once.
  void TodayOnTopChanged(bool onTop);

 private:
  SkinButton *AddBox(const char *name, const char *label, int x, int y, int width, bool checked);
  bool IsTicked(const QString &name) const;
  void SetTicked(const QString &name, bool ticked);
  void FlipFlag(const QString &name, const SettingKey &key);
  void ClickAutostart();
  void ClickHideIcon();
  void ImportHolidays(const HolidayImportWiring &wiring);

  Wiring wiring_;
  QHash<QString, SkinButton *> boxes_;
  QWidget *shutdownArea_ = nullptr;
  QWidget *backupArea_ = nullptr;
  std::optional<SyncSection::Wiring> sync_;
  QLabel *syncSummary_ = nullptr;
  SyncSection *syncSection_ = nullptr;
};

}  // namespace quellora
