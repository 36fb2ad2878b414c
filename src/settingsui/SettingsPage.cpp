/*
 * Builds the settings page's check boxes and routes each click to what it changes. Every box is
 * registered in boxes_ under its object name. ClickBox dispatches on that name: the autostart and
 * hide-icon boxes go to their own services, and every other box flips a flag in SettingsFlags. A
 * box's tick is read and set through SkinPainter on the window, never kept on the button. The
 * holiday import, the sync button and the rows placed in the shutdown and backup areas are added
 * by callers after construction.
 */
#include "settingsui/SettingsPage.h"

#include "dialogs/DialogService.h"
#include "dialogs/FileDialogs.h"
#include "interchange/HolidayImport.h"
#include "platform/Autostart.h"
#include "settings/IconSwitch.h"
#include "settings/SettingsFlags.h"
#include "settingsui/SyncControl.h"
#include "skin/SkinButton.h"
#include "skin/SkinPainter.h"
#include "widgets/GraphicButton.h"

#include <QLabel>

namespace quellora {
namespace {

// column indexes kLeft and row steps down from kTop: column 1, row 4 sits at x 244, y 14 + 4 * 26
// = 118.
struct FlagBox {
  const char *name;
  const char *label;
  const SettingKey *key;
  int column;
  int row;
};

// The boxes that do no more than set their flag, and 今日置顶 / 开机显示, which do a little more.
const FlagBox kFlagBoxes[] = {
    {"密码添加选择框", "需要密码添加提醒", &settingkeys::kPasswordToAdd, 0, 0},
    {"密码修改选择框", "需要密码修改提醒", &settingkeys::kPasswordToModify, 0, 1},
    {"密码删除选择框", "需要密码删除提醒", &settingkeys::kPasswordToDelete, 0, 2},
    {"自动保存选择框", "自动保存添加设置", &settingkeys::kKeepAddSettings, 0, 3},
    {"置顶显示选择框", "提醒窗口置顶显示", &settingkeys::kPopupOnTop, 1, 0},
    {"提醒位置选择框", "记录提醒窗口位置", &settingkeys::kPopupRememberPosition, 1, 1},
    {"今日置顶选择框", "今日提醒置顶显示", &settingkeys::kTodayOnTop, 1, 2},
    {"今日位置选择框", "记录今日提醒位置", &settingkeys::kTodayRememberPosition, 1, 3},
    {"开机显示选择框", "开机显示今日提醒", &settingkeys::kShowTodayAtStart, 1, 4},
};

// The hide-icon box on row 5 starts at y 144 and is 2 * 200 + 20 = 420 wide, so it spans both
// columns above the shutdown area at y 162.
constexpr int kLeft[] = {24, 244};
constexpr int kTop = 14;
constexpr int kRowStep = 26;
constexpr int kColumnWidth = 200;

// These must equal the names the constructor gives those two boxes, because ClickBox dispatches by
// comparing names.
const QString kAutostartBox = QStringLiteral("开机运行选择框");
const QString kHideIconBox = QStringLiteral("隐藏图标选择框");

}  // namespace

SettingsPage::SettingsPage(Wiring wiring, QWidget *parent)
    : PageFrameWidget(QStringLiteral("高级设置框"), parent), wiring_(wiring) {
  // Each box shows the flag as held at this moment; before SettingsFlags::ReadAtStart that is the
  // key's default.
  for (const FlagBox &b : kFlagBoxes) {
    AddBox(b.name, b.label, kLeft[b.column], kTop + b.row * kRowStep, kColumnWidth,
           wiring_.flags.Flag(*b.key));
  }
  AddBox("开机运行选择框", "开机自动运行", kLeft[0], kTop + 4 * kRowStep, kColumnWidth,
         wiring_.autostart.IsEnabled());
  AddBox("隐藏图标选择框", "隐藏本程序任务栏图标( Ctrl+F9  隐藏/显示)", kLeft[0],
         kTop + 5 * kRowStep, 2 * kColumnWidth + 20, wiring_.icon.IconHidden());

  // The areas stay empty here; PlaceShutdownRows and PlaceBackupRow later reparent their rows into
  // them at (0, 0).
  shutdownArea_ = new QWidget(this);
  shutdownArea_->setGeometry(kShutdownRowsArea);
  backupArea_ = new QWidget(this);
  backupArea_->setGeometry(kBackupArea);
  // The sync label does not exist yet, so it only gets its colour at a later ApplySkin, such as
  // the one on showEvent.
  ApplySkin();
}

SkinButton *SettingsPage::AddBox(const char *name, const char *label, int x, int y, int width,
                                 bool checked) {
  const QString objectName = QString::fromUtf8(name);
  auto *box =
      new SkinButton(objectName, checked ? QStringLiteral("S1") : QStringLiteral("S0"), this);
  box->setText(QString::fromUtf8(label));
  wiring_.painter.SetChecked(window(), box, checked);
  box->setGeometry(x, y, width, box->sizeHint().height());
  boxes_.insert(objectName, box);
  // Capturing the name routes a mouse click through ClickBox, the same path a call from code
  // takes.
  connect(box, &QAbstractButton::clicked, this, [this, objectName] { ClickBox(objectName); });
  return box;
}

void SettingsPage::AddHolidayImport(HolidayImportWiring wiring) {
  auto *button =
      new GraphicButton(QStringLiteral("导入节假日按钮"), QStringLiteral("导入节假日…"), this);
  button->setGeometry(kHolidayButtonArea);
  button->show();
  connect(button, &QAbstractButton::clicked, this, [this, wiring] { ImportHolidays(wiring); });
}

void SettingsPage::ImportHolidays(const HolidayImportWiring &wiring) {
  const FileDialogRequest request{QStringLiteral("导入节假日对话框"),
                                  QStringLiteral("节假日表 (*.tsv *.ics *.ical);;所有文件 (*)"),
                                  QString(), QString()};
  // When no file is chosen, there is no import and no notice.
  const std::optional<QString> chosen = wiring.files.ChooseOpenFile(request);
  if (!chosen) return;
  wiring.dialogs.ShowNotice(wiring.importer.FromFile(*chosen).ChineseMessage());
}

void SettingsPage::AddSync(SyncSection::Wiring wiring) {
  // OpenSync answers nullptr until this has stored the wiring.
  sync_.emplace(wiring);
  auto *button = new GraphicButton(QStringLiteral("同步按钮"), QStringLiteral("同步…"), this);
  button->setGeometry(kSyncArea.x(), kSyncArea.y(), 72, kSyncArea.height());
  button->show();
  syncSummary_ = new QLabel(this);
  syncSummary_->setObjectName(QStringLiteral("同步摘要标签"));
  syncSummary_->setGeometry(kSyncArea.adjusted(80, 0, 0, 0));
  syncSummary_->show();
  // A status such as "done\n3 changed" shows "done", elided to the label's 325 - 80 = 245 pixels,
  // with the whole text kept in the tooltip.
  const auto summarize = [this](const QString &status) {
    const QString line = status.section(u'\n', 0, 0);
    syncSummary_->setToolTip(status);
    syncSummary_->setText(
        syncSummary_->fontMetrics().elidedText(line, Qt::ElideRight, syncSummary_->width()));
  };
  // The label is the connection's context, so the connection ends with it. The call right after
  // fills the label before the first change arrives.
  connect(&wiring.sync, &SyncControl::StatusChanged, syncSummary_, summarize);
  summarize(wiring.sync.Status());
  connect(button, &QAbstractButton::clicked, this, [this] { OpenSync(); });
}

SyncSection *SettingsPage::OpenSync() {
  if (!sync_) return nullptr;
  // Created once and reused; later calls only show it again and bring it to the front.
  if (!syncSection_) {
    syncSection_ = new SyncSection(*sync_, this);
    // The Dialog flag makes this child of the page a window of its own.
    syncSection_->setWindowFlags(Qt::Dialog);
  }
  syncSection_->show();
  syncSection_->raise();
  syncSection_->activateWindow();
  return syncSection_;
}

void SettingsPage::PlaceShutdownRows(QWidget *rows) {
  // A row larger than the area is clipped to the area's rectangle.
  rows->setParent(shutdownArea_);
  rows->move(0, 0);
  rows->show();
}

void SettingsPage::PlaceBackupRow(QWidget *row) {
  row->setParent(backupArea_);
  row->move(0, 0);
  row->show();
}

void SettingsPage::ApplySkin() {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, wiring_.painter.SkinColour(QStringLiteral("标签文本颜色")));
  // Only the boxes and the sync label take the label colour; std::as_const keeps the hash from
  // detaching.
  for (SkinButton *box : std::as_const(boxes_)) box->setPalette(pal);
  if (syncSummary_) syncSummary_->setPalette(pal);
}

