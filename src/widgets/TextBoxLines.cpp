/*
 * Counts the lines a plain text edit would show, then switches its vertical scroll bar on or off
 * from that count.
 */
#include "widgets/TextBoxLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace quellora {

int TextBoxLineCount(const QPlainTextEdit &box) {
  // The wrap width leaves out the frame and the document margin on both sides, but not the scroll
  // bar.
  const qreal width = box.width() - 2 * box.frameWidth() - 2 * box.document()->documentMargin();
  int lines = 0;
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    QTextLayout layout(block.text(), box.font());
    layout.setTextOption(box.document()->defaultTextOption());
    layout.beginLayout();
    int blockLines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      ++blockLines;
    }
    layout.endLayout();
    // An empty paragraph still takes one line.
    lines += std::max(blockLines, 1);
  }
  return lines;
}

void ShowScrollBarWhenOverflowing(QPlainTextEdit &box, int lineHeight) {
  // Integer division: height 100 with lineHeight 16 fits 6 lines, so a seventh turns the bar on.
  const bool overflow = TextBoxLineCount(box) > box.height() / lineHeight;
  box.setVerticalScrollBarPolicy(overflow ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

}  // namespace quellora
