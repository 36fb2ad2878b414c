/*
 * Draws the status stars once and hands them out by icon index. StarOutline gives a five-pointed
 * outline, Stripes gives hard-edged horizontal bands, and Star paints outline, fill and rim onto a
 * transparent square pixmap. StarPictures keeps them in a function-local static, so every caller
 * shares one list.
 */
#include "reminderui/StarPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <initializer_list>

namespace quellora {
namespace {

QPainterPath StarOutline() {
  QPainterPath path;
  const double centre = kStarSize / 2.0;
  const double outer = 6.3;
  const double inner = 2.6;
  // Vertices alternate between the outer and inner radius, starting straight up and turning 36
  // degrees each step; with a centre of 6.5 the first tip lands at (6.5, 6.5 + 0.4 − 6.3) = (6.5,
  // 0.6).
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? outer : inner;
    const QPointF p(centre + r * std::cos(angle), centre + 0.4 + r * std::sin(angle));
    if (i == 0) {
      path.moveTo(p);
    } else {
      path.lineTo(p);
    }
  }
  path.closeSubpath();
  return path;
}

// Horizontal stripes of equal height, top to bottom, with hard edges.
QBrush Stripes(std::initializer_list<QColor> colours) {
  QLinearGradient gradient(0, 0, 0, kStarSize);
  const double step = 1.0 / static_cast<double>(colours.size());
  double at = 0;
  for (const QColor &c : colours) {
    gradient.setColorAt(at, c);
    // A second stop just short of the next band keeps each colour flat before it jumps to the
    // next: four colours give stops at 0, 0.249, 0.25, 0.499 and so on, up to 0.999.
    gradient.setColorAt(std::min(1.0, at + step - 0.001), c);
    at += step;
  }
  return gradient;
}

QPixmap Star(const QBrush &fill, const QColor &rim) {
  QPixmap pixmap(kStarSize, kStarSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(rim, 0.9));
  p.setBrush(fill);
  p.drawPath(StarOutline());
  return pixmap;
}

}  // namespace

const std::vector<QPixmap> &StarPictures() {
  // Built on the first call only; the position of each entry in this list is its image index.
  static const std::vector<QPixmap> stars = [] {
    const QColor purple(0x8e, 0x3c, 0xd8);
    return std::vector<QPixmap>{
        Star(QColor(0x2e, 0xc4, 0x3a), QColor(0x1a, 0x7a, 0x22)),  // green: active
        Star(QColor(0xff, 0x8c, 0x1a), QColor(0xb0, 0x58, 0x00)),  // orange: expired
        Star(QColor(0x1e, 0xd6, 0xe6), QColor(0x0a, 0x86, 0x94)),  // cyan: repeating
        Star(QColor(0xff, 0xdc, 0x1e), QColor(0xa8, 0x8a, 0x00)),  // yellow: paused
        Star(Stripes({Qt::red, QColor(0xff, 0x99, 0x00), Qt::yellow, QColor(0x22, 0xbb, 0x22),
                      QColor(0x22, 0x66, 0xff), QColor(0x88, 0x22, 0xcc)}),
             QColor(0x55, 0x55, 0x55)),  // rainbow
        Star(Stripes({Qt::red, Qt::yellow, Qt::red, Qt::yellow}), QColor(0x99, 0x22, 0x00)),
        Star(Stripes({QColor(0xcc, 0xe8, 0xff), Qt::white, QColor(0xcc, 0xe8, 0xff)}),
             QColor(0x66, 0x99, 0xcc)),  // pale blue-white
        Star(Stripes({Qt::yellow, QColor(0xff, 0x8c, 0x1a), Qt::yellow, QColor(0xff, 0x8c, 0x1a)}),
             QColor(0xa8, 0x60, 0x00)),
        Star(purple, QColor(0x5a, 0x1c, 0x96)),  // set aside
        Star(Stripes({purple, QColor(0xd8, 0xb4, 0xf4), purple, QColor(0xd8, 0xb4, 0xf4)}),
             QColor(0x5a, 0x1c, 0x96)),
    };
  }();
  return stars;
}

const QPixmap &StarPicture(RowIcon icon) {
  const int index = static_cast<int>(icon);
  const auto &stars = StarPictures();
  // An icon number outside 0 to kStarCount − 1 falls back to the first, green star instead of
  // indexing past the list.
  return stars[static_cast<std::size_t>(index >= 0 && index < kStarCount ? index : 0)];
}

}  // namespace quellora
