/*
 * Implements the remote collection over CalDAV. Each operation builds a WebDAV request, sends it
 * through the blocking CalDavHttp, and turns the answer into a RemoteResult or RemoteError. The
 * constructor makes the collection URL and its path canonical once, and IsMember, HrefFor and
 * UrlOf all rely on that path. Changes tries sync-collection first and falls back to a depth-1
 * PROPFIND listing. Fetch splits hrefs into multiget batches. Create, Replace and Remove use
 * conditional PUT and DELETE, so a concurrent edit on the server shows up as a 412.
 */
#include "sync/CalDavClient.h"

#include "sync/CalDavHttp.h"
#include "sync/CalDavXml.h"

#include <algorithm>
#include <utility>

namespace quellora {
namespace {

// A multiget names this many hrefs at most: large enough that ten thousand resources take a
// few dozen requests, small enough that one answer stays a few megabytes.
constexpr std::size_t kFetchBatch = 250;

QUrl CollectionUrl(QUrl url) {
  url.setUserInfo(QString());
  url.setFragment(QString());
  if (!url.path().endsWith(QLatin1Char('/'))) {
    url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::TolerantMode);
  }
  return url;
}

QString Shown(const QUrl &url) { return url.toDisplayString(QUrl::RemoveUserInfo); }

bool Success(int status) { return status >= 200 && status <= 299; }

// Statuses with which a server says it cannot do sync-collection (or not for this token).
bool RefusesSyncReport(int status) {
  // Any of these makes SyncCollection give up on the REPORT. Unless the token merely expired,
  // Changes then falls back to Listing.
  return status == 400 || status == 403 || status == 405 || status == 409 || status == 415 ||
         status == 501;
}

template <typename T>
RemoteResult<T> Failure(const RemoteError &error) {
  RemoteResult<T> result;
  result.error = error;
  return result;
}

// Used when a 207 body fails to parse. The status is Failed and no fingerprint is attached.
RemoteError Unreadable(const QUrl &url, const QString &detail) {
  return {RemoteStatus::Failed,
          QStringLiteral("服务器 %1 的应答无法读懂：%2").arg(CalDavHttp::ServerName(url), detail),
          {}};
}

}  // namespace

CalDavClient::CalDavClient(CalDavAccount account, std::chrono::milliseconds timeout)
    : account_(std::move(account)) {
  // The URL is normalized before collectionPath_ is derived from it, so that path ends in '/' and
  // UrlOf resolves against the canonical URL.
  account_.collection = CollectionUrl(account_.collection);
  collectionPath_ =
      caldav::NormalizeHref(account_.collection, account_.collection.path(QUrl::FullyEncoded));
  // Credentials and the accepted fingerprint are handed over once; every request of this client
  // reuses them.
  http_ = std::make_unique<CalDavHttp>(account_.user, account_.password,
                                       account_.acceptedFingerprint, timeout);
}

CalDavClient::~CalDavClient() = default;

QString CalDavClient::HrefFor(const QString &uid) const {
  // The uid is percent-encoded as a single segment, so a '/' in it cannot create a nested path:
  // uid a/b gives collectionPath_ + a%2Fb.ics.
  return collectionPath_ + caldav::EncodeSegment(uid) + QStringLiteral(".ics");
}

QUrl CalDavClient::UrlOf(const QString &href) const {
  QUrl url = account_.collection;
  // Only the path is replaced, so scheme, host and port always come from the account. The href is
  // normalized the same way listing hrefs are.
  url.setPath(caldav::NormalizeHref(account_.collection, href), QUrl::TolerantMode);
  return url;
}

bool CalDavClient::IsMember(const QString &href) const {
  // Excludes the collection's own href and anything outside its path. This keeps the self entry of
  // a Depth-1 answer from being taken as a resource.
  return href != collectionPath_ && href.startsWith(collectionPath_);
}

HttpAnswer CalDavClient::Send(const QByteArray &verb, const QUrl &url, const QByteArray &depth,
                              const QByteArray &body) {
  return http_->Send(verb, url,
                     {{"Content-Type", "application/xml; charset=utf-8"}, {"Depth", depth}}, body);
}

