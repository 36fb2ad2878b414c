#include "widgets/FormParts.h"

#include "widgets/GraphicButton.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace quellora {

void SetTag(QWidget *control, const QString &tag) { control->setProperty("tag", tag); }

QLabel *Caption(const QString &text, QWidget *parent, const QRect &geometry,
                Qt::Alignment alignment) {
  auto *label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  return label;
}

void SetTextShrunkToFit(QLabel *label, const QString &text) {
  constexpr int kSmallestPixelSize = 8;
  // An empty font lets the label inherit again, so that a shorter text gets the full size back.
  label->setFont(QFont());
  QFont font = label->font();
  const int room = label->contentsRect().width();
  int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                    : qRound(font.pointSizeF() * label->logicalDpiY() / 72.0);
  while (QFontMetrics(font).horizontalAdvance(text) > room && pixels > kSmallestPixelSize) {
    font.setPixelSize(--pixels);
  }
  if (font != label->font()) label->setFont(font);
  label->setText(text);
}

void KeepColumnsInPlace(QAbstractScrollArea *list) {
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QScrollBar *bar = list->horizontalScrollBar();
  QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int maximum) {
    if (maximum != 0) bar->setRange(0, 0);
  });
  bar->setRange(0, 0);
}

void WidenToFit(QLineEdit *box, const QStringList &texts) {
  int widest = 0;
  for (const QString &text : texts) {
    widest = std::max(widest, box->fontMetrics().horizontalAdvance(text));
  }
  // The room a line edit keeps around its text: its text margins, two pixels a side inside the
  // frame, the frame the style draws and the cursor at the end.
  const QMargins margins = box->textMargins();
  QStyleOptionFrame option;
  option.initFrom(box);
  option.lineWidth =
      box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
  const QSize content(widest + margins.left() + margins.right() + 2 * 2 + 1, box->height());
  const int needed =
      box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, box).width();
  if (needed > box->width()) box->resize(needed, box->height());
}

GraphicButton *TextButton(const QString &name, const QString &icon, const QString &caption,
                          QWidget *parent, const QRect &geometry) {
  auto *button = new GraphicButton(name, caption, parent);
  button->setGeometry(geometry);
  SetTag(button, QLatin1Char('T') + icon + caption);
  return button;
}

}  // namespace quellora
