/*
 * Parses an int from the start of a text: spaces, a sign, digits. Values are summed in 64 bits and
 * capped at INT_MAX, so "-99999999999" gives -2147483647.
 */
#include "common/Numbers.h"

#include <limits>

namespace quellora {

int LeadingNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
    negative = text.at(i) == u'-';
    ++i;
  }
  constexpr qint64 kMost = std::numeric_limits<int>::max();
  qint64 value = 0;
  for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
    value = value * 10 + (text.at(i).unicode() - u'0');
    if (value > kMost) {
      value = kMost;
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace quellora
