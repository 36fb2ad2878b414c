/*
 * Builds one hidden frame per data set from kFrames under a status label, and shows only those
 * whose old data file DetectOldData finds. Each button first checks Busy, then hands its data set
 * to OldDataConversion, which calls SetConverting back on this page around the conversion. A
 * finished convert or a successful retire hides that frame, and the page asks for the list once no
 * frame is left.
 */
#include "maintenance/ConversionPage.h"

#include "widgets/FormParts.h"

#include "dialogs/DialogService.h"
#include "widgets/GraphicButton.h"

#include <QFrame>
#include <QLabel>

namespace quellora {
namespace {

struct FrameParts {
  const char *label;
  const char *backup;
  const char *convert;
  const char *retire;
  DataSet set;
};

// Each data set should appear once: frames_ is indexed by the enum value, so a missing row would
// leave its slot unset.
const FrameParts kFrames[] = {
    {"检测到有旧版提醒数据库：", "提醒备份按钮1", "提醒恢复按钮1", "不转换提醒按钮",
     DataSet::Reminders},
    {"检测到有旧版通讯录数据库：", "通讯录备份按钮1", "通讯录恢复按钮1", "不转换通讯录按钮",
     DataSet::AddressBook},
    {"检测到有旧版记事本数据库：", "记事本备份按钮1", "记事本恢复按钮1", "不转换记事本按钮",
     DataSet::Notebook},
};

}  // namespace

ConversionPage::ConversionPage(OldDataConversion &conversion, DialogService &dialogs,
                               QWidget *parent)
    : PageFrameWidget(QStringLiteral("转换数据框"), parent),
      conversion_(conversion),
      dialogs_(dialogs) {
  status_ = new QLabel(QStringLiteral("正在转换数据,请稍候......"), this);
  status_->setObjectName(QStringLiteral("提示状态标签"));
  status_->setGeometry(8, 4, kWidth - 16, 18);
  status_->hide();
  // Frames stack below the status label at y = 24, 112 and 200, each 80 high with an 8-pixel gap.
  int y = 24;
  for (const FrameParts &parts : kFrames) {
    auto *frame = new QFrame(this);
    frame->setObjectName(OldDataFrameName(parts.set));
    frame->setGeometry(8, y, kWidth - 16, 80);
    frame->hide();
    y += 88;
    auto *label = new QLabel(QString::fromUtf8(parts.label), frame);
    label->setGeometry(12, 10, 300, 22);
    const DataSet set = parts.set;
    connect(TextButton(QString::fromUtf8(parts.backup), QStringLiteral("备份图标"),
                       QStringLiteral("备份"), frame, QRect(120, 44, 74, 24)),
            &QAbstractButton::clicked, this, [this, set] { BackupOldData(set); });
    connect(TextButton(QString::fromUtf8(parts.convert), QStringLiteral("恢复图标"),
                       QStringLiteral("转换"), frame, QRect(202, 44, 74, 24)),
            &QAbstractButton::clicked, this, [this, set] { ConvertOldData(set); });
    connect(TextButton(QString::fromUtf8(parts.retire), QStringLiteral("取消图标"),
                       QStringLiteral("不转换"), frame, QRect(284, 44, 74, 24)),
            &QAbstractButton::clicked, this, [this, set] { RetireOldData(set); });
    frames_[static_cast<int>(set)] = frame;
  }
}

QFrame *ConversionPage::FrameOf(DataSet set) const { return frames_[static_cast<int>(set)]; }

bool ConversionPage::DetectOldData(const QString &home) {
  // Hiding every frame first means a later detection also drops frames whose files were retired
  // meanwhile.
  for (QFrame *frame : frames_) frame->hide();
  const std::vector<DataSet> found = quellora::DetectOldData(home);
  for (const DataSet set : found) FrameOf(set)->show();
  return !found.empty();
}

bool ConversionPage::Busy() {
  // The visible status label serves as the busy flag, shown by SetConverting only while records
  // convert.
  if (status_->isHidden()) return false;
  dialogs_.ShowNotice(QStringLiteral("正在转换中，请稍候！"));
  return true;
}

void ConversionPage::SetConverting(bool converting) {
  status_->setVisible(converting);
  // repaint draws the label immediately, before the synchronous conversion holds up the event
  // loop.
  status_->repaint();
}

void ConversionPage::BackupOldData(DataSet set) {
  if (Busy()) return;
  conversion_.BackupOldData(set);
}

void ConversionPage::ConvertOldData(DataSet set) {
  if (Busy()) return;
  // Stopped and Kept leave the frame shown, so the step can be tried again.
  if (conversion_.ConvertOldData(set, *this) == ConversionOutcome::Finished) {
    FinishOldDataStep(set);
  }
}

void ConversionPage::RetireOldData(DataSet set) {
  if (Busy()) return;
  if (conversion_.RetireOldData(set)) FinishOldDataStep(set);
}

void ConversionPage::FinishOldDataStep(DataSet set) {
  FrameOf(set)->hide();
  // Any frame still shown ends the step here.
  for (QFrame *frame : frames_) {
    if (!frame->isHidden()) return;
  }
  emit ListPageRequested();
}

}  // namespace quellora
