/*
 * Paints a window's controls from the items of the shared SkinStore, choosing each control's
 * treatment by its widget class and its "tag" property. Colours come from items holding a number
 * with red in the low byte, and pictures from PNG items. Button pictures are composed per state by
 * nine-slicing a base picture and drawing an icon and caption on it. ApplyChrome has to run before
 * ApplyButtons without keepPositions, because it records the width that places the title-strip
 * buttons. The top-left corner label gets this object as its event filter, which passes the window
 * drag to the WindowDrag member.
 */
#include "skin/SkinPainter.h"

#include "skin/SkinButton.h"
#include "skin/SkinStore.h"
#include "widgets/FormParts.h"
#include "widgets/WindowChrome.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quellora {
namespace {

// Prefixes of the four button states, in the order of the picture arrays built below;
// ComposeButton greys the caption at index 3.
const char *const kStates[] = {"正常", "点燃", "按下", "禁止"};

// The three edit classes share the text and base colour steps; any other widget is left to the
// step for its own kind.
bool IsEdit(QWidget *w) {
  return qobject_cast<QLineEdit *>(w) != nullptr || qobject_cast<QTextEdit *>(w) != nullptr ||
         qobject_cast<QPlainTextEdit *>(w) != nullptr;
}

// Labels that paint their own background; the others are the transparent labels.
bool IsOpaqueLabel(QLabel *label) { return label->autoFillBackground(); }

// A label holding a non-null pixmap counts as a picture box; one showing only text does not.
bool IsPictureBox(QLabel *label) { return !label->pixmap().isNull(); }

// Shapes are plain frames (not the labels, lists and pages built on QFrame).
bool IsShape(QWidget *w) { return w->metaObject() == &QFrame::staticMetaObject; }

// Sets the brush for every colour group, so the skin colour holds when the window is inactive or
// the control is disabled.
void SetRole(QWidget *w, QPalette::ColorRole role, const QBrush &brush) {
  QPalette pal = w->palette();
  pal.setBrush(QPalette::All, role, brush);
  w->setPalette(pal);
}

// Any pixel whose red, green and blue are all 0xff becomes fully transparent, whatever its alpha:
// 0x80ffffff and 0xffffffff both turn to 0, while 0xfffffffe stays. This keeps an icon's white
// surround from covering the button base.
QImage WhiteToTransparent(const QImage &icon) {
  QImage out = icon.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if ((line[x] & 0x00ffffff) == 0x00ffffff) line[x] = 0;
    }
  }
  return out;
}

// Nine-slice copy of `base` onto a picture of `size`: fixed 10 x 10 corners, edges and inside
// repeated from slices of the base.
QImage NineSlice(const QImage &base, const QSize &size) {
  QImage out(size, QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  QPainter p(&out);
  const int w = size.width();
  const int h = size.height();
  const int bw = base.width();
  const int bh = base.height();
  // Tiles `slice` across `area` from its top-left corner in steps of stepX x stepY, and the clip
  // cuts the last tiles at the area's edge. An empty area, as a size under 20 on either side
  // gives, draws nothing.
  auto fill = [&](const QRect &area, const QRect &slice, int stepX, int stepY) {
    if (area.isEmpty()) return;
    p.save();
    p.setClipRect(area);
    for (int y = area.top(); y <= area.bottom(); y += stepY) {
      for (int x = area.left(); x <= area.right(); x += stepX)
        p.drawImage(QPoint(x, y), base, slice);
    }
    p.restore();
  };
  // For a 100 x 30 button from a 62 x 21 base, the inside QRect(10, 10, 80, 10) gets 8 x 2 copies
  // of the 10 x 5 slice at (10, 8). The top and bottom edges get 8 copies each of 10 x 10 slices
  // taken at x 11.
  fill(QRect(10, 10, w - 20, h - 20), QRect(10, 8, 10, 5), 10, 5);
  fill(QRect(10, 0, w - 20, 10), QRect(11, 0, 10, 10), 10, 10);
  fill(QRect(10, h - 10, w - 20, 10), QRect(11, bh - 10, 10, 10), 10, 10);
  // The side edges repeat 10 x 5 slices from row 8 of the base's outer 10 columns; a height of 30
  // leaves 10 pixels per side, filled by 2 slices.
  fill(QRect(0, 10, 10, h - 20), QRect(0, 8, 10, 5), 10, 5);
  fill(QRect(w - 10, 10, 10, h - 20), QRect(bw - 10, 8, 10, 5), 10, 5);
  // Corners are copied unscaled from the matching 10 x 10 corner of the base, so they keep their
  // size at any button size.
  p.drawImage(QPoint(0, 0), base, QRect(0, 0, 10, 10));
  p.drawImage(QPoint(w - 10, 0), base, QRect(bw - 10, 0, 10, 10));
  p.drawImage(QPoint(0, h - 10), base, QRect(0, bh - 10, 10, 10));
  p.drawImage(QPoint(w - 10, h - 10), base, QRect(bw - 10, bh - 10, 10, 10));
  return out;
}

// One title-strip button: its name after the "X", its place k counted from the right in button
// widths, and the extra gap from the right edge.
struct TitleButtonSlot {
  const char *name;
  int k;
  int gap;
};
const TitleButtonSlot kTitleSlots[] = {
    {"关闭", 1, 6}, {"最小", 2, 9}, {"更新", 3, 12}, {"帮助", 4, 15}};

}  // namespace