// Transport errors from CalDavHttp pass through unchanged; only real HTTP statuses are mapped
// below.
RemoteError CalDavClient::StatusError(const HttpAnswer &answer, const QUrl &url) const {
  if (!answer.error.Ok()) {
    return answer.error;
  }
  const QString server = CalDavHttp::ServerName(url);
  switch (answer.status) {
    case 401:
      return {RemoteStatus::NotAuthorized,
              QStringLiteral("服务器不接受这个用户名或密码（%1）").arg(server),
              {}};
    case 403:
      return {RemoteStatus::NotAuthorized,
              QStringLiteral("服务器 %1 不允许这个帐户访问 %2").arg(server, Shown(url)),
              {}};
    case 404:
      return {RemoteStatus::NotFound,
              QStringLiteral("服务器 %1 上没有 %2").arg(server, Shown(url)),
              {}};
    case 412:
      return {RemoteStatus::PreconditionFailed,
              QStringLiteral("服务器 %1 上的 %2 在此期间已被改动").arg(server, Shown(url)),
              {}};
    default:
      break;
  }
  // Other 4xx statuses become Refused. Everything else not matched above, such as 5xx or an
  // unexpected 2xx or 3xx, becomes Failed.
  if (answer.status >= 400 && answer.status < 500) {
    return {RemoteStatus::Refused,
            QStringLiteral("服务器 %1 拒绝了请求（HTTP 状态 %2）").arg(server).arg(answer.status),
            {}};
  }
  return {RemoteStatus::Failed,
          QStringLiteral("服务器 %1 出错（HTTP 状态 %2）").arg(server).arg(answer.status),
          {}};
}

RemoteError CalDavClient::MultiStatusOf(const HttpAnswer &answer, const QUrl &url,
                                        caldav::DavMultiStatus *status) const {
  // Any status other than 207 goes through StatusError, so even a plain 200 ends as Failed.
  if (answer.status != 207) return StatusError(answer, url);
  *status = caldav::ParseMultiStatus(answer.body, url);
  if (!status->error.isEmpty()) return Unreadable(url, status->error);
  return {};
}

RemoteError CalDavClient::Check() {
  const QUrl &url = account_.collection;
  // Depth 0 asks about the collection itself only, not its members.
  const HttpAnswer answer = Send("PROPFIND", url, "0", caldav::PropfindBody());
  // A missing collection is reported as Failed, not NotFound, with text that names the collection.
  if (answer.status == 404) {
    return {
        RemoteStatus::Failed,
        QStringLiteral("服务器 %1 上没有日历集合 %2").arg(CalDavHttp::ServerName(url), Shown(url)),
        {}};
  }
  caldav::DavMultiStatus status;
  if (RemoteError error = MultiStatusOf(answer, url, &status); !error.Ok()) return error;
  // The collection must appear under its canonical path with the CalDAV calendar type. The string
  // comparison works because ReadResponse normalizes hrefs the same way.
  const bool calendar = std::any_of(
      status.entries.begin(), status.entries.end(),
      [this](const auto &entry) { return entry.href == collectionPath_ && entry.calendar; });
  if (!calendar) {
    return {
        RemoteStatus::Failed,
        QStringLiteral("%1 不是日历集合（服务器 %2）").arg(Shown(url), CalDavHttp::ServerName(url)),
        {}};
  }
  return {};
}

RemoteResult<RemoteChanges> CalDavClient::Changes(const QByteArray &token) {
  // nullopt means the server refused sync-collection, so the full listing is used instead. An
  // error result from sync-collection is returned as is, not retried as a listing.
  if (auto changes = SyncCollection(token)) {
    return *std::move(changes);
  }
  return Listing();
}

std::optional<RemoteResult<RemoteChanges>> CalDavClient::SyncCollection(const QByteArray &token) {
  const QUrl &url = account_.collection;
  const HttpAnswer answer = Send("REPORT", url, "0", caldav::SyncCollectionBody(token));
  // Only a real HTTP answer counts as a refusal. A transport error falls through to MultiStatusOf,
  // which returns it.
  if (answer.error.Ok() && RefusesSyncReport(answer.status)) {
    // The recursion goes at most one level deep: with an empty token this branch is skipped, and a
    // refusal then returns nullopt.
    if (!token.isEmpty() &&
        caldav::NamesPrecondition(answer.body, QStringLiteral("valid-sync-token"))) {
      // The token expired: start over with a full listing that brings a fresh token.
      return SyncCollection({});
    }
    return std::nullopt;
  }
  caldav::DavMultiStatus status;
  if (RemoteError error = MultiStatusOf(answer, url, &status); !error.Ok()) {
    return Failure<RemoteChanges>(error);
  }
  RemoteResult<RemoteChanges> result;
  RemoteChanges &changes = result.value;
  // With no token the answer lists every member, so the result is complete and no removals are
  // reported. With a token, only differences come back.
  changes.complete = token.isEmpty();
  changes.token = status.syncToken;
  for (const caldav::DavEntry &entry : status.entries) {
    if (!IsMember(entry.href) || entry.collection) {
      continue;
    }
    // A 404 response status, or a propstat that failed with no successful one, marks a removal.
    // For example, a response carrying "HTTP/1.1 404" lands here.
    if (entry.status == 404 || (entry.missing && !entry.found)) {
      if (!changes.complete) {
        changes.removed.push_back(entry.href);
      }
    } else if (entry.found || Success(entry.status)) {
      changes.changed.push_back({entry.href, entry.etag});
    }
  }
  return result;
}

