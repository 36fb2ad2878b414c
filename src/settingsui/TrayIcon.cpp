/*
 * Builds the program's notification-area icon and its context menu. The icon itself is painted in
 * code. Most menu items only re-emit as TrayIcon signals. The power items call PowerControl and
 * 停止提醒音乐 calls SoundPlayer directly. The checkable 时钟 item records its state in the settings,
 * emits ClockShownChanged and trims the working set. The tooltip is the base tooltip plus, when
 * present, a sync summary on its own line. UpdateToolTip rebuilds it whenever either part changes.
 */
#include "settingsui/TrayIcon.h"

#include "platform/PowerControl.h"
#include "platform/SoundPlayer.h"
#include "platform/WorkingSet.h"
#include "settings/SettingKeys.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace quellora {
namespace {

// A clock face on the program's purple, drawn rather than shipped as a file.
QIcon ProgramIcon() {
  QIcon icon;
  // One pixmap per common tray size, so the desktop can pick the closest size without scaling a
  // single image.
  for (const int size : {16, 22, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x4b, 0xc8));
    // Corner radius is a fifth of the side, for example 3.2 px at 16 and 9.6 px at 48.
    p.drawRoundedRect(QRectF(0, 0, s, s), s / 5, s / 5);
    p.setBrush(Qt::white);
    // Inset 14% on each side: 0.14 + 0.72 + 0.14 fills the square. At 32 the face starts at 4.48
    // px and is 23.04 px wide.
    p.drawEllipse(QRectF(s * 0.14, s * 0.14, s * 0.72, s * 0.72));
    // Hand width is s/12 but never under 1 px: 4 px at 48, and 1.33 px at 16.
    p.setPen(QPen(QColor(0x4a, 0x1f, 0x78), qMax(1.0, s / 12), Qt::SolidLine, Qt::RoundCap));
    const QPointF centre(s / 2, s / 2);
    // Both hands start at the centre; one points up to 26% of the height, the other right to 68%
    // of the width.
    p.drawLine(centre, QPointF(s / 2, s * 0.26));
    p.drawLine(centre, QPointF(s * 0.68, s / 2));
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

TrayIcon::TrayIcon(Wiring wiring, QObject *parent)
    : QObject(parent), wiring_(wiring), icon_(new QSystemTrayIcon(this)), menu_(new QMenu) {
  menu_->setObjectName(QStringLiteral("菜单"));
  icon_->setIcon(ProgramIcon());
  // Used until ShowTrayIcon supplies the tooltip to show.
  baseToolTip_ = IconSwitch::kToolTip;
  icon_->setToolTip(baseToolTip_);
  icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    // The menu comes up by itself on Context; a double click already brought the window with
    // its first click.
    if (r == QSystemTrayIcon::Trigger) emit MainWindowRequested();
  });

  connect(AddItem(menu_, QStringLiteral("今天提醒")), &QAction::triggered, this,
          &TrayIcon::TodayWindowRequested);
  menu_->addSeparator();
  clock_ = AddItem(menu_, QStringLiteral("时钟"));
  clock_->setCheckable(true);
  // The item is checkable, so triggered passes its new checked state. The write is best effort,
  // and the working set is trimmed only when one was wired in.
  connect(clock_, &QAction::triggered, this, [this](bool shown) {
    WriteFlagBestEffort(wiring_.settings, settingkeys::kDesktopClockShown, shown);
    emit ClockShownChanged(shown);
    if (wiring_.workingSet != nullptr) wiring_.workingSet->Trim();
  });
  connect(AddItem(menu_, QStringLiteral("月历")), &QAction::triggered, this,
          &TrayIcon::CalendarRequested);
  menu_->addSeparator();

