#pragma once

#include "widgets/WindowDrag.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <array>
#include <optional>

class QAbstractButton;
class QAbstractItemView;
class QWidget;

namespace quellora {

class SkinButton;
class SkinStore;

// Where a composed button puts its icon against its caption.
enum class IconLayout {
  Beside,  // side by side, the caption alone when the pair does not fit
  Above,   // the icon above the caption
  Alone,   // the icon without the caption
};

// Applies the skin in the shared item store to the controls of one window, by each control's kind
// and its `tag` property: labels tagged "左上" … "右边" become the title strip and edges, untagged
// controls take the skin's colours, graphic buttons get pictures by their tag ("S0"/"S1" check
// buttons, "X关闭" icon buttons, "T确定图标确定" text buttons with an icon, "M…" icon only,
// "N…"/"A…" kept as they are, anything else a text button with the tag as caption).
class SkinPainter : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTitleHeight = 25;
  static constexpr int kEdgeWidth = 2;

  explicit SkinPainter(SkinStore &store, QObject *parent = nullptr);

  // Lays out the title strip and edges for a window of w x h (its own size when not given) and
  // sets the window's background.
  void ApplyChrome(QWidget *window, int w = -1, int h = -1);
  void ApplyShapes(QWidget *window, std::optional<QColor> border = std::nullopt);
  void ApplyLabels(QWidget *window);
  void ApplyLabelText(QWidget *window);
  void ApplyEditText(QWidget *window);
  void ApplyTransparentLabelText(QWidget *window);
  void ApplyEditBackground(QWidget *window);
  void ApplyMenus(QWidget *window);
  // With keepPositions the title-strip buttons stay where the form put them.
  void ApplyButtons(QWidget *window, bool keepPositions = false);
  void ApplyPictureBoxes(QWidget *window);
  // Rows of a list alternate white and the window background, with text size 10.
  void ApplyListStripes(QAbstractItemView *list);

  QByteArray SkinItem(const QString &name);
  QColor SkinColour(const QString &name);
  QPixmap SkinPicture(const QString &name);

  // One state picture of a button of `size` from the base picture `baseItem` (at least 62 x 21),
  // its icon and caption placed as `layout` says. A null picture when the base item is the text
  // "aa" (the button keeps its own picture).
  QPixmap ComposeButtonPicture(const QSize &size, const QString &baseItem, const QString &caption,
                               const QString &iconItem, IconLayout layout, const QFont &font,
                               const QColor &textColour = Qt::black);
  void ComposeButton(SkinButton *button, const QString &caption, const QString &iconItem,
                     IconLayout layout = IconLayout::Beside, const QColor &textColour = Qt::black);

  // "T确定图标确定": the icon item is the four characters after the kind letter, the caption the
  // rest.
  static QString CaptionOfTag(const QString &tag);
  static QString IconOfTag(const QString &tag);

  static bool IsChecked(QWidget *window, QAbstractButton *button);
  void SetChecked(QWidget *window, SkinButton *button, bool checked);
  // Writes the caption into the title strip ("中间") and the window title; empty keeps the
  // window's caption.
  void SetTitle(QWidget *window, const QString &text, std::optional<QColor> colour = std::nullopt);
  // Starts moving the window with the pointer, as a press on a system title bar would.
  static void DragWindow(QWidget *window);

  int Width() const { return width_; }
  int Height() const { return height_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  std::array<QPixmap, 4> StatePictures(const QString &suffix);

  SkinStore &store_;
  int width_ = 0;
  int height_ = 0;
  WindowDrag drag_;
};

// The tag of a control, "" when it has none.
QString TagOf(const QObject *control);

}  // namespace quellora