RemoteResult<RemoteChanges> CalDavClient::Listing() {
  const QUrl &url = account_.collection;
  // Depth 1 returns the collection and its direct members; IsMember drops the collection itself.
  const HttpAnswer answer = Send("PROPFIND", url, "1", caldav::PropfindBody());
  caldav::DavMultiStatus status;
  if (RemoteError error = MultiStatusOf(answer, url, &status); !error.Ok()) {
    return Failure<RemoteChanges>(error);
  }
  RemoteResult<RemoteChanges> result;
  // A listing carries no sync token. Its changed list holds every found member with its etag.
  result.value.complete = true;
  for (const caldav::DavEntry &entry : status.entries) {
    if (IsMember(entry.href) && entry.found && !entry.collection) {
      result.value.changed.push_back({entry.href, entry.etag});
    }
  }
  return result;
}

RemoteResult<std::vector<RemoteResource>> CalDavClient::Fetch(const std::vector<QString> &hrefs) {
  RemoteResult<std::vector<RemoteResource>> result;
  // For example, 600 hrefs make three requests of 250, 250 and 100. The first failing batch ends
  // the fetch and returns its error, dropping the batches already read. An empty list gives an
  // empty success.
  for (std::size_t start = 0; start < hrefs.size(); start += kFetchBatch) {
    const std::size_t end = std::min(hrefs.size(), start + kFetchBatch);
    auto batch = FetchBatch(std::vector<QString>(hrefs.begin() + static_cast<std::ptrdiff_t>(start),
                                                 hrefs.begin() + static_cast<std::ptrdiff_t>(end)));
    if (!batch.Ok()) {
      return batch;
    }
    std::move(batch.value.begin(), batch.value.end(), std::back_inserter(result.value));
  }
  return result;
}

RemoteResult<std::vector<RemoteResource>> CalDavClient::FetchBatch(
    const std::vector<QString> &hrefs) {
  using Resources = std::vector<RemoteResource>;
  // Normalizing makes the multiget name the hrefs in the same encoding the answer's hrefs come
  // back in.
  std::vector<QString> normalized;
  normalized.reserve(hrefs.size());
  for (const QString &href : hrefs) {
    normalized.push_back(caldav::NormalizeHref(account_.collection, href));
  }
  const QUrl &url = account_.collection;
  const HttpAnswer answer = Send("REPORT", url, "1", caldav::MultigetBody(normalized));
  caldav::DavMultiStatus status;
  if (RemoteError error = MultiStatusOf(answer, url, &status); !error.Ok()) {
    return Failure<Resources>(error);
  }
  RemoteResult<Resources> result;
  result.value.reserve(status.entries.size());
  for (caldav::DavEntry &entry : status.entries) {
    // Resources reported missing, or returned without calendar-data, are left out, so the result
    // can be shorter than the request.
    if (entry.found && entry.hasCalendarData && entry.status != 404) {
      result.value.push_back(
          {std::move(entry.href), std::move(entry.etag), std::move(entry.calendarData)});
    }
  }
  return result;
}

RemoteResult<QByteArray> CalDavClient::Put(const QString &href, const QByteArray &body,
                                           const QByteArray &condition, const QByteArray &value) {
  const QUrl url = UrlOf(href);
  // Headers are set here directly, not through Send, which would add the XML content type and a
  // Depth header.
  HttpAnswer answer = http_->Send(
      "PUT", url, {{"Content-Type", "text/calendar; charset=utf-8"}, {condition, value}}, body);
  // Any non-2xx status, including a 412 from the precondition, goes through StatusError. On
  // success the ETag header is returned as given, empty if the server sent none.
  if (!Success(answer.status)) {
    return Failure<QByteArray>(StatusError(answer, url));
  }
  RemoteResult<QByteArray> result;
  result.value = std::move(answer.etag);
  return result;
}

RemoteResult<QByteArray> CalDavClient::Create(const QString &href, const QByteArray &body) {
  // "If-None-Match: *" makes the server refuse when a resource already exists at href. That
  // refusal comes back as 412, i.e. PreconditionFailed.
  return Put(href, body, "If-None-Match", "*");
}

RemoteResult<QByteArray> CalDavClient::Replace(const QString &href, const QByteArray &body,
                                               const QByteArray &etag) {
  // Without a known ETag the resource must at least still exist.
  return Put(href, body, "If-Match", etag.isEmpty() ? QByteArray("*") : etag);
}

RemoteError CalDavClient::Remove(const QString &href, const QByteArray &etag) {
  const QUrl url = UrlOf(href);
  const HttpAnswer answer =
      http_->Send("DELETE", url, {{"If-Match", etag.isEmpty() ? QByteArray("*") : etag}}, {});
  // A 404 counts as success, since the resource is already gone.
  if (Success(answer.status) || answer.status == 404) {
    return {};
  }
  return StatusError(answer, url);
}

}  // namespace quellora
