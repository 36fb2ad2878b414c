/*
 * Paints hh:mm:ss by copying glyphs from a digit strip onto the clock's panel picture, and draws
 * the built-in panel and strip when no skin supplies them. SetClockPictures must run first: it
 * takes the glyph size from the strip, centres eight glyph positions on the panel and resets the
 * last-drawn time, so the next DrawClockTime copies both colons and all six digits. Later calls
 * copy only the digits that differ from the values last drawn.
 */
#include "calendar/DigitClockPainter.h"

#include <QPainter>

namespace quellora {
namespace {

const QColor kPanel(0xE8, 0xDC, 0xF4);
const QColor kBorder(0x8A, 0x6C, 0xB0);
const QColor kSegment(0x3A, 0x20, 0x58);

// Segments a to g of a seven-segment digit.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                         0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Draws the lit segments of one glyph whose left edge is left; bit i of bits lights the i-th
// rectangle in the order a to g.
void DrawSegments(QPainter &p, int left, unsigned char bits) {
  const QRect a(left + 3, 1, 6, 2), b(left + 9, 3, 2, 6), c(left + 9, 10, 2, 6),
      d(left + 3, 16, 6, 2), e(left + 1, 10, 2, 6), f(left + 1, 3, 2, 6), g(left + 3, 8, 6, 2);
  const QRect segments[] = {a, b, c, d, e, f, g};
  for (int i = 0; i < 7; ++i) {
    if (bits & (1 << i)) p.fillRect(segments[i], kSegment);
  }
}

}  // namespace

QImage DigitClockPainter::BuiltInPanel() {
  QImage panel(120, 50, QImage::Format_RGB32);
  panel.fill(kBorder);
  QPainter p(&panel);
  p.fillRect(2, 2, 116, 46, kPanel);
  return panel;
}

QImage DigitClockPainter::BuiltInDigits() {
  QImage strip(144, 19, QImage::Format_RGB32);
  strip.fill(kPanel);
  QPainter p(&strip);
  // Ten glyphs 12 pixels wide fill columns 0 … 119; the colon glyph starts at 120, and the last 12
  // columns stay empty.
  for (int digit = 0; digit < 10; ++digit) DrawSegments(p, digit * 12, kSegments[digit]);
  // The colon lies in the first ten columns of its glyph.
  p.fillRect(10 * 12 + 4, 5, 2, 2, kSegment);
  p.fillRect(10 * 12 + 4, 12, 2, 2, kSegment);
  return strip;
}

void DigitClockPainter::SetClockPictures(QImage *digitCanvas, QImage *panelCanvas,
                                         std::optional<QImage> panel,
                                         std::optional<QImage> digits) {
  // Only when both are absent; a lone panel or strip replaces just its own canvas and leaves the
  // other picture in place.
  if (!panel && !digits) {
    panel = BuiltInPanel();
    digits = BuiltInDigits();
  }
  if (digits && !digits->isNull()) *digitCanvas = digits->convertToFormat(QImage::Format_RGB32);
  if (panel && !panel->isNull()) *panelCanvas = panel->convertToFormat(QImage::Format_RGB32);
  // The strip holds twelve glyphs, so its width divided by 12 is the glyph width; the built-in
  // 144-wide strip gives 12.
  glyphWidth_ = digitCanvas->width() / 12;
  glyphHeight_ = digitCanvas->height();
  // Centres eight glyph widths on the panel, then shifts by 2 and 1: the built-in 120 x 50 panel
  // with 12 x 19 glyphs gives x0 = (120 - 96) / 2 + 2 = 14 and y0 = (50 - 19) / 2 + 1 = 16.
  x0_ = (panelCanvas->width() - 8 * glyphWidth_) / 2 + 2;
  y0_ = (panelCanvas->height() - glyphHeight_) / 2 + 1;
  lastHour_ = lastMinute_ = lastSecond_ = -1;
  colonsDrawn_ = false;
}

// From position 2 on, each glyph is pulled 2 pixels left; with x0 14 and width 12, position 0
// starts at 14, 1 at 26, 2 at 36 and 3 at 48.
int DigitClockPainter::PositionX(int k) const { return x0_ + k * glyphWidth_ - (k >= 2 ? 2 : 0); }

void DigitClockPainter::CopyGlyph(const QImage &digits, QImage *panel, int glyph, int k,
                                  int columns, QRect *changed) {
  QPainter p(panel);
  const QRect target(PositionX(k), y0_, columns, glyphHeight_);
  // The source is the glyph's slot in the strip at glyph * glyphWidth_, and only columns pixels of
  // it are copied.
  p.drawImage(target.topLeft(), digits, QRect(glyph * glyphWidth_, 0, columns, glyphHeight_));
  if (changed) *changed |= target;
}

int DigitClockPainter::DrawClockTime(const QImage &digits, QImage *panel, int hour, int minute,
                                     int second, QRect *changed) {
  if (changed) *changed = QRect();
  int copied = 0;
  if (!colonsDrawn_) {
    // Only 10 columns of the colon glyph are copied, the part where the built-in strip puts its
    // dots.
    CopyGlyph(digits, panel, 10, 2, 10, changed);
    CopyGlyph(digits, panel, 10, 5, 10, changed);
    colonsDrawn_ = true;
  }
  const auto pair = [&](int value, int last, int k) {
    // A value equal to the last drawn one copies nothing, and last is -1 after SetClockPictures,
    // so both digits are copied then; 09 to 10 copies both glyphs, 10 to 11 only the ones digit.
    if (value == last) return;
    const int tens = value / 10;
    const int ones = value % 10;
    // Only the glyphs that differ from the ones on the panel.
    if (last < 0 || last / 10 != tens) {
      CopyGlyph(digits, panel, tens, k, glyphWidth_, changed);
      ++copied;
    }
    if (last < 0 || last % 10 != ones) {
      CopyGlyph(digits, panel, ones, k + 1, glyphWidth_, changed);
      ++copied;
    }
  };
  pair(hour, lastHour_, 0);
  pair(minute, lastMinute_, 3);
  pair(second, lastSecond_, 6);
  lastHour_ = hour;
  lastMinute_ = minute;
  lastSecond_ = second;
  return copied;
}

}  // namespace quellora