// An unset property reads as an invalid QVariant, which converts to an empty string; "untagged"
// throughout this file means exactly that.
QString TagOf(const QObject *control) { return control->property("tag").toString(); }

SkinPainter::SkinPainter(SkinStore &store, QObject *parent) : QObject(parent), store_(store) {}

QByteArray SkinPainter::SkinItem(const QString &name) { return store_.Item(name); }

QColor SkinPainter::SkinColour(const QString &name) {
  // Red in the low byte, blue in the third; a missing item reads as 0, black.
  const uint v = SkinItem(name).toUInt();
  // An item reading 255 gives pure red, and 16711680 (0xff0000) gives pure blue; text that is not
  // a number also converts to 0.
  return QColor(static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>((v >> 16) & 0xff));
}

// A missing item gives empty bytes, which leave the pixmap null.
QPixmap SkinPainter::SkinPicture(const QString &name) {
  QPixmap picture;
  picture.loadFromData(SkinItem(name), "PNG");
  return picture;
}

// The size is kept in width_ and height_ because ApplyButtons places the title buttons from
// width_, not from the window. With W = 400 the middle strip is QRect(25, 0, 350, 25) and the
// top-right corner sits at x 375. The 2-pixel edges run down both sides below the strip and across
// the bottom.
void SkinPainter::ApplyChrome(QWidget *window, int w, int h) {
  width_ = w >= 0 ? w : window->width();
  height_ = h >= 0 ? h : window->height();
  const int W = width_;
  const int H = height_;
  const int t = kTitleHeight;
  const int e = kEdgeWidth;
  // Only direct children are searched, so labels with these tags inside child widgets are not laid
  // onto the window's border.
  for (QLabel *label : window->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
    const QString tag = TagOf(label);
    QRect geometry;
    QBrush brush;
    if (tag == u"左上") {
      geometry = QRect(0, 0, t, t);
      brush = SkinPicture(tag);
      // The top-left corner becomes the drag handle; eventFilter below recognises it by the same
      // tag.
      label->installEventFilter(this);
    } else if (tag == u"中间") {
      geometry = QRect(t, 0, W - 2 * t, t);
      brush = SkinPicture(tag);
    } else if (tag == u"右上") {
      geometry = QRect(W - t, 0, t, t);
      brush = SkinPicture(tag);
    } else if (tag == u"左边") {
      geometry = QRect(0, t, e, H - t);
      brush = SkinColour(tag);
    } else if (tag == u"底边") {
      geometry = QRect(0, H - e, W, e);
      brush = SkinColour(tag);
    } else if (tag == u"右边") {
      geometry = QRect(W - e, t, e, H - t);
      brush = SkinColour(tag);
    } else {
      // Labels with any other tag, or none, are left to the other Apply steps.
      continue;
    }
    label->setGeometry(geometry);
    label->setAutoFillBackground(true);
    SetRole(label, QPalette::Window, brush);
    // Raising keeps the strip and edges above any control the form placed under them.
    label->raise();
    // The title strip's text colour and caption are set here too, so a reskin recolours the title
    // without a separate SetTitle call.
    if (tag == u"中间") {
      SetRole(label, QPalette::WindowText, SkinColour(QStringLiteral("标题颜色")));
      SetTitle(window, window->windowTitle());
    }
  }
  window->setAutoFillBackground(true);
  SetRole(window, QPalette::Window, SkinColour(QStringLiteral("窗口底色")));
}

