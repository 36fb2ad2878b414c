#pragma once

#include "widgets/ChromePainter.h"

#include <QHash>
#include <QPixmap>

namespace quellora {

class SkinPainter;
class SkinStore;

// The chrome painter of the windows built on WindowChrome and GraphicButton: it draws their
// title strip, edges, buttons and check boxes from the skin in use. Composed pictures are kept
// until the store loads another skin.
class SkinChromePainter final : public ChromePainter {
 public:
  SkinChromePainter(SkinStore &store, SkinPainter &painter);

  QColor WindowColour() const override;
  QColor FrameColour() const override;
  QColor LabelTextColour() const override;
  QColor TitleTextColour() const override;
  void PaintPiece(QPainter &painter, const QRect &rect, ChromePiece piece) const override;
  void PaintButton(QPainter &painter, const QRect &rect, const QString &caption, ChromeIcon icon,
                   ButtonLook look) const override;
  void PaintCheck(QPainter &painter, const QRect &box, bool checked,
                  ButtonLook look) const override;

 private:
  const QPixmap &Cached(const QString &key, const std::function<QPixmap()> &make) const;

  SkinStore &store_;
  SkinPainter &painter_;
  mutable QHash<QString, QPixmap> cache_;
  mutable quint64 generation_ = 0;
};

}  // namespace quellora
