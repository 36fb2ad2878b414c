// Draws the program's icon — a white bell on the purple of the built-in skin — and writes it into
// an icon theme tree as PNGs of the usual sizes plus one scalable SVG:
//   icongen OUTPUT_DIR ICON_NAME
// gives OUTPUT_DIR/hicolor/<n>x<n>/apps/ICON_NAME.png and
// OUTPUT_DIR/hicolor/scalable/apps/ICON_NAME.svg. The PNGs and the SVG are drawn from the same
// outline below, so they cannot drift apart.

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

// All coordinates are on a 256-unit canvas.
constexpr qreal kCanvas = 256;
// Pixel sizes of the PNGs, each written to its own <n>x<n>/apps folder.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

const QColor kTop(0x93, 0x72, 0xc9);     // the purple skin's title strip, top
const QColor kBottom(0x5b, 0x3c, 0x95);  // and bottom
const QColor kBell(0xff, 0xff, 0xff);
const QColor kClapper(0xe6, 0xdd, 0xf4);

// The rounded square behind the bell, in canvas units. Draw and Svg both read these defaults, so
// the tile matches in the PNGs and the SVG.
struct Tile {
  qreal x = 8, y = 8, size = 240, radius = 52;
};

struct Circle {
  qreal cx, cy, r;
};

// One step of an outline: M and L take one point, C takes three.
struct Step {
  // op is 'M', 'L', 'C' or 'Z', and points holds x, y pairs: one pair for M and L, three for C,
  // none for Z.
  char op;
  std::vector<qreal> points;
};

// The bell in canvas units, symmetric about x = 128: a dome from the top at y 62 down to straight
// sides at x 74 and 182, then a flared rim along y 198.
const std::vector<Step> kBellOutline = {
    {'M', {128, 62}},
    {'C', {90, 62, 74, 94, 74, 130}},
    {'L', {74, 158}},
    {'C', {74, 172, 64, 180, 54, 186}},
    {'C', {48, 190, 50, 198, 58, 198}},
    {'L', {198, 198}},
    {'C', {206, 198, 208, 190, 202, 186}},
    {'C', {192, 180, 182, 172, 182, 158}},
    {'L', {182, 130}},
    {'C', {182, 94, 166, 62, 128, 62}},
    {'Z', {}},
};
// The knob sits on the dome's top. The clapper's centre at y 204 with radius 17 puts its top at y
// 187, above the rim at 198, so the bell covers that part.
const Circle kKnob{128, 56, 13};
const Circle kClapperCircle{128, 204, 17};

// Any op other than M, L or C closes the subpath, which is how the 'Z' step is handled.
QPainterPath PathOf(const std::vector<Step> &steps) {
  QPainterPath path;
  for (const Step &s : steps) {
    const auto &p = s.points;
    switch (s.op) {
      case 'M':
        path.moveTo(p[0], p[1]);
        break;
      case 'L':
        path.lineTo(p[0], p[1]);
        break;
      case 'C':
        path.cubicTo(p[0], p[1], p[2], p[3], p[4], p[5]);
        break;
      default:
        path.closeSubpath();
        break;
    }
  }
  return path;
}

// Writes the same steps as SVG path data, joined by single spaces: {'L', {74, 158}} becomes "L 74
// 158", and the closing step is a bare "Z".
QString SvgPathOf(const std::vector<Step> &steps) {
  QString d;
  for (const Step &s : steps) {
    if (!d.isEmpty()) d += QLatin1Char(' ');
    d += QLatin1Char(s.op);
    for (const qreal v : s.points) d += QLatin1Char(' ') + QString::number(v);
  }
  return d;
}

QImage Draw(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Scaling by size / 256 lets every shape be drawn in canvas units; at size 16 one unit is a
  // sixteenth of a pixel.
  p.scale(size / kCanvas, size / kCanvas);
  const Tile tile;
  // The gradient runs top to bottom over the tile alone, from y 8 to y 248, not over the whole
  // canvas.
  QLinearGradient gradient(0, tile.y, 0, tile.y + tile.size);
  gradient.setColorAt(0, kTop);
  gradient.setColorAt(1, kBottom);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawRoundedRect(QRectF(tile.x, tile.y, tile.size, tile.size), tile.radius, tile.radius);
  // The clapper goes first so the bell's rim covers its top.
  p.setBrush(kClapper);
  p.drawEllipse(QPointF(kClapperCircle.cx, kClapperCircle.cy), kClapperCircle.r, kClapperCircle.r);
  p.setBrush(kBell);
  p.drawEllipse(QPointF(kKnob.cx, kKnob.cy), kKnob.r, kKnob.r);
  p.drawPath(PathOf(kBellOutline));
  return image;
}

// Writes the shapes in the same order as Draw, tile then clapper then knob then bell, so later
// shapes cover earlier ones exactly as in the PNGs.
QString Svg() {
  const Tile tile;
  auto circle = [](const Circle &c, const QColor &fill) {
    return QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
        .arg(c.cx)
        .arg(c.cy)
        .arg(c.r)
        .arg(fill.name());
  };
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
             "viewBox=\"0 0 256 256\">\n"
             "  <defs>\n"
             "    <linearGradient id=\"tile\" x1=\"0\" y1=\"%1\" x2=\"0\" y2=\"%2\" "
             "gradientUnits=\"userSpaceOnUse\">\n"
             "      <stop offset=\"0\" stop-color=\"%3\"/>\n"
             "      <stop offset=\"1\" stop-color=\"%4\"/>\n"
             "    </linearGradient>\n"
             "  </defs>\n")
             .arg(tile.y)
             .arg(tile.y + tile.size)
             .arg(kTop.name(), kBottom.name()) +
         QStringLiteral(
             "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" rx=\"%4\" "
             "fill=\"url(#tile)\"/>\n")
             .arg(tile.x)
             .arg(tile.y)
             .arg(tile.size)
             .arg(tile.radius) +
         circle(kClapperCircle, kClapper) + circle(kKnob, kBell) +
         QStringLiteral("  <path d=\"%1\" fill=\"%2\"/>\n</svg>\n")
             .arg(SvgPathOf(kBellOutline), kBell.name());
}

// mkpath creates any missing folders of the theme tree. QSaveFile writes to a temporary file and
// replaces the target only on commit, so a failed or short write leaves the earlier file in place.
bool Write(const QString &path, const QByteArray &bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 3) {
    std::fputs("usage: icongen OUTPUT_DIR ICON_NAME\n", stderr);
    return 2;
  }
  // decodeName converts the arguments from the local file-name encoding.
  const QString root = QFile::decodeName(argv[1]) + QStringLiteral("/hicolor/");
  const QString name = QFile::decodeName(argv[2]);
  for (const int size : kSizes) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QString path =
        root + QStringLiteral("%1x%1/apps/").arg(size) + name + QStringLiteral(".png");
    // Each size is drawn afresh from the outline rather than scaled down from one large image; the
    // first size that fails stops the run with code 1.
    if (!Draw(size).save(&buffer, "PNG") || !Write(path, png)) {
      std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  const QString svgPath = root + QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg");
  if (!Write(svgPath, Svg().toUtf8())) {
    std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(svgPath));
    return 1;
  }
  return 0;
}
