#pragma once

#include "reminders/ReminderRecord.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace quellora {

// The working-day rules by the names the command line and our calendar files give them:
// "none", "workdays", "skip-days-off", "previous-workday", "next-workday". An unknown code has
// no name.
QString WorkdayRuleName(WorkdayRule rule);
// The rule a name stands for; nothing for a name that is none of them.
std::optional<WorkdayRule> WorkdayRuleNamed(QStringView name);
// Every name, in code order.
QStringList WorkdayRuleNames();

}  // namespace quellora
