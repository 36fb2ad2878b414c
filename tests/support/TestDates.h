#pragma once

#include "common/DateTime.h"

#include <cstdio>

namespace quellora::test {

// "yyyy-mm-dd hh:mm:ss" as a DateTime; the time may be left out.
inline DateTime At(const char *text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

}  // namespace quellora::test
