// The iCalendar import on any bytes, under its limits.
#include "FuzzSupport.h"
#include "interchange/CalendarImport.h"
#include "lunar/LunarCalendar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Built once and shared by every input, with a fixed "now", so that an input gives the same
  // result whatever day the run happens on.
  static const quellora::LunarCalendar calendar;
  static const quellora::DateTime now = quellora::DateTime::FromParts(2025, 1, 1, 0, 0, 0);
  const quellora::ImportResult result =
      quellora::ImportCalendar(quellora::fuzz::BytesOf(data, size), calendar, now);
  // A refused file must carry neither records nor skipped entries.
  quellora::fuzz::Require(!result.Refused() || (result.records.empty() && result.skipped.empty()),
                          "a refused file gives nothing");
  return 0;
}
