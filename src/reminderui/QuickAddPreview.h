#pragma once

#include "common/DateTime.h"
#include "reminders/QuickAdd.h"
#include "reminders/Schedule.h"

#include <QString>

namespace quellora {

// What the quick-add box shows under a line: the reading in words, or the reader's message.
struct QuickAddPreview {
  bool understood = false;
  QString text;  // empty for an empty line
};

// The line read at `now`: the date, the time, the mode as the editor names it, the advance when
// there is one, the content, and the next three firings; or why the line was not understood.
QuickAddPreview PreviewQuickAdd(const QString &line, DateTime now, DayCalendars calendars);

}  // namespace quellora
