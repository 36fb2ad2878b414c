#pragma once

#include <QImage>
#include <QRect>

#include <optional>

namespace quellora {

// Draws hh:mm:ss onto the clock's panel by copying glyphs of a digit strip ("0" … "9", ":", and
// an empty glyph, side by side). Only the digits that changed since the last time are copied.
class DigitClockPainter {
 public:
  // Gives the canvases their pictures and measures the glyphs; with neither picture the built-in
  // pair is used. Everything counts as not yet drawn afterwards.
  void SetClockPictures(QImage *digitCanvas, QImage *panelCanvas,
                        std::optional<QImage> panel = std::nullopt,
                        std::optional<QImage> digits = std::nullopt);
  // Copies the changed glyphs; answers how many glyphs were copied and, in `changed`, where.
  int DrawClockTime(const QImage &digits, QImage *panel, int hour, int minute, int second,
                    QRect *changed = nullptr);

  int X0() const { return x0_; }
  int Y0() const { return y0_; }
  int GlyphWidth() const { return glyphWidth_; }
  int GlyphHeight() const { return glyphHeight_; }
  // The left of position k (0 to 7 for H H : M M : S S).
  int PositionX(int k) const;

  static QImage BuiltInPanel();
  static QImage BuiltInDigits();

 private:
  void CopyGlyph(const QImage &digits, QImage *panel, int glyph, int k, int columns,
                 QRect *changed);

  int x0_ = 0;
  int y0_ = 0;
  int glyphWidth_ = 12;
  int glyphHeight_ = 19;
  bool colonsDrawn_ = false;
  int lastHour_ = -1;
  int lastMinute_ = -1;
  int lastSecond_ = -1;
};

}  // namespace quellora
