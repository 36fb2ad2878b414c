/*
 * Maps working-day rules to names and back through one array indexed by rule code. The
 * static_assert keeps its length equal to the number of codes. Lookups by name scan it in code
 * order and need an exact, case-sensitive match.
 */
#include "interchange/WorkdayRuleNames.h"

#include <iterator>

namespace quellora {
namespace {

// Indexed by the rule's code.
constexpr const char *kNames[] = {"none", "workdays", "skip-days-off", "previous-workday",
                                  "next-workday"};
static_assert(std::size(kNames) == kLastWorkdayRule + 1);

}  // namespace

QString WorkdayRuleName(WorkdayRule rule) {
  const int code = static_cast<int>(rule);
  // A code outside 0..kLastWorkdayRule gives an empty name.
  return code < 0 || code > kLastWorkdayRule ? QString() : QLatin1String(kNames[code]);
}

std::optional<WorkdayRule> WorkdayRuleNamed(QStringView name) {
  for (int code = 0; code <= kLastWorkdayRule; ++code) {
    if (name == QLatin1String(kNames[code])) return WorkdayRuleOf(code);
  }
  return std::nullopt;
}

QStringList WorkdayRuleNames() {
  QStringList names;
  for (const char *name : kNames) names << QLatin1String(name);
  return names;
}

}  // namespace quellora
