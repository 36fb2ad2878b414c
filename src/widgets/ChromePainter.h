#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace quellora {

enum class ChromeIcon { None, Close, Minimise, Help, Skin, Calendar, Clock };
enum class ButtonLook { Normal, Hover, Pressed, Disabled };
enum class ChromePiece { TopLeft, Middle, TopRight, LeftEdge, BottomEdge, RightEdge };

// Draws the frame of the program's frameless windows and their graphic buttons. Windows and
// buttons hold a painter and ask it for every picture and colour, so a skin replaces the look of
// the whole program by handing out another painter.
class ChromePainter {
 public:
  virtual ~ChromePainter() = default;

  virtual QColor WindowColour() const = 0;     // background of windows and pages
  virtual QColor FrameColour() const = 0;      // border of frames and boxes
  virtual QColor LabelTextColour() const = 0;  // untagged labels
  virtual QColor TitleTextColour() const = 0;  // caption in the title strip
  virtual void PaintPiece(QPainter &painter, const QRect &rect, ChromePiece piece) const = 0;
  virtual void PaintButton(QPainter &painter, const QRect &rect, const QString &caption,
                           ChromeIcon icon, ButtonLook look) const = 0;
  virtual void PaintCheck(QPainter &painter, const QRect &box, bool checked,
                          ButtonLook look) const = 0;
};

// The built-in look used until a skin is loaded: flat colours and drawn glyphs.
class PlainChromePainter final : public ChromePainter {
 public:
  QColor WindowColour() const override;
  QColor FrameColour() const override;
  QColor LabelTextColour() const override;
  QColor TitleTextColour() const override;
  void PaintPiece(QPainter &painter, const QRect &rect, ChromePiece piece) const override;
  void PaintButton(QPainter &painter, const QRect &rect, const QString &caption, ChromeIcon icon,
                   ButtonLook look) const override;
  void PaintCheck(QPainter &painter, const QRect &box, bool checked,
                  ButtonLook look) const override;
};

// One immutable instance of the built-in look.
const ChromePainter &PlainChrome();

}  // namespace quellora
