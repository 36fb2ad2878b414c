// Temporary stand-ins so that everything links until the calendar client and the sync of the
// reminder file are in; removed when they land.
#include "sync/CalDavClient.h"
#include "sync/ReminderSync.h"

namespace quellora {

class CalDavClient::Transport {};

namespace {
RemoteError NotYet() { return {RemoteStatus::Failed, QStringLiteral("同步尚未实现。"), QString()}; }
}  // namespace

CalDavClient::CalDavClient(CalDavAccount account, std::chrono::milliseconds)
    : account_(std::move(account)) {}
CalDavClient::~CalDavClient() = default;
RemoteError CalDavClient::Check() { return NotYet(); }
RemoteResult<RemoteChanges> CalDavClient::Changes(const QByteArray &) { return {NotYet(), {}}; }
RemoteResult<std::vector<RemoteResource>> CalDavClient::Fetch(const std::vector<QString> &) {
  return {NotYet(), {}};
}
RemoteResult<QByteArray> CalDavClient::Create(const QString &, const QByteArray &) {
  return {NotYet(), {}};
}
RemoteResult<QByteArray> CalDavClient::Replace(const QString &, const QByteArray &,
                                               const QByteArray &) {
  return {NotYet(), {}};
}
RemoteError CalDavClient::Remove(const QString &, const QByteArray &) { return NotYet(); }
QString CalDavClient::HrefFor(const QString &uid) const { return uid + QStringLiteral(".ics"); }

SyncReport SyncReminderFile(const QString &, RemoteCollection &, const SyncOptions &, DayCalendars,
                            const Clock &) {
  SyncReport report;
  report.error = NotYet().words;
  return report;
}

}  // namespace quellora
