/*
 * Checks a line edit's text against a GBK byte limit and, in digits-only mode, refuses any
 * non-digit. Text over the limit is trimmed on the spot rather than refused, so validate answers
 * Invalid only for a non-digit.
 */
#include "widgets/GbkLengthValidator.h"

#include "common/Gbk.h"

#include <algorithm>

namespace quellora {

GbkLengthValidator::GbkLengthValidator(int maxBytes, QObject *parent, Accepts accepts)
    : QValidator(parent), maxBytes_(maxBytes), accepts_(accepts) {}

QValidator::State GbkLengthValidator::validate(QString &input, int &pos) const {
  if (accepts_ == Accepts::DigitsOnly) {
    for (const QChar c : input) {
      if (c < u'0' || c > u'9') return Invalid;
    }
  }
  // A limit of zero or less turns the byte check off; the digits-only boxes are built that way.
  if (maxBytes_ <= 0 || GbkByteCount(input) <= maxBytes_) return Acceptable;
  // After typing or pasting the cursor stands right behind the inserted text.
  const QString after = input.mid(pos);
  const int afterBytes = GbkByteCount(after);
  // When the text after the cursor is already over the limit on its own, only its head can stay,
  // so the cursor is clamped into the shortened text.
  if (afterBytes > maxBytes_) {
    input = GbkCut(input, maxBytes_);
    pos = std::min(pos, int(input.size()));
  } else {
    // The bytes left beside the tail go to the text before the cursor: with limit 6, "abcd",
    // cursor at 2 and "XYZ" pasted, input "abXYZcd", pos 5, the tail "cd" takes 2, "abXYZ" is cut
    // to 4 bytes, "abXY", giving "abXYcd" with the cursor at 4.
    const QString before = GbkCut(input.left(pos), maxBytes_ - afterBytes);
    input = before + after;
    pos = int(before.size());
  }
  return Acceptable;
}

}  // namespace quellora