// `border` replaces the skin's border colour for this call only, and the fill is always the window
// background. Only exact QFrame objects without a tag are restyled, so labels and other QFrame
// subclasses keep their look.
void SkinPainter::ApplyShapes(QWidget *window, std::optional<QColor> border) {
  const QColor line = border.value_or(SkinColour(QStringLiteral("组件边框颜色")));
  const QColor fill = SkinColour(QStringLiteral("窗口底色"));
  for (QFrame *frame : window->findChildren<QFrame *>()) {
    if (!IsShape(frame) || !TagOf(frame).isEmpty()) continue;
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setAutoFillBackground(true);
    SetRole(frame, QPalette::WindowText, line);
    SetRole(frame, QPalette::Window, fill);
  }
}

void SkinPainter::ApplyLabels(QWidget *window) {
  const QColor back = SkinColour(QStringLiteral("窗口底色"));
  for (QLabel *label : window->findChildren<QLabel *>()) {
    const QString tag = TagOf(label);
    if (tag == u"渐变标签") {
      // The gradient runs top to bottom over the label's height at this moment. The floor of 1
      // keeps the start and end apart for a label that is not sized yet.
      QLinearGradient g(0, 0, 0, std::max(1, label->height()));
      g.setColorAt(0, SkinColour(QStringLiteral("渐变边框颜色1")));
      g.setColorAt(0.5, SkinColour(QStringLiteral("渐变边框颜色2")));
      g.setColorAt(1, SkinColour(QStringLiteral("渐变边框颜色3")));
      label->setAutoFillBackground(true);
      SetRole(label, QPalette::Window, g);
    } else if (tag.isEmpty() && IsOpaqueLabel(label)) {
      SetRole(label, QPalette::Window, back);
    }
  }
}

// Covers opaque labels only; ApplyTransparentLabelText gives the transparent ones the same colour,
// so a window can colour either set alone.
void SkinPainter::ApplyLabelText(QWidget *window) {
  const QColor text = SkinColour(QStringLiteral("标签文本颜色"));
  for (QLabel *label : window->findChildren<QLabel *>()) {
    if (TagOf(label).isEmpty() && IsOpaqueLabel(label)) SetRole(label, QPalette::WindowText, text);
  }
}

void SkinPainter::ApplyTransparentLabelText(QWidget *window) {
  const QColor text = SkinColour(QStringLiteral("标签文本颜色"));
  for (QLabel *label : window->findChildren<QLabel *>()) {
    if (TagOf(label).isEmpty() && !IsOpaqueLabel(label)) {
      SetRole(label, QPalette::WindowText, text);
    }
  }
}

// Tagged edits are skipped here and in ApplyEditBackground, so they keep the colours their form
// gave them.
void SkinPainter::ApplyEditText(QWidget *window) {
  const QColor text = SkinColour(QStringLiteral("标签文本颜色"));
  for (QWidget *w : window->findChildren<QWidget *>()) {
    if (IsEdit(w) && TagOf(w).isEmpty()) SetRole(w, QPalette::Text, text);
  }
}

