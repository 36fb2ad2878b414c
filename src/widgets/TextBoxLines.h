#pragma once

class QPlainTextEdit;

namespace quellora {

// Lines of the box as laid out, wrapped lines counted. Counted at the width the text has without
// a scroll bar, so that showing the bar cannot change the answer that decided to show it.
int TextBoxLineCount(const QPlainTextEdit &box);

// Shows the vertical scroll bar only while the lines do not fit (more lines than the box's height
// divided by `lineHeight`); setting the policy never moves the caret.
void ShowScrollBarWhenOverflowing(QPlainTextEdit &box, int lineHeight);

}  // namespace quellora