void SettingsPage::showEvent(QShowEvent *event) {
  ApplySkin();
  PageFrameWidget::showEvent(event);
}

bool SettingsPage::IsTicked(const QString &name) const {
  return SkinPainter::IsChecked(window(), boxes_.value(name));
}

void SettingsPage::SetTicked(const QString &name, bool ticked) {
  wiring_.painter.SetChecked(window(), boxes_.value(name), ticked);
}

void SettingsPage::FlipFlag(const QString &name, const SettingKey &key) {
  // The new state comes from the painter's tick, not from the flag, so box and flag agree after
  // the click.
  const bool ticked = !IsTicked(name);
  SetTicked(name, ticked);
  // The flag holds for this run whatever becomes of the file, as the box shows; like the other
  // switches the program remembers, a file that cannot be written is not told about here.
  static_cast<void>(wiring_.flags.SetFlag(key, ticked));
}

void SettingsPage::ClickBox(const QString &name) {
  // Names not registered by AddBox are ignored.
  if (!boxes_.contains(name)) return;
  if (name == kAutostartBox) {
    ClickAutostart();
    return;
  }
  if (name == kHideIconBox) {
    ClickHideIcon();
    return;
  }
  for (const FlagBox &b : kFlagBoxes) {
    if (name != QString::fromUtf8(b.name)) continue;
    FlipFlag(name, *b.key);
    if (b.key == &settingkeys::kTodayOnTop) emit TodayOnTopChanged(IsTicked(name));
    // Showing the day's reminders at log-in needs the program to start at log-in.
    if (b.key == &settingkeys::kShowTodayAtStart && IsTicked(name) && !IsTicked(kAutostartBox)) {
      ClickAutostart();
    }
    return;
  }
}

void SettingsPage::ClickAutostart() {
  // The decision follows the box, which mirrors IsEnabled from construction on and after every
  // click.
  if (IsTicked(kAutostartBox)) {
    wiring_.autostart.Disable();
  } else {
    wiring_.autostart.Enable();
  }
  // The box shows what is really set up: an entry that could not be written or removed leaves
  // it as it was.
  SetTicked(kAutostartBox, wiring_.autostart.IsEnabled());
}

void SettingsPage::ClickHideIcon() {
  const bool hide = !IsTicked(kHideIconBox);
  // Unlike autostart, the box is set before the switch is told and is not corrected afterwards.
  SetTicked(kHideIconBox, hide);
  wiring_.icon.SetHiddenBySettings(hide);
}

}  // namespace quellora