void SkinPainter::ApplyEditBackground(QWidget *window) {
  const QColor back = SkinColour(QStringLiteral("窗口底色"));
  for (QWidget *w : window->findChildren<QWidget *>()) {
    if (IsEdit(w) && TagOf(w).isEmpty()) SetRole(w, QPalette::Base, back);
  }
}

// Picture labels get the window background behind any transparent parts of their pixmap.
void SkinPainter::ApplyPictureBoxes(QWidget *window) {
  const QColor back = SkinColour(QStringLiteral("窗口底色"));
  for (QLabel *label : window->findChildren<QLabel *>()) {
    if (!TagOf(label).isEmpty() || !IsPictureBox(label)) continue;
    label->setAutoFillBackground(true);
    SetRole(label, QPalette::Window, back);
  }
}

// The stripes come from a fixed white base with the skin background as the alternate colour; the
// font change applies to the whole view.
void SkinPainter::ApplyListStripes(QAbstractItemView *list) {
  QFont f = list->font();
  f.setPointSize(10);
  list->setFont(f);
  list->setAlternatingRowColors(true);
  QPalette pal = list->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::AlternateBase, SkinColour(QStringLiteral("窗口底色")));
  list->setPalette(pal);
}

void SkinPainter::ApplyMenus(QWidget *window) {
  // name() gives "#rrggbb", a form style sheets accept; the nine colours fill %1 to %9 in the
  // order passed to arg.
  auto hex = [this](const char *item) { return SkinColour(QString::fromUtf8(item)).name(); };
  // The menu background is a hard-edged horizontal gradient: the first 9% of its width runs
  // between the two bar colours, and the menu colour starts at 9.01%. Items and separators both
  // start 26 pixels in, so their text and lines align.
  const QString sheet =
      QStringLiteral(
          "QMenu { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:0.09 %2, "
          "stop:0.0901 %3, stop:1 %3); border: 1px solid %4; padding: 2px; }"
          "QMenu::item { color: %8; padding: 4px 22px 4px 26px; border: 1px solid transparent; }"
          "QMenu::item:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
          "stop:0 %5, stop:1 %6); border: 1px solid %4; }"
          "QMenu::item:disabled { color: #9a9a9a; }"
          "QMenu::separator { height: 1px; background: %7; margin: 3px 4px 3px 26px; }"
          "QMenu::indicator { width: 13px; height: 13px; left: 6px; }"
          "QMenu::item:pressed { background: %9; }")
          .arg(hex("渐变条颜色1"), hex("渐变条颜色2"), hex("菜单底色"), hex("点燃区边框颜色"),
               hex("菜单条点燃颜色1"), hex("菜单条点燃颜色2"), hex("分割条颜色"),
               hex("标签文本颜色"), hex("点燃颜色"));
  // findChildren never returns the object itself, so a menu passed as the window is added at the
  // front; menus owned by it are styled as well.
  QList<QMenu *> menus = window->findChildren<QMenu *>();
  if (auto *menu = qobject_cast<QMenu *>(window)) menus.prepend(menu);
  for (QMenu *menu : menus) menu->setStyleSheet(sheet);
}

// The suffix "关闭" asks for the items "正常关闭", "点燃关闭", "按下关闭" and "禁止关闭"; a missing item leaves a
// null picture in its slot.
std::array<QPixmap, 4> SkinPainter::StatePictures(const QString &suffix) {
  std::array<QPixmap, 4> pictures;
  for (int s = 0; s < 4; ++s) pictures[s] = SkinPicture(QString::fromUtf8(kStates[s]) + suffix);
  return pictures;
}