  QMenu *power = menu_->addMenu(QStringLiteral("关闭计算机"));
  struct PowerItem {
    const char *text;
    ExitKind kind;
    bool force;
  };
  // The forced items share their kind with the plain ones and differ only in the force flag.
  const PowerItem powerItems[] = {
      {"关机", ExitKind::ShutDown, false},        {"注销", ExitKind::LogOff, false},
      {"重启 ", ExitKind::Restart, false},        {"关机(强制执行)", ExitKind::ShutDown, true},
      {"注销(强制执行)", ExitKind::LogOff, true}, {"重启(强制执行)", ExitKind::Restart, true}};
  for (const PowerItem &item : powerItems) {
    // Copied out so the lambda captures plain values rather than the array element, which is gone
    // once the constructor returns.
    const ExitKind kind = item.kind;
    const bool force = item.force;
    connect(AddItem(power, QString::fromUtf8(item.text)), &QAction::triggered, this,
            [this, kind, force] { wiring_.power.ExitSystem(kind, force); });
  }
  menu_->addSeparator();

  QMenu *reminders = menu_->addMenu(QStringLiteral("提醒操作"));
  connect(AddItem(reminders, QStringLiteral("快速添加…")), &QAction::triggered, this,
          &TrayIcon::QuickAddRequested);
  connect(AddItem(reminders, QStringLiteral("添加新的提醒")), &QAction::triggered, this,
          &TrayIcon::AddReminderRequested);
  connect(AddItem(reminders, QStringLiteral("关闭提醒窗口")), &QAction::triggered, this,
          &TrayIcon::ClosePopupRequested);
  connect(AddItem(reminders, QStringLiteral("停止提醒音乐")), &QAction::triggered, this,
          [this] { wiring_.sound.StopSound(); });
  menu_->addSeparator();

  QMenu *help = menu_->addMenu(QStringLiteral("帮助"));
  connect(AddItem(help, QStringLiteral("帮助")), &QAction::triggered, this,
          &TrayIcon::HelpRequested);
  connect(AddItem(help, QStringLiteral("关于")), &QAction::triggered, this,
          &TrayIcon::AboutRequested);
  menu_->addSeparator();
  connect(AddItem(menu_, QStringLiteral("退出登录")), &QAction::triggered, this,
          &TrayIcon::LogoutRequested);
  menu_->addSeparator();
  connect(AddItem(menu_, QStringLiteral("退出")), &QAction::triggered, this,
          &TrayIcon::ExitRequested);
}

// The icon is hidden before the menu is deleted. icon_ itself is a child of this object and goes
// with it.
TrayIcon::~TrayIcon() {
  icon_->hide();
  delete menu_;
}

bool TrayIcon::AreaAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

// Each action is named by its own text, which is what lets Item find it.
QAction *TrayIcon::AddItem(QMenu *menu, const QString &text) {
  auto *action = menu->addAction(text);
  action->setObjectName(text);
  return action;
}

void TrayIcon::ShowTrayIcon(const QString &toolTip) {
  baseToolTip_ = toolTip;
  UpdateToolTip();
  icon_->show();
}

void TrayIcon::SetSyncSummary(const QString &summary) {
  syncSummary_ = summary;
  UpdateToolTip();
}

void TrayIcon::UpdateToolTip() {
  // Example: base "X" with summary "S" gives "X\nS"; an empty summary leaves "X" alone.
  icon_->setToolTip(syncSummary_.isEmpty() ? baseToolTip_ : baseToolTip_ + u'\n' + syncSummary_);
}

void TrayIcon::HideTrayIcon() { icon_->hide(); }

bool TrayIcon::IconShown() const { return icon_->isVisible(); }

// An empty rectangle while the icon is hidden, since a hidden icon has no meaningful place.
QRect TrayIcon::Geometry() const { return IconShown() ? icon_->geometry() : QRect(); }

QString TrayIcon::ToolTip() const { return icon_->toolTip(); }

// findChild searches recursively, so items inside the submenus are found as well as top-level
// ones.
QAction *TrayIcon::Item(const QString &text) const { return menu_->findChild<QAction *>(text); }

// Runs the same path as a menu click: the check state flips and the triggered handler writes the
// flag, emits the signal and trims.
void TrayIcon::ToggleClock() { clock_->trigger(); }

bool TrayIcon::ClockTicked() const { return clock_->isChecked(); }

}  // namespace quellora
