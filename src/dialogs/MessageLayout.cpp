#include "dialogs/MessageLayout.h"

#include "common/Gbk.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace quellora {

MessageLayout LayOutMessage(const QString &message, int designWidth, int drawnWidth) {
  MessageLayout layout;
  // Each line is measured on its own: a message of several lines is as wide as its widest.
  int widestBytes = 0;
  for (const QStringView line : QStringView(message).split(u'\n')) {
    widestBytes = std::max(widestBytes, static_cast<int>(GbkByteCount(line.toString())));
  }
  layout.labelWidth = std::max(widestBytes * 6, drawnWidth);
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