void SkinPainter::ApplyButtons(QWidget *window, bool keepPositions) {
  for (SkinButton *button : window->findChildren<SkinButton *>()) {
    const QString tag = TagOf(button);
    const QChar kind = tag.isEmpty() ? QChar() : tag.front();
    // A check button's state is read from its tag and written back through SetChecked, which
    // resets both the tag and the pictures.
    if (kind == u'S') {
      SetChecked(window, button, tag.startsWith(u"S1"));
    } else if (kind == u'X') {
      const QString name = tag.mid(1);
      button->SetPictures(StatePictures(name));
      if (keepPositions) continue;
      // With width_ 400 and a 20-pixel button, "关闭" (k 1, gap 6) goes to x 374 and "最小" (k 2, gap
      // 9) to x 351, both at y 5. A name that is not in the table keeps its position.
      for (const TitleButtonSlot &slot : kTitleSlots) {
        if (name != QString::fromUtf8(slot.name)) continue;
        button->move(width_ - slot.k * button->width() - slot.gap, 5);
        button->raise();
      }
    } else if (kind == u'T') {
      ComposeButton(button, CaptionOfTag(tag), IconOfTag(tag), IconLayout::Beside);
    } else if (kind == u'M') {
      ComposeButton(button, QString(), IconOfTag(tag), IconLayout::Alone);
    } else if (kind == u'N' || kind == u'A') {
      continue;
    } else {
      // An untagged button shows its own text, as a caption given by the form.
      ComposeButton(button, tag.isEmpty() ? button->text() : tag, QString(), IconLayout::Beside);
    }
  }
}

QPixmap SkinPainter::ComposeButtonPicture(const QSize &size, const QString &baseItem,
                                          const QString &caption, const QString &iconItem,
                                          IconLayout layout, const QFont &font,
                                          const QColor &textColour) {
  // ComposeButton passes base items named by a state prefix plus "按钮".
  const QByteArray baseBytes = SkinItem(baseItem);
  if (baseBytes == "aa") return {};
  QImage base;
  base.loadFromData(baseBytes, "PNG");
  if (base.width() < 62 || base.height() < 21 || size.width() < 20 || size.height() < 20) {
    // Too small a base (or button) to slice: the picture stretched is the best there is.
    QImage scaled = base.isNull() ? QImage(size, QImage::Format_ARGB32) : base.scaled(size);
    if (base.isNull()) scaled.fill(Qt::transparent);
    base = scaled;
  } else {
    base = NineSlice(base, size);
  }
  QImage icon;
  // An empty iconItem, or an item that does not load, leaves the icon null, and the button shows
  // its caption only.
  if (!iconItem.isEmpty()) icon.loadFromData(SkinItem(iconItem), "PNG");
  if (!icon.isNull()) icon = WhiteToTransparent(icon);

  QPainter p(&base);
  p.setFont(font);
  p.setPen(textColour);
  const QFontMetrics fm(font);
  const int w = size.width();
  const int h = size.height();
  const int textWidth = caption.isEmpty() ? 0 : fm.horizontalAdvance(caption);
  constexpr int kIconGap = 5;
  // A caption that cannot sit beside its icon inside the button's edges is drawn alone:
  // a cut caption is worse than no icon.
  if (layout == IconLayout::Beside && !caption.isEmpty() &&
      icon.width() + kIconGap + textWidth > w - 4) {
    // A button 80 wide leaves 76 pixels for content. A 16-pixel icon, the 5-pixel gap and a
    // 60-pixel caption need 81, so the icon is dropped and the caption is centred.
    icon = QImage();
  }
  // A null icon here means one of three things: none was named, none loaded, or it was dropped
  // just above.
  if (icon.isNull()) {
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, caption);
  } else if (layout == IconLayout::Alone || caption.isEmpty()) {
    p.drawImage(QPoint((w - icon.width()) / 2, (h - icon.height()) / 2), icon);
  } else if (layout == IconLayout::Above) {
    const int total = icon.height() + fm.height();
    const int top = (h - total) / 2;
    p.drawImage(QPoint((w - icon.width()) / 2, top), icon);
    p.drawText(QRect(0, top + icon.height(), w, fm.height()), Qt::AlignCenter, caption);
  } else {
    // Icon and caption are centred as a pair. For w 80, an icon 16 wide and a caption 50 wide,
    // left is (80 - 71) / 2 = 4, and the caption starts at x 25.
    const int left = (w - (icon.width() + kIconGap + textWidth)) / 2;
    p.drawImage(QPoint(left, (h - icon.height()) / 2), icon);
    p.drawText(QRect(left + icon.width() + kIconGap, 0, textWidth + 1, h),
               Qt::AlignVCenter | Qt::AlignLeft, caption);
  }
  p.end();
  return QPixmap::fromImage(base);
}

