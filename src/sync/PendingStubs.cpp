// Temporary stand-in so that everything links until the sync of the reminder file is in.
#include "sync/ReminderSync.h"

namespace quellora {

SyncReport SyncReminderFile(const QString &, RemoteCollection &, const SyncOptions &, DayCalendars,
                            const Clock &) {
  SyncReport report;
  report.error = QStringLiteral("同步尚未实现。");
  return report;
}

}  // namespace quellora
