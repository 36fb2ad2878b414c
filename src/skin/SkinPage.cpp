/*
 * Builds the skin page's three previews with their check buttons and switches skins when one is
 * clicked. Each preview is decoded from the built-in skin's own bytes. The button matching the
 * saved skin name starts with tag S1 and the others with S0. Choose moves the check mark and saves
 * the name only on a change, then always reloads the skin file, restyles the page and calls the
 * optional hooks in turn.
 */
#include "skin/SkinPage.h"

#include "settings/SettingKeys.h"
#include "skin/SkinButton.h"
#include "skin/SkinFile.h"
#include "skin/SkinPainter.h"
#include "skin/SkinStore.h"

#include <QDir>
#include <QLabel>

#include <iterator>

namespace quellora {
namespace {

// The controls of each built-in skin, in the order of kBuiltInSkins.
struct SkinChoice {
  const char *picture;
  const char *box;
  const char *caption;
  int left;
};
const SkinChoice kChoices[] = {
    {"图片框1", "紫色皮肤选择框", "紫色皮肤", 29},
    {"图片框2", "蓝色皮肤选择框", "蓝色皮肤", 165},
    {"图片框3", "橙色皮肤选择框", "橙色皮肤", 303},
};
static_assert(std::size(kChoices) == std::size(kBuiltInSkins));
constexpr int kPreviewTop = 96;
constexpr int kPreviewWidth = 115;
constexpr int kPreviewHeight = 72;

QPixmap PreviewOf(const QString &fileName) {
  QPixmap preview;
  if (const auto entries = DecodeSkin(BuiltInSkin(fileName))) {
    for (const SkinEntry &e : *entries) {
      // The last 皮肤预览 entry wins; a skin that fails to decode or lacks the entry leaves an empty
      // preview.
      if (e.name == u"皮肤预览") preview.loadFromData(e.value, "PNG");
    }
  }
  return preview;
}

}  // namespace

SkinPage::SkinPage(Wiring wiring, QWidget *parent)
    : PageFrameWidget(QStringLiteral("皮肤框"), parent), wiring_(std::move(wiring)) {
  const QString current = ReadText(wiring_.settings, settingkeys::kSkinName);
  for (int i = 0; i < 3; ++i) {
    const SkinChoice &c = kChoices[i];
    auto *picture = new QLabel(this);
    picture->setObjectName(QString::fromUtf8(c.picture));
    picture->setGeometry(c.left, kPreviewTop, kPreviewWidth, kPreviewHeight);
    picture->setPixmap(PreviewOf(QString::fromUtf8(kBuiltInSkins[i].file)));

    const bool chosen = current == QString::fromUtf8(kBuiltInSkins[i].name);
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
    // Each box is handed its own checked state again, so the painter sets it afresh under the skin
    // now loaded; the size hint that follows depends on those pictures.
    wiring_.painter.SetChecked(window(), box, SkinPainter::IsChecked(window(), box));
    const QSize hint = box->sizeHint();
    // Centred under its preview: a 67-pixel hint at left 29 gives x = 29 + 24 = 53, and y = 96 +
    // 72 + 10 = 178.
    box->setGeometry(kChoices[i].left + (kPreviewWidth - hint.width()) / 2,
                     kPreviewTop + kPreviewHeight + 10, hint.width(), hint.height());
  }
  wiring_.painter.ApplyTransparentLabelText(this);
  wiring_.painter.ApplyPictureBoxes(this);
  for (SkinButton *box : boxes_) {
    QPalette pal = box->palette();
    // SkinButton draws its caption in the palette's WindowText, so this sets the caption colour.
    pal.setColor(QPalette::WindowText, wiring_.painter.SkinColour(QStringLiteral("标签文本颜色")));
    box->setPalette(pal);
  }
}

void SkinPage::Choose(int index) {
  const BuiltInSkinName &skin = kBuiltInSkins[index];
  if (!SkinPainter::IsChecked(window(), boxes_[index])) {
    for (int i = 0; i < 3; ++i) wiring_.painter.SetChecked(window(), boxes_[i], i == index);
    WriteTextBestEffort(wiring_.settings, settingkeys::kSkinName, QString::fromUtf8(skin.name));
  }
  // Chosen again or not, the skin is read afresh: a file edited or replaced meanwhile shows.
  const QString problem = LoadSkinFileRepairing(
      wiring_.store, QDir(wiring_.skinDir).filePath(QString::fromUtf8(skin.file)));
  // Runs after the load, so the page takes the new skin's pictures and colours before the other
  // windows do.
  ApplySkin();
  if (wiring_.reskinAll) wiring_.reskinAll();
  if (wiring_.showList) wiring_.showList();
  // Told over the skin it describes, once every window wears it.
  if (!problem.isEmpty() && wiring_.notice) wiring_.notice(problem);
}

}  // namespace quellora