// All four state pictures are built before any is set. When the base item of any state is "aa",
// the early return leaves every picture of the button as it was.
void SkinPainter::ComposeButton(SkinButton *button, const QString &caption, const QString &iconItem,
                                IconLayout layout, const QColor &textColour) {
  std::array<QPixmap, 4> pictures;
  for (int s = 0; s < 4; ++s) {
    // A disabled button reads as disabled only when its caption is greyed too.
    const QColor colour = s == 3 ? QColor(0x8c, 0x8c, 0x8c) : textColour;
    pictures[s] =
        ComposeButtonPicture(button->size(), QString::fromUtf8(kStates[s]) + QStringLiteral("按钮"),
                             caption, iconItem, layout, button->font(), colour);
    if (pictures[s].isNull()) return;  // the skin leaves this button its own pictures
  }
  button->SetPictures(pictures);
}

// mid clips to the string, so a tag shorter than 6 characters gives an empty caption and a tag
// shorter than 5 a shorter icon name.
QString SkinPainter::CaptionOfTag(const QString &tag) { return tag.mid(5); }
QString SkinPainter::IconOfTag(const QString &tag) { return tag.mid(1, 4); }

// The check state lives only in the tag, "S1" checked and "S0" not, which lets ApplyButtons
// restore it on every reskin.
bool SkinPainter::IsChecked(QWidget *, QAbstractButton *button) {
  return TagOf(button).startsWith(u"S1");
}

// Setting the tag first keeps IsChecked and the next ApplyButtons in step with the pictures shown.
void SkinPainter::SetChecked(QWidget *, SkinButton *button, bool checked) {
  SetTag(button, checked ? QStringLiteral("S1") : QStringLiteral("S0"));
  button->SetCaptionBeside(true);
  button->SetPictures(StatePictures(checked ? QStringLiteral("选中") : QStringLiteral("选择")));
}

// Empty text rewrites the window's current caption, which is how ApplyChrome re-applies it with
// fresh colours.
void SkinPainter::SetTitle(QWidget *window, const QString &text, std::optional<QColor> colour) {
  const QString caption = text.isEmpty() ? window->windowTitle() : text;
  window->setWindowTitle(caption);
  for (QLabel *label : window->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
    if (TagOf(label) != u"中间") continue;
    QFont f = label->font();
    f.setPointSize(10);
    // Regular weight: a bold caption would keep the bold CJK face resident for the whole run.
    f.setBold(false);
    label->setFont(f);
    label->setContentsMargins(2, 0, 0, 0);
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    SetRole(label, QPalette::WindowText, colour.value_or(SkinColour(QStringLiteral("标题颜色"))));
    label->setText(caption);
  }
}

void SkinPainter::DragWindow(QWidget *window) { DragByTitle(window); }

// Only labels tagged "左上" are handled; any other object or non-mouse event goes to the base filter
// unchanged. A left press starts the drag and is consumed; moves and the release are consumed only
// when drag_ reports that it handled them.
bool SkinPainter::eventFilter(QObject *watched, QEvent *event) {
  auto *label = qobject_cast<QWidget *>(watched);
  if (label == nullptr || TagOf(label) != u"左上") return QObject::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return QObject::eventFilter(watched, event);
  }
  auto *mouse = static_cast<QMouseEvent *>(event);
  switch (type) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) break;
      // Without a window manager to move it, the window follows the pointer by hand.
      drag_.Press(label->window(), mouse);
      return true;
    case QEvent::MouseMove:
      if (drag_.Move(label->window(), mouse)) return true;
      break;
    case QEvent::MouseButtonRelease:
      if (drag_.Release()) return true;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quellora
