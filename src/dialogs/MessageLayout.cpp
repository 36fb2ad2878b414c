#include "dialogs/MessageLayout.h"

#include "common/Gbk.h"

#include <algorithm>

namespace quellora {

MessageLayout LayOutMessage(const QString &message, int designWidth, int drawnWidth) {
  MessageLayout layout;
  layout.labelWidth = std::max(static_cast<int>(GbkByteCount(message)) * 6, drawnWidth);
  layout.windowWidth = designWidth < layout.labelWidth ? layout.labelWidth + 10 : designWidth;
  const int w = layout.windowWidth;
  layout.labelLeft = (w - layout.labelWidth) / 2;
  layout.okLeft = (w - kMessageButtonWidth) / 2;
  const int f = kConfirmFocusFrameWidth;
  layout.confirmOkLeft = (w - f) / 2 - f / 2 - 8;
  layout.confirmCancelLeft = (w - f) / 2 + f / 2 + 8;
  return layout;
}

}  // namespace quellora
