#include "skin/SkinPage.h"

#include "settings/SettingKeys.h"
#include "skin/SkinButton.h"
#include "skin/SkinFile.h"
#include "skin/SkinPainter.h"
#include "skin/SkinStore.h"

#include <QDir>
#include <QLabel>

namespace quellora {
namespace {

struct SkinChoice {
  const char *name;  // the value of [pf] pfys
  const char *file;
  const char *picture;
  const char *box;
  const char *caption;
  int left;
};
const SkinChoice kChoices[] = {
    {"紫色", "purple.cskn", "图片框1", "紫色皮肤选择框", "紫色皮肤", 29},
    {"蓝色", "blue.cskn", "图片框2", "蓝色皮肤选择框", "蓝色皮肤", 165},
    {"橙色", "orange.cskn", "图片框3", "橙色皮肤选择框", "橙色皮肤", 303},
};
constexpr int kPreviewTop = 96;
constexpr int kPreviewWidth = 115;
constexpr int kPreviewHeight = 72;

QPixmap PreviewOf(const QString &fileName) {
  QPixmap preview;
  if (const auto entries = DecodeSkin(BuiltInSkin(fileName))) {
    for (const SkinEntry &e : *entries) {
      if (e.name == u"皮肤预览") preview.loadFromData(e.value, "PNG");
    }
  }
  return preview;
}

}  // namespace

SkinPage::SkinPage(Wiring wiring, QWidget *parent)
    : PageFrameWidget(QStringLiteral("皮肤框"), parent), w_(std::move(wiring)) {
  const QString current = ReadText(w_.settings, settingkeys::kSkinName);
  for (int i = 0; i < 3; ++i) {
    const SkinChoice &c = kChoices[i];
    auto *picture = new QLabel(this);
    picture->setObjectName(QString::fromUtf8(c.picture));
    picture->setGeometry(c.left, kPreviewTop, kPreviewWidth, kPreviewHeight);
    picture->setPixmap(PreviewOf(QString::fromUtf8(c.file)));

    const bool chosen = current == QString::fromUtf8(c.name);
    auto *box = new SkinButton(QString::fromUtf8(c.box),
                               chosen ? QStringLiteral("S1") : QStringLiteral("S0"), this);
    box->setText(QString::fromUtf8(c.caption));
    boxes_[i] = box;
    connect(box, &QAbstractButton::clicked, this, [this, i] { Choose(i); });
  }
  ApplySkin();
}

void SkinPage::ApplySkin() {
  for (int i = 0; i < 3; ++i) {
    SkinButton *box = boxes_[i];
    w_.painter.SetChecked(window(), box, SkinPainter::IsChecked(window(), box));
    const QSize hint = box->sizeHint();
    box->setGeometry(kChoices[i].left + (kPreviewWidth - hint.width()) / 2,
                     kPreviewTop + kPreviewHeight + 10, hint.width(), hint.height());
  }
  w_.painter.ApplyTransparentLabelText(this);
  w_.painter.ApplyPictureBoxes(this);
  for (SkinButton *box : boxes_) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::WindowText, w_.painter.SkinColour(QStringLiteral("标签文本颜色")));
    box->setPalette(pal);
  }
}

void SkinPage::Choose(int index) {
  const SkinChoice &c = kChoices[index];
  if (!SkinPainter::IsChecked(window(), boxes_[index])) {
    for (int i = 0; i < 3; ++i) w_.painter.SetChecked(window(), boxes_[i], i == index);
    WriteText(w_.settings, settingkeys::kSkinName, QString::fromUtf8(c.name));
  }
  // Chosen again or not, the skin is read afresh: a file edited or replaced meanwhile shows.
  const QString problem =
      LoadSkinFileRepairing(w_.store, QDir(w_.skinDir).filePath(QString::fromUtf8(c.file)));
  ApplySkin();
  if (w_.reskinAll) w_.reskinAll();
  if (w_.showList) w_.showList();
  // Told over the skin it describes, once every window wears it.
  if (!problem.isEmpty() && w_.notice) w_.notice(problem);
}

}  // namespace quellora
