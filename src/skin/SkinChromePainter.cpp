/*
 * Paints window chrome from the current skin through SkinPainter and keeps the pictures it loads
 * or composes in a cache keyed by name. Cached compares the store's generation on every lookup. It
 * drops the whole cache when the generation has changed or the store is empty, so no picture from
 * an earlier skin is drawn. Picture names are built by joining a state word to an icon, check or
 * button word. Colours are read from the painter on each call and are not cached.
 */
#include "skin/SkinChromePainter.h"

#include "skin/SkinPainter.h"
#include "skin/SkinStore.h"

#include <QApplication>
#include <QPainter>

namespace quellora {
namespace {

// Normal shares the fallback name returned after the switch.
const char *StateName(ButtonLook look) {
  switch (look) {
    case ButtonLook::Hover:
      return "点燃";
    case ButtonLook::Pressed:
      return "按下";
    case ButtonLook::Disabled:
      return "禁止";
    case ButtonLook::Normal:
      break;
  }
  return "正常";
}

const char *IconName(ChromeIcon icon) {
  switch (icon) {
    case ChromeIcon::Close:
      return "关闭";
    case ChromeIcon::Minimise:
      return "最小";
    case ChromeIcon::Help:
      return "帮助";
    case ChromeIcon::Skin:
      return "皮肤";
    case ChromeIcon::Calendar:
      return "月历";
    case ChromeIcon::Clock:
      return "时钟";
    case ChromeIcon::None:
      break;
  }
  // ChromeIcon::None gives an empty name; PaintButton uses this name only when the icon is not
  // None.
  return "";
}

}  // namespace

SkinChromePainter::SkinChromePainter(SkinStore &store, SkinPainter &painter)
    : store_(store), painter_(painter) {}

const QPixmap &SkinChromePainter::Cached(const QString &key,
                                         const std::function<QPixmap()> &make) const {
  if (generation_ != store_.Generation() || store_.IsEmpty()) {
    cache_.clear();
    painter_.SkinItem(QString());  // an empty store takes the built-in skin first
    generation_ = store_.Generation();
  }
  auto it = cache_.find(key);
  // make runs only on a miss. The returned reference points into the hash, so callers use it
  // before the next Cached call can insert or clear.
  if (it == cache_.end()) it = cache_.insert(key, make());
  return *it;
}

QColor SkinChromePainter::WindowColour() const {
  return painter_.SkinColour(QStringLiteral("窗口底色"));
}
QColor SkinChromePainter::FrameColour() const {
  return painter_.SkinColour(QStringLiteral("组件边框颜色"));
}
QColor SkinChromePainter::LabelTextColour() const {
  return painter_.SkinColour(QStringLiteral("标签文本颜色"));
}
QColor SkinChromePainter::TitleTextColour() const {
  return painter_.SkinColour(QStringLiteral("标题颜色"));
}

void SkinChromePainter::PaintPiece(QPainter &painter, const QRect &rect, ChromePiece piece) const {
  const char *item = nullptr;
  // The three top pieces are tiled pictures; the edges are flat fills in skin colours.
  switch (piece) {
    case ChromePiece::TopLeft:
      item = "左上";
      break;
    case ChromePiece::Middle:
      item = "中间";
      break;
    case ChromePiece::TopRight:
      item = "右上";
      break;
    case ChromePiece::LeftEdge:
      painter.fillRect(rect, painter_.SkinColour(QStringLiteral("左边")));
      return;
    case ChromePiece::BottomEdge:
      painter.fillRect(rect, painter_.SkinColour(QStringLiteral("底边")));
      return;
    case ChromePiece::RightEdge:
      painter.fillRect(rect, painter_.SkinColour(QStringLiteral("右边")));
      return;
  }
  const QString name = QString::fromUtf8(item);
  const QPixmap &picture = Cached(name, [&] { return painter_.SkinPicture(name); });
  painter.drawTiledPixmap(rect, picture);
}

void SkinChromePainter::PaintButton(QPainter &painter, const QRect &rect, const QString &caption,
                                    ChromeIcon icon, ButtonLook look) const {
  const QString state = QString::fromUtf8(StateName(look));
  if (icon != ChromeIcon::None && caption.isEmpty()) {
    const QString name = state + QString::fromUtf8(IconName(icon));
    const QPixmap &picture = Cached(name, [&] { return painter_.SkinPicture(name); });
    // Icon-only title buttons are drawn at the picture's own size from the rect's corner, without
    // scaling.
    painter.drawPixmap(rect.topLeft(), picture);
    return;
  }
  // Text buttons show the skin's icon of their caption when it has one (查看 → 查看图标).
  const QString iconItem = caption + QStringLiteral("图标");
  const QFont font = painter.font();
  // The key holds the state, size, caption and font, so a normal 58 x 24 取消 button has its own
  // entry. A resize or a font change composes a new picture instead of reusing an old one.
  const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                          .arg(state)
                          .arg(rect.width())
                          .arg(rect.height())
                          .arg(caption, font.key());
  const QPixmap &picture = Cached(key, [&] {
    const bool hasIcon = !store_.Item(iconItem).isEmpty();
    // The text colour is baked into the composed picture; the fixed grey for disabled buttons
    // keeps that entry apart from the skin's label colour.
    const QColor text = look == ButtonLook::Disabled ? QColor(0x8c, 0x8c, 0x8c) : LabelTextColour();
    return painter_.ComposeButtonPicture(rect.size(), state + QStringLiteral("按钮"), caption,
                                         hasIcon ? iconItem : QString(), IconLayout::Beside, font,
                                         text);
  });
  painter.drawPixmap(rect.topLeft(), picture);
}

void SkinChromePainter::PaintCheck(QPainter &painter, const QRect &box, bool checked,
                                   ButtonLook look) const {
  const QString name = QString::fromUtf8(StateName(look)) +
                       (checked ? QStringLiteral("选中") : QStringLiteral("选择"));
  const QPixmap &picture = Cached(name, [&] { return painter_.SkinPicture(name); });
  // The pictures are 15 x 15 with a 13 x 13 box inside; centre them on the box asked for.
  painter.drawPixmap(box.center() - QPoint(picture.width() / 2, picture.height() / 2), picture);
}

}  // namespace quellora
