#pragma once

#include <QString>

namespace quellora {

// Horizontal layout of the notice and confirm windows, which grow to fit their message: six pixels
// per GBK byte of its widest line at least, and wide enough for the widest line as the label's font
// draws it, so that no message wraps its last characters onto a line of their own.
struct MessageLayout {
  int windowWidth = 0;
  int labelLeft = 0;
  int labelWidth = 0;
  int okLeft = 0;  // 确定按钮 of the notice window, centred
  // The confirm window's two buttons sit either side of its focus frame.
  int confirmOkLeft = 0;
  int confirmCancelLeft = 0;
};

inline constexpr int kMessageButtonWidth = 62;
inline constexpr int kConfirmFocusFrameWidth = 57;

// `drawnWidth` is the width in pixels of the widest line of `message` in the font that draws it.
MessageLayout LayOutMessage(const QString &message, int designWidth, int drawnWidth);

// The left edge that centres a window of `windowWidth` on a screen of `screenWidth`.
inline int CentredLeft(int screenWidth, int windowWidth) { return (screenWidth - windowWidth) / 2; }

}  // namespace quellora
